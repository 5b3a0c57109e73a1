#pragma once
#include <string>

namespace velunta {

// Shows an address in the desktop's browser.
class UrlOpener {
public:
    virtual ~UrlOpener() = default;
    // Asks for the address to be shown; false when that could not even be started (traced).
    // Nothing reports what the browser then does.
    virtual bool open(const std::string& url) = 0;
};

} // namespace velunta
