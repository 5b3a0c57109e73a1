/*
 * Gives request failures a printable form and lets a request's owner cancel it through the state
 * shared with its notices.
 */
#include "platform/net/HttpRequest.h"

namespace velunta {

const char* httpFailureName(HttpFailure kind) {
    switch (kind) {
    case HttpFailure::IoError: return "IO_ERROR";
    case HttpFailure::HttpStatus: return "HTTP_STATUS";
    case HttpFailure::SecurityError: return "SECURITY_ERROR";
    case HttpFailure::BodyRefused:
        return "BODY_REFUSED";
    }
    return "UNKNOWN";
}

std::string httpErrorText(const HttpError& e) {
    return std::string(httpFailureName(e.kind)) + (e.status ? " " + std::to_string(e.status) : "") +
           (e.message.empty() ? "" : ": " + e.message);
}

HttpRequest::~HttpRequest() { close(); }

void HttpRequest::close() {
    if (m_state->closed)
        return;
    // Set first, so a second close(), such as the destructor's, returns at once.
    m_state->closed = true;
    m_state->handlers = {};
    if (!m_state->settled) {
        // The lock keeps the client alive while m_cancel runs.
        if (auto alive = m_client.lock())
            m_cancel(m_state->id);
    }
}

} // namespace velunta
