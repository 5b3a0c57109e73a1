#include "common/AppConstants.h"

#include <algorithm>
#include <cctype>

#include "platform/core/Platform.h"

namespace velunta {

std::string SERVER_BASE() { return Platform::get().serverHost + std::string(CONTENT_SERVICE_PATH); }
std::string MANIFEST_URL() { return SERVER_BASE() + "manifest.json"; }
std::string CONTENT_URL() { return SERVER_BASE() + "content/"; }

namespace {

std::string lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool isLoopbackName(std::string_view name) {
    std::string n = lower(name);
    if (n == "localhost" || n == "[::1]")
        return true;
    // 127.0.0.0/8, written as four dotted decimal parts.
    if (n.rfind("127.", 0) != 0)
        return false;
    int parts = 2, digits = 0; // "127" and the part being read
    for (size_t i = 4; i < n.size(); ++i) {
        if (n[i] == '.') {
            if (digits == 0)
                return false;
            ++parts;
            digits = 0;
        } else if (std::isdigit(static_cast<unsigned char>(n[i])) && digits < 3) {
            ++digits;
        } else {
            return false;
        }
    }
    return parts == 4 && digits > 0;
}

} // namespace

bool isAllowedServerHost(std::string_view host) {
    std::string h = lower(host);
    if (h.rfind("https://", 0) == 0)
        return h.size() > 8;
    if (h.rfind("http://", 0) != 0)
        return false;
    std::string_view rest = std::string_view(host).substr(7);
    // host[:port][/...]; an IPv6 literal is bracketed, a user-info part is not accepted.
    if (rest.find('@') != std::string_view::npos)
        return false;
    size_t end;
    if (!rest.empty() && rest.front() == '[')
        end = rest.find(']') == std::string_view::npos ? rest.size() : rest.find(']') + 1;
    else
        end = std::min(rest.find(':'), rest.find('/'));
    return isLoopbackName(rest.substr(0, std::min(end, rest.size())));
}

} // namespace velunta
