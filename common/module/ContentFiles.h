#pragma once
#include <cstdint>
#include <string>

namespace velunta {

// Resolves a relative content path ("image/materi1/m1_title.png") to the location the loaders
// take, and tells whether the file is there and how large it is (for the page's log lines).
class PageFiles {
public:
    struct Info {
        std::string location;
        bool exists { false };
        int64_t size { 0 };
    };

    virtual ~PageFiles() = default;
    virtual Info describe(const std::string& relativePath) const = 0;
};

} // namespace velunta
