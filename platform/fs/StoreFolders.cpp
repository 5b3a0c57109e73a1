/*
 * Walks the content store with descriptors instead of whole paths. openFolder is the one place
 * that descends: it opens the storage folder, then content, then each further name relative to the
 * descriptor before it. openParent, openFile and isFile cut the last name off a path, let that
 * walk reach the folder, and look at the last name themselves, again without following a link. The
 * calls share only the storage path, so each begins again at the top.
 */
#include "platform/fs/StoreFolders.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>

namespace velunta {

namespace {

void setError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

std::string errnoText(std::string_view what, std::string_view path, int code) {
    return std::string(what) + " " + std::string(path) + ": " + std::strerror(code);
}

// Why a name could not be opened as a folder, in words.
std::string notAFolder(int parent, const std::string& name, const std::string& walked, int code) {
    struct stat st {};
    // Looks at the name again without following it, to put a link or a plain file into words; the
    // errno text is left for other failures, such as a missing folder.
    if (::fstatat(parent, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode))
            return "symbolic link in the content store at " + walked;
        if (!S_ISDIR(st.st_mode))
            return "not a folder: " + walked;
    }
    return errnoText("cannot open folder", walked, code);
}

} // namespace

std::string_view StoreFolders::leafName(std::string_view relativePath) {
    size_t slash = relativePath.rfind('/');
    return slash == std::string_view::npos ? relativePath : relativePath.substr(slash + 1);
}

// For "a/b.png" this gives "a"; for "b.png" it gives an empty view, which openFolder takes as
// content itself.
std::string_view StoreFolders::parentOf(std::string_view relativePath) {
    size_t slash = relativePath.rfind('/');
    return slash == std::string_view::npos ? std::string_view {} : relativePath.substr(0, slash);
}

FileDescriptor StoreFolders::openFolder(std::string_view relativeFolder, bool create, std::string* error) const {
    // The storage folder itself is where the user (or the platform) put it, links and all.
    if (create) {
        // The error code is not looked at here, since a folder that could not be made fails the
        // open just below.
        std::error_code ec;
        std::filesystem::create_directories(m_storage_dir, ec);
    }
    FileDescriptor dir(::open(m_storage_dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!dir) {
        setError(error, errnoText("cannot open the storage folder", m_storage_dir, errno));
        return {};
    }
    std::string walked;
    std::string_view rest = relativeFolder;
    std::string_view name = CONTENT_FOLDER;
    // For "a/b" the rounds open content, a and b; an empty rest after an open means the last name
    // was reached.
    for (;;) {
        std::string n(name);
        walked += walked.empty() ? n : "/" + n;
        // EEXIST is no failure, as the folder may be old or just made by another thread; the open
        // below decides whether it really is a folder.
        if (create && ::mkdirat(dir.get(), n.c_str(), 0755) != 0 && errno != EEXIST) {
            setError(error, errnoText("cannot create folder", walked, errno));
            return {};
        }
        int fd = ::openat(dir.get(), n.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0) {
            setError(error, notAFolder(dir.get(), n, walked, errno));
            return {};
        }
        dir.reset(fd);
        if (rest.empty())
            return dir;
        size_t slash = rest.find('/');
        name = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view {} : rest.substr(slash + 1);
    }
}

FileDescriptor StoreFolders::openParent(std::string_view relativePath, bool create, std::string* error) const {
    return openFolder(parentOf(relativePath), create, error);
}

FileDescriptor StoreFolders::openFile(std::string_view relativePath, std::string* error) const {
    FileDescriptor folder = openParent(relativePath, false, error);
    if (!folder)
        return {};
    const std::string leaf(leafName(relativePath));
    // Without O_NONBLOCK, opening a FIFO would wait for a writer before the type check could
    // refuse it.
    FileDescriptor file(::openat(folder.get(), leaf.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file) {
        setError(error, errno == ELOOP ? "symbolic link in the content store at " + std::string(relativePath)
                                       : errnoText("cannot open", relativePath, errno));
        return {};
    }
    struct stat st {};
    // Asks the open descriptor, not the name, so the file checked is the file later read even if
    // the name is replaced meanwhile.
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode)) {
        setError(error, "not a regular file: " + std::string(relativePath));
        return {};
    }
    // Reads of a regular file never wait anyway; clear the flag so they behave as usual.
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);
    return file;
}

bool StoreFolders::isFile(std::string_view relativePath) const {
    FileDescriptor folder = openParent(relativePath, false, nullptr);
    if (!folder)
        return false;
    struct stat st {};
    const std::string leaf(leafName(relativePath));
    return ::fstatat(folder.get(), leaf.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode);
}

} // namespace velunta
