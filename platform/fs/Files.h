#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velunta {

class EventLoop;

// The folders of a run and the content store.
//  - install folder: read only; module files live in its modules/ folder.
//  - storage folder: per user (SDL_GetPrefPath("velunta", "VELUNTA") unless overridden); the
//    content store is its content/ folder.
// Every relative path from outside is checked (ContentPath) before use, so nothing is read or
// written outside content/. Writes run on one worker thread in the order they were asked for;
// their completions run on the main thread. A file in the store is always whole: it is written
// under a temporary name in its own folder and renamed into place. Temporaries left by an
// interrupted run are removed on the worker when the store opens and never count as content.
class Files {
public:
    using WriteDone = std::function<void(bool ok, const std::string& error)>;

    // Empty folders mean the defaults.
    Files(EventLoop& loop, std::string storageDir = {}, std::string installDir = {});
    ~Files();
    Files(const Files&) = delete;
    Files& operator=(const Files&) = delete;

    const std::string& installDir() const { return m_install_dir; }
    std::string moduleDir() const { return m_install_dir + "/modules"; }
    const std::string& storageDir() const { return m_storage_dir; }
    std::string contentDir() const { return m_storage_dir + "/content"; }

    // Whether a file is stored at the path; false for a folder and for a refused path.
    bool contentExists(std::string_view relativePath) const;
    // The absolute native path, or empty when the path is refused (error, if given, says why).
    std::string contentNativePath(std::string_view relativePath, std::string* error = nullptr) const;
    // file:// URL of the native path, each segment percent-encoded; empty when refused.
    std::string contentUrl(std::string_view relativePath) const;
    // Creates the folder and every missing folder above it inside the store.
    bool createContentDirectory(std::string_view relativePath, std::string* error = nullptr);

    // Writes bytes whole under the path on the worker; done(ok, error) runs on the main thread.
    // On any failure nothing is left at the path (an existing file there stays as it was).
    void writeFileAtomic(std::string relativePath, std::vector<uint8_t> bytes, WriteDone done);

    // Blocks until the worker has finished everything queued so far (tests, shutdown).
    void waitIdle();

    // The write itself, as the worker runs it; usable directly off the main thread.
    static bool writeWhole(const std::string& nativePath, const std::vector<uint8_t>& bytes, std::string* error);

private:
    void runWorker();
    void enqueue(std::function<void()> job);
    void removeStaleTemporaries();

    EventLoop& m_loop;
    std::string m_storage_dir;
    std::string m_install_dir;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy { false };
    bool m_stopping { false };
    std::thread m_worker;
};

} // namespace velunta
