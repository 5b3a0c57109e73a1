#include "platform/fs/Files.h"

#include <SDL.h>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/fs/ContentPath.h"

namespace fs = std::filesystem;

namespace velunta {

namespace {

std::string withoutTrailingSlash(std::string dir) {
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
    if (dir.empty() || !fs::exists(fs::path(dir) / "modules"))
        dir = VELUNTA_BUILD_INSTALL_DIR;
    return withoutTrailingSlash(dir);
}

std::string errnoText(const char* what, const std::string& path) {
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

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

bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void syncFolder(const std::string& dir) {
    int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

} // namespace

Files::Files(EventLoop& loop, std::string storageDir, std::string installDir)
    : m_loop(loop)
    , m_storage_dir(storageDir.empty() ? defaultStorageDir() : withoutTrailingSlash(std::move(storageDir)))
    , m_install_dir(installDir.empty() ? defaultInstallDir() : withoutTrailingSlash(std::move(installDir))) {
    trace("STORAGE FOLDER: ", m_storage_dir);
    m_worker = std::thread([this] { runWorker(); });
    enqueue([this] { removeStaleTemporaries(); });
}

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
    std::string path = contentNativePath(relativePath);
    if (path.empty())
        return false;
    std::error_code ec;
    return fs::is_regular_file(path, ec); // a folder of that name is not the file
}

std::string Files::contentNativePath(std::string_view relativePath, std::string* error) const {
    std::string problem = ContentPath::check(relativePath);
    if (problem.empty()) {
        // The check already keeps the path inside; this guards against a future change to it.
        fs::path root = fs::path(contentDir()).lexically_normal();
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
    if (native.empty())
        return {};
    std::string url = "file://";
    for (unsigned char c : native) {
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
    std::string native = contentNativePath(relativePath, error);
    if (native.empty())
        return false;
    std::error_code ec;
    fs::create_directories(native, ec);
    if (ec || !fs::is_directory(native)) {
        if (error)
            *error = "cannot create folder " + native + ": " + ec.message();
        return false;
    }
    return true;
}

bool Files::writeWhole(const std::string& native, const std::vector<uint8_t>& bytes, std::string* error) {
    fs::path target(native);
    std::string dir = target.parent_path().string();
    std::error_code ec;
    fs::create_directories(dir, ec);
    if (ec || !fs::is_directory(dir)) {
        if (error)
            *error = "cannot create folder " + dir + ": " + (ec ? ec.message() : "not a folder");
        return false;
    }
    std::string temp = dir + "/" + ContentPath::temporaryNameFor(target.filename().string(), randomSuffix());
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0) {
        if (error)
            *error = errnoText("cannot create", temp);
        return false;
    }
    bool ok = writeAll(fd, bytes.data(), bytes.size());
    std::string problem;
    if (!ok)
        problem = errnoText("cannot write", temp);
    if (ok && ::fsync(fd) != 0) {
        ok = false;
        problem = errnoText("cannot flush", temp);
    }
    if (::close(fd) != 0 && ok) {
        ok = false;
        problem = errnoText("cannot close", temp);
    }
    if (ok && ::rename(temp.c_str(), native.c_str()) != 0) {
        ok = false;
        problem = errnoText("cannot rename into", native);
    }
    if (!ok) {
        ::unlink(temp.c_str());
        if (error)
            *error = problem;
        return false;
    }
    syncFolder(dir);
    return true;
}

void Files::writeFileAtomic(std::string relativePath, std::vector<uint8_t> bytes, WriteDone done) {
    std::string error;
    std::string native = contentNativePath(relativePath, &error);
    m_loop.beginAsync();
    auto finish = [this, done = std::move(done)](bool ok, std::string error) mutable {
        m_loop.post([done = std::move(done), ok, error = std::move(error)] {
            if (done)
                EventLoop::guard([&] { done(ok, error); }, "FILE WRITE");
        });
        m_loop.endAsync();
    };
    if (native.empty()) {
        trace("FILE WRITE REFUSED: ", error);
        finish(false, error);
        return;
    }
    enqueue([native = std::move(native), bytes = std::move(bytes), finish = std::move(finish)]() mutable {
        std::string error;
        bool ok = writeWhole(native, bytes, &error);
        trace(ok ? "FILE SAVED: " : "FILE SAVE ERROR: ", ok ? native : error);
        finish(ok, std::move(error));
    });
}

void Files::waitIdle() {
    std::unique_lock lock(m_mutex);
    m_cv.wait(lock, [&] { return m_jobs.empty() && !m_busy; });
}

void Files::enqueue(std::function<void()> job) {
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
    }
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
        m_busy = true;
        lock.unlock();
        job();
        lock.lock();
        m_busy = false;
        m_cv.notify_all();
    }
}

void Files::removeStaleTemporaries() {
    std::error_code ec;
    if (!fs::is_directory(contentDir(), ec))
        return;
    int removed = 0;
    for (auto it = fs::recursive_directory_iterator(contentDir(), fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file(ec) || !ContentPath::isTemporaryName(it->path().filename().string()))
            continue;
        std::error_code rm;
        if (fs::remove(it->path(), rm))
            ++removed;
    }
    if (removed > 0)
        trace("STALE TEMPORARIES REMOVED: ", std::to_string(removed));
}

} // namespace velunta
