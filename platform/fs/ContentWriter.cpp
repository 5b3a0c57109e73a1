#include "platform/fs/ContentWriter.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>

#include "platform/fs/ContentPath.h"

namespace velunta {

namespace {

constexpr int CREATE_ATTEMPTS = 8;

std::string randomSuffix() {
    static std::atomic<uint64_t> counter { 0 };
    static const uint64_t seed = std::random_device {}();
    uint64_t v = seed ^ (counter.fetch_add(1) * 0x9e3779b97f4a7c15ULL) ^ static_cast<uint64_t>(getpid());
    static const char* DIGITS = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::string out;
    for (int i = 0; i < 10; ++i) {
        out += DIGITS[v % 36];
        v /= 36;
    }
    return out;
}

std::string errnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

void setError(std::string* error, std::string text) {
    if (error)
        *error = std::move(text);
}

} // namespace

ContentWriter::ContentWriter(StoreFolders folders, std::string relativePath)
    : m_folders(std::move(folders)), m_relative_path(std::move(relativePath)) {}

ContentWriter::~ContentWriter() {
    discard();
}

int64_t ContentWriter::bytesWritten() const {
    std::lock_guard lock(m_mutex);
    return m_written;
}

bool ContentWriter::hasFailed() const {
    std::lock_guard lock(m_mutex);
    return m_failed;
}

bool ContentWriter::openTemporary(std::string* error) {
    m_folder = m_folders.openParent(m_relative_path, true, error);
    if (!m_folder)
        return false;
    const std::string leaf(StoreFolders::leafName(m_relative_path));
    for (int attempt = 0; attempt < CREATE_ATTEMPTS; ++attempt) {
        std::string name = ContentPath::temporaryNameFor(leaf, randomSuffix());
        FileDescriptor fd(
            ::openat(m_folder.get(), name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
        if (!fd) {
            if (errno == EEXIST)
                continue;
            setError(error, errnoText("cannot create", m_relative_path + " (" + name + ")"));
            return false;
        }
        // Another instance's sweep may have taken the new file between its creation and the lock:
        // then it is (or will be) removed, and a new name is tried.
        // (A file system without locks still gets its writes, just without that protection.)
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            continue;
        struct stat st {};
        if (::fstat(fd.get(), &st) != 0 || st.st_nlink == 0)
            continue;
        m_file = std::move(fd);
        m_temp_name = std::move(name);
        return true;
    }
    setError(error, "cannot create a temporary file for " + m_relative_path);
    return false;
}

bool ContentWriter::append(const uint8_t* data, size_t size, std::string* error) {
    std::lock_guard lock(m_mutex);
    if (m_finished) {
        setError(error, "writer of " + m_relative_path + " already finished");
        return false;
    }
    if (!m_file && !openTemporary(error)) {
        m_finished = m_failed = true;
        return false;
    }
    while (size > 0) {
        ssize_t n = ::write(m_file.get(), data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setError(error, errnoText("cannot write", m_relative_path));
            removeTemporary();
            m_finished = m_failed = true;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
        m_written += n;
    }
    return true;
}

bool ContentWriter::commit(std::string* error) {
    std::lock_guard lock(m_mutex);
    if (m_finished) {
        setError(error, "writer of " + m_relative_path + " already finished");
        return false;
    }
    m_finished = true;
    if (!m_file && !openTemporary(error)) {
        m_failed = true;
        return false;
    }
    std::string problem;
    if (::fsync(m_file.get()) != 0)
        problem = errnoText("cannot flush", m_relative_path);
    const std::string leaf(StoreFolders::leafName(m_relative_path));
    // Renamed while still locked and open: the sweep never sees an unowned temporary of ours.
    if (problem.empty() && ::renameat(m_folder.get(), m_temp_name.c_str(), m_folder.get(), leaf.c_str()) != 0)
        problem = errnoText("cannot rename into", m_relative_path);
    if (!problem.empty()) {
        removeTemporary();
        m_failed = true;
        setError(error, problem);
        return false;
    }
    // The folder is not flushed: should the rename be lost to a power cut, the file is simply missing
    // and fetched again at the next start. The data itself is flushed before the rename, so a
    // renamed file is never empty or partial.
    m_file.reset();
    m_temp_name.clear();
    m_folder.reset();
    return true;
}

void ContentWriter::discard() {
    std::lock_guard lock(m_mutex);
    m_finished = true;
    removeTemporary();
}

void ContentWriter::removeTemporary() {
    if (!m_temp_name.empty() && m_folder)
        ::unlinkat(m_folder.get(), m_temp_name.c_str(), 0);
    m_temp_name.clear();
    m_file.reset();
    m_folder.reset();
}

} // namespace velunta
