#pragma once
// Ends a request's connection before any byte of a reply is written: the client sees the
// connection close with no status line at all (the "drop before the reply" fault).

namespace httplib {
struct Request;
}

namespace velunta {

// Shuts the socket of this request down for both directions; the server's own write of a reply
// then fails and it closes the socket as for any broken connection.
void dropConnection(const httplib::Request& request);

} // namespace velunta
