/*
 * Reads, checks and writes files of the content store, with the slow writes done on one worker
 * thread. Reads and path look-ups run on the calling thread; commits, whole-file writes and
 * runOnWorker jobs go through one queue in order, and their callbacks are posted to the event
 * loop. m_mutex guards the queue and the m_busy and m_stopping flags, while m_cv wakes both the
 * worker and waitIdle.
 */
#include "platform/fs/Files.h"

#include <SDL.h>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/fs/ContentPath.h"
#include "platform/fs/ContentWriter.h"

namespace fs = std::filesystem;

namespace velunta {

namespace {

std::string withoutTrailingSlash(std::string dir) {
    // "/data//" becomes "/data", but a lone "/" is kept, since an empty string would no longer
    // name the root.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    return dir;
}

std::string defaultStorageDir() {
    std::string dir;
    if (char* pref = SDL_GetPrefPath("velunta", "VELUNTA")) {
        dir = pref;
        SDL_free(pref);
    } else {
        trace("STORAGE FOLDER ERROR: ", SDL_GetError());
        dir = fs::temp_directory_path().string() + "/velunta";
    }
    return withoutTrailingSlash(dir);
}

std::string defaultInstallDir() {
    std::string dir;
    if (char* base = SDL_GetBasePath()) {
        dir = base;
        SDL_free(base);
    }
    // The program's own folder counts as the install folder only if it holds "modules"; otherwise
    // the folder set at build time is used.
    if (dir.empty() || !fs::exists(fs::path(dir) / "modules"))
        dir = VELUNTA_BUILD_INSTALL_DIR;
    return withoutTrailingSlash(dir);
}

} // namespace

// m_folders is built from m_storage_dir, so m_storage_dir must be declared before it in the class.
// The worker starts in the body, when the queue and its lock are already built.
Files::Files(EventLoop& loop, std::string storageDir, std::string installDir)
    : m_loop(loop),
      m_storage_dir(storageDir.empty() ? defaultStorageDir() : withoutTrailingSlash(std::move(storageDir))),
      m_install_dir(installDir.empty() ? defaultInstallDir() : withoutTrailingSlash(std::move(installDir))),
      m_folders(m_storage_dir) {
    trace("STORAGE FOLDER: ", m_storage_dir);
    m_worker = std::thread([this] { runWorker(); });
    // Queued first, so the sweep is over before this instance's queued writes run.
    enqueue([this] { removeStaleTemporaries(); });
}

// Blocks until the worker has finished the jobs still queued, because runWorker returns only on an
// empty queue.
Files::~Files() {
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
    }
    m_cv.notify_all();
    if (m_worker.joinable())
        m_worker.join();
}

bool Files::contentExists(std::string_view relativePath) const {
    return ContentPath::isSafe(relativePath) && m_folders.isFile(relativePath);
}

FileDescriptor Files::openContentFile(std::string_view relativePath, std::string* error) const {
    if (std::string problem = ContentPath::check(relativePath); !problem.empty()) {
        if (error)
            *error = problem;
        return {};
    }
    return m_folders.openFile(relativePath, error);
}

FileOpener Files::contentOpener(std::string relativePath) const {
    // The opener keeps a plain pointer to this Files, which must outlive it. A refused path counts
    // as missing, since contentExists is false for it too; a file that is there but cannot be
    // opened has only its error set.
    return [this, relativePath = std::move(relativePath)] {
        OpenedFile out;
        out.file = openContentFile(relativePath, &out.error);
        out.missing = !out.file && !contentExists(relativePath);
        return out;
    };
}

