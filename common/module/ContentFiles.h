#pragma once
#include <cstdint>
#include <string>

namespace velunta {

// What the content store holds at a relative path: the file's native path, whether it is there
// and how large it is (for trace lines and for the few owners that test before they load).
struct ContentFacts {
    std::string nativePath;
    bool exists { false };
    int64_t size { 0 };
};

class ContentFiles {
public:
    virtual ~ContentFiles() = default;
    virtual ContentFacts describe(const std::string& relativePath) const = 0;
};

} // namespace velunta
