/*
 * Converts a parsed HTTP request into a log record, choosing by the normalised media type whether
 * the body becomes fields, file parts or a single raw part.
 */
#include "RequestRecord.h"

#include "FormBody.h"

#include <httplib.h>

namespace velunta {

namespace {

LoggedPart partOf(const std::string& name, const std::string& fileName, const std::string& type,
                  const std::string& bytes) {
    // The size is the full length while the head is cut to 16 bytes; substr clamps, so shorter
    // content is kept whole.
    return LoggedPart{name, fileName, type, bytes.size(), bytes.substr(0, LoggedRequest::HEAD_BYTES)};
}

} // namespace

LoggedRequest recordRequest(const httplib::Request& request) {
    LoggedRequest record;
    record.method = request.method;
    record.path = request.path;
    const std::string type = FormBody::mediaType(request.get_header_value("Content-Type"));
    if (type == "application/x-www-form-urlencoded") {
        record.fields = FormBody::decode(request.body);
    } else if (type == "multipart/form-data") {
        for (const auto& [name, part] : request.files) {
            if (part.filename.empty() && part.content_type.empty())
                record.fields.emplace_back(name, part.content);
            else
                record.files.push_back(partOf(name, part.filename, part.content_type, part.content));
        }
    }
    // Also catches a form body that yielded no pairs: "&&" decodes to nothing and is logged as raw
    // bytes.
    if (!request.body.empty() && record.fields.empty() && record.files.empty())
        record.body = partOf("", "", "", request.body);
    return record;
}

} // namespace velunta