bool Files::readContentFile(std::string_view relativePath, int64_t maxBytes, std::vector<uint8_t>& out,
                            std::string* error) const {
    out.clear();
    FileDescriptor file = openContentFile(relativePath, error);
    if (!file)
        return false;
    struct stat st {};
    ::fstat(file.get(), &st);
    const int64_t size = st.st_size;
    // The limit is inclusive and is tested before any memory is taken for the file.
    if (size > maxBytes) {
        if (error)
            *error = "file of " + std::to_string(size) + " bytes, above the limit of " + std::to_string(maxBytes);
        return false;
    }
    out.resize(static_cast<size_t>(size));
    size_t got = 0;
    // One read may return fewer bytes than asked for, so reading goes on until the size seen at
    // opening is reached. Bytes appended later are not read.
    while (got < out.size()) {
        ssize_t n = ::read(file.get(), out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            if (error)
                *error = std::string("cannot read ") + std::string(relativePath) + ": " + std::strerror(errno);
            out.clear();
            return false;
        }
        if (n == 0)
            break; // shorter now than when it was opened
        got += static_cast<size_t>(n);
    }
    out.resize(got);
    return true;
}

std::string Files::contentNativePath(std::string_view relativePath, std::string* error) const {
    std::string problem = ContentPath::check(relativePath);
    if (problem.empty()) {
        // The check already keeps the path inside; this guards against a future change to it.
        fs::path root = fs::path(contentDir()).lexically_normal();
        // Compared as text only, without resolving links. Under a root of /s/content,
        // "image/a.png" comes back as the same relative path, while anything that climbed out
        // would start with "..".
        fs::path joined = (root / fs::path(std::string(relativePath))).lexically_normal();
        auto rel = joined.lexically_relative(root);
        if (rel.empty() || *rel.begin() == "..")
            problem = "refused content path \"" + std::string(relativePath) + "\": outside the store";
        else
            return joined.string();
    }
    if (error)
        *error = problem;
    return {};
}

std::string Files::contentUrl(std::string_view relativePath) const {
    std::string native = contentNativePath(relativePath);
    return native.empty() ? std::string() : fileUrl(native);
}

// Escapes byte by byte: a space becomes %20, and a two-byte UTF-8 letter becomes two escapes.
// Slashes stay, as they separate the folders. The bytes are taken as unsigned because std::isalnum
// does not accept negative values.
std::string Files::fileUrl(std::string_view nativePath) {
    std::string url = "file://";
    for (unsigned char c : nativePath) {
        if (std::isalnum(c) || c == '/' || c == '.' || c == '_' || c == '-' || c == '~') {
            url += static_cast<char>(c);
        } else {
            static const char* HEX = "0123456789ABCDEF";
            url += '%';
            url += HEX[c >> 4];
            url += HEX[c & 15];
        }
    }
    return url;
}

bool Files::createContentDirectory(std::string_view relativePath, std::string* error) {
    if (contentNativePath(relativePath, error).empty())
        return false;
    return m_folders.openFolder(relativePath, true, error).isOpen();
}

std::shared_ptr<ContentWriter> Files::beginWrite(std::string_view relativePath, std::string* error) const {
    // Used here for its check alone. No file is created yet; the writer makes its temporary at the
    // first append or at commit.
    if (contentNativePath(relativePath, error).empty())
        return nullptr;
    return std::make_shared<ContentWriter>(m_folders, std::string(relativePath));
}

// The caller must already have called beginAsync. The callback is posted before endAsync, so the
// loop hears that the operation is over only once its result is in the queue.
void Files::finishWrite(WriteDone done, bool ok, std::string error) {
    m_loop.post([done = std::move(done), ok, error = std::move(error)] {
        if (done)
            EventLoop::guard([&] { done(ok, error); }, "FILE WRITE");
    });
    m_loop.endAsync();
}

void Files::commitWrite(std::shared_ptr<ContentWriter> writer, WriteDone done) {
    m_loop.beginAsync();
    if (!writer) {
        finishWrite(std::move(done), false, "no file to write");
        return;
    }
    // The lambda is mutable so that done and the error can be moved on to finishWrite.
    enqueue([this, writer = std::move(writer), done = std::move(done)]() mutable {
        std::string error;
        bool ok = writer->commit(&error);
        trace(ok ? "FILE SAVED: " : "FILE SAVE ERROR: ", ok ? writer->relativePath() : error);
        finishWrite(std::move(done), ok, std::move(error));
    });
}

