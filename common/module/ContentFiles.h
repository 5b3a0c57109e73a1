#pragma once
#include <cstdint>
#include <string>

#include "platform/fs/FileOpener.h"

namespace velunta {

// What the content store holds at a relative path: the file's native path and file:// URL,
// whether it is there and how large it is (for trace lines and for the few owners that test before
// they load).
struct ContentFacts {
    std::string nativePath;
    bool exists { false };
    int64_t size { 0 };
    std::string url;
};

class ContentFiles {
public:
    virtual ~ContentFiles() = default;
    virtual ContentFacts describe(const std::string& relativePath) const = 0;
    // Opens the file at the path for a reader on another thread (the video player's worker), by
    // the store's rules; by default there is nothing to open.
    virtual FileOpener opener(const std::string& relativePath) const { return nothingAt(relativePath); }

    // An opener that finds no file.
    static FileOpener nothingAt(const std::string& relativePath) {
        return [relativePath] {
            OpenedFile none;
            none.missing = true;
            none.error = "no content store to read " + relativePath + " from";
            return none;
        };
    }
};

} // namespace velunta
