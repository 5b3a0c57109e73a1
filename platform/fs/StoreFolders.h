#pragma once
#include <string>
#include <string_view>

#include "platform/fs/FileDescriptor.h"

namespace velunta {

// The folders of the content store, opened one name at a time from the storage folder down and
// never through a symbolic link: neither content/ itself nor any folder or file inside it may be
// one. A link or a non-folder on the way fails the walk, so nothing is read or written outside
// content/. Relative paths must already have passed ContentPath::check. Safe on any thread.
class StoreFolders {
public:
    explicit StoreFolders(std::string storageDir) : m_storage_dir(std::move(storageDir)) {}

    // A folder of the store ("" for content/ itself), as a descriptor for the *at calls; with
    // `create`, every missing folder on the way is made. Invalid (error set) when it fails.
    FileDescriptor openFolder(std::string_view relativeFolder, bool create, std::string* error) const;
    // The folder that holds the file of a relative path.
    FileDescriptor openParent(std::string_view relativePath, bool create, std::string* error) const;
    // The file of a relative path, opened for reading: only a regular file, never through a link,
    // and without blocking (a FIFO or a device there fails at once).
    FileDescriptor openFile(std::string_view relativePath, std::string* error) const;
    // Whether a regular file (not a link, folder or other kind) is at the relative path.
    bool isFile(std::string_view relativePath) const;

    static std::string_view leafName(std::string_view relativePath);
    static std::string_view parentOf(std::string_view relativePath);

    const std::string& storageDir() const { return m_storage_dir; }

    static constexpr std::string_view CONTENT_FOLDER { "content" };

private:
    std::string m_storage_dir;
};

} // namespace velunta
