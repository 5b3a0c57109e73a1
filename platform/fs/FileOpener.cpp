#include "platform/fs/FileOpener.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>

namespace velunta {

OpenedFile openWithoutLink(const std::string& nativePath) {
    OpenedFile out;
    out.file.reset(::open(nativePath.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!out.file) {
        out.missing = errno == ENOENT || errno == ENOTDIR;
        out.error = errno == ELOOP ? "a symbolic link: " + nativePath
                                   : "cannot open " + nativePath + ": " + std::strerror(errno);
        return out;
    }
    // Reads of a regular file never wait anyway; clear the flag so they behave as usual.
    ::fcntl(out.file.get(), F_SETFL, ::fcntl(out.file.get(), F_GETFL) & ~O_NONBLOCK);
    return out;
}

} // namespace velunta
