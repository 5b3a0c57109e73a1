#pragma once
// The log record of a request as the server parsed it.

#include "RequestLog.h"

namespace httplib {
struct Request;
}

namespace velunta {

// Method and path; a form-encoded body's fields in order; a multipart body's text parts as fields
// and its file parts (a part with a file name or a content type) with their size and first
// bytes; any other non-empty body by its size and first bytes.
LoggedRequest recordRequest(const httplib::Request& request);

} // namespace velunta