void Files::writeFileAtomic(std::string relativePath, std::vector<uint8_t> bytes, WriteDone done) {
    std::string error;
    auto writer = beginWrite(relativePath, &error);
    if (!writer) {
        trace("FILE WRITE REFUSED: ", error);
        m_loop.beginAsync();
        finishWrite(std::move(done), false, error);
        return;
    }
    m_loop.beginAsync();
    enqueue([this, writer = std::move(writer), bytes = std::move(bytes), done = std::move(done)]() mutable {
        std::string error;
        // Empty bytes still make a file: append creates the temporary without writing to it, and
        // commit renames it. If append fails, commit is skipped and the writer has already removed
        // its temporary.
        bool ok = writer->append(bytes.data(), bytes.size(), &error) && writer->commit(&error);
        trace(ok ? "FILE SAVED: " : "FILE SAVE ERROR: ", ok ? writer->relativePath() : error);
        finishWrite(std::move(done), ok, std::move(error));
    });
}

void Files::runOnWorker(std::function<void()> work, std::function<void()> done) {
    m_loop.beginAsync();
    enqueue([this, work = std::move(work), done = std::move(done)]() mutable {
        // Guarded separately from the worker loop, so that done is still posted and endAsync still
        // called when the work throws.
        EventLoop::guard([&] { work(); }, "FILES WORKER JOB");
        m_loop.post([done = std::move(done)] {
            if (done)
                EventLoop::guard([&] { done(); }, "FILES WORKER JOB DONE");
        });
        m_loop.endAsync();
    });
}

// Waits for the jobs, not for the callbacks they post to the loop. It must not be called from a
// job: m_busy stays true until that job returns, so the wait would never end.
void Files::waitIdle() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return m_jobs.empty() && !m_busy; });
}

void Files::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
    // Wakes all waiters, because a single notice could go to a thread in waitIdle instead of the
    // worker.
    m_cv.notify_all();
}

void Files::runWorker() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_cv.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
        if (m_jobs.empty())
            return; // stopping, and every queued write is done
        auto job = std::move(m_jobs.front());
        m_jobs.pop_front();
        // Set under the same lock as the pop, so waitIdle cannot see an empty queue while the job
        // taken from it has yet to run. The lock is then released, which lets other threads, and
        // the job itself, enqueue more.
        m_busy = true;
        lock.unlock();
        EventLoop::guard([&] { job(); }, "FILES WORKER"); // nothing thrown leaves the worker
        lock.lock();
        m_busy = false;
        m_cv.notify_all();
    }
}

// Deletes temporaries whose writer is gone, telling them by name and by whether their lock can be
// taken. Files still locked, such as those of another running instance, are counted and left.
void Files::removeStaleTemporaries() {
    std::error_code ec;
    // A content/ that is a link (or no folder) is not walked: nothing outside the store is touched.
    if (fs::is_symlink(contentDir(), ec) || !fs::is_directory(contentDir(), ec))
        return;
    int removed = 0;
    int owned = 0;
    for (auto it = fs::recursive_directory_iterator(contentDir(), fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        // is_regular_file follows links, so links need a test of their own.
        if (!ContentPath::isTemporaryName(it->path().filename().string()) || !it->is_regular_file(ec) ||
            it->is_symlink(ec))
            continue;
        const std::string path = it->path().string();
        FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
        if (!fd)
            continue;
        // A writer holds its temporary locked until it is renamed into place or removed.
        if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
            ++owned;
            continue;
        }
        // Between the open and the lock, a writer may have renamed this file into place. The path
        // is unlinked only if it still names the very file locked here, by inode and device. A
        // writer that loses its new file this way sees a link count of 0 and tries another name.
        struct stat held {
        }, now {};
        if (::fstat(fd.get(), &held) == 0 && ::lstat(path.c_str(), &now) == 0 && held.st_ino == now.st_ino &&
            held.st_dev == now.st_dev && ::unlink(path.c_str()) == 0)
            ++removed;
    }
    if (removed > 0)
        trace("STALE TEMPORARIES REMOVED: ", std::to_string(removed));
    if (owned > 0)
        trace("TEMPORARIES IN USE LEFT: ", std::to_string(owned));
}

} // namespace velunta
