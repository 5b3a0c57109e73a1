#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/fs/FileOpener.h"
#include "platform/fs/StoreFolders.h"

namespace velunta {

class ContentWriter;
class EventLoop;

// The folders of a run and the content store.
//  - install folder: read only; module files live in its modules/ folder.
//  - storage folder: per user (SDL_GetPrefPath("velunta", "VELUNTA") unless overridden); the
//    content store is its content/ folder.
// Every relative path from outside is checked (ContentPath) before use, and the store is walked
// without following symbolic links (StoreFolders), so nothing is read or written outside content/.
// Writes run on one worker thread in the order they were asked for; their completions run on the
// main thread. A file in the store is always whole: it is written under a temporary name in its
// own folder and renamed into place (ContentWriter). Temporaries left by an interrupted run are
// removed on the worker when the store opens and never count as content; those that a running
// writer still holds (this run's or another instance's) are left alone.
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

    // Whether a regular file is stored at the path; false for a folder, a FIFO or other special
    // file, anything reached through a symbolic link, and a refused path. Safe on any thread.
    bool contentExists(std::string_view relativePath) const;
    // The file at the path opened for reading, on any thread: only a regular file reached without
    // links, opened without blocking (a FIFO or device fails at once). Invalid (error set) otherwise.
    FileDescriptor openContentFile(std::string_view relativePath, std::string* error = nullptr) const;
    // The same open, put off until a reader calls it on its own thread; `missing` when the store
    // holds no file at the path (contentExists). The Files must outlive the reader.
    FileOpener contentOpener(std::string relativePath) const;
    // Reads the file at the path whole, as openContentFile opens it, at most its size when opened;
    // a file above maxBytes fails.
    bool readContentFile(std::string_view relativePath, int64_t maxBytes, std::vector<uint8_t>& out,
                         std::string* error) const;
    // The absolute native path, or empty when the path is refused (error, if given, says why).
    std::string contentNativePath(std::string_view relativePath, std::string* error = nullptr) const;
    // file:// URL of the native path, each segment percent-encoded; empty when refused.
    std::string contentUrl(std::string_view relativePath) const;
    // The file:// URL of any native path, encoded the same way.
    static std::string fileUrl(std::string_view nativePath);
    // Creates the folder and every missing folder above it inside the store.
    bool createContentDirectory(std::string_view relativePath, std::string* error = nullptr);

    // Writes bytes whole under the path on the worker; done(ok, error) runs on the main thread.
    // On any failure nothing is left at the path (an existing file there stays as it was).
    void writeFileAtomic(std::string relativePath, std::vector<uint8_t> bytes, WriteDone done);

    // A file of the store to be written piece by piece (from any one thread at a time), then put
    // in place by commitWrite. Null (error set) for a refused path.
    std::shared_ptr<ContentWriter> beginWrite(std::string_view relativePath, std::string* error = nullptr) const;
    // Flushes and renames the writer's file into place on the worker; done runs on the main thread.
    // Any thread: the network thread queues a download's file as its transfer ends.
    void commitWrite(std::shared_ptr<ContentWriter> writer, WriteDone done);

    // Runs `work` on the worker (after what is queued already), then `done` on the main thread.
    void runOnWorker(std::function<void()> work, std::function<void()> done);

    // Blocks until the worker has finished everything queued so far (tests, shutdown).
    void waitIdle();

private:
    void runWorker();
    void enqueue(std::function<void()> job);
    void removeStaleTemporaries();
    // Posts done(ok, error) to the main thread and ends one piece of work in flight.
    void finishWrite(WriteDone done, bool ok, std::string error);

    EventLoop& m_loop;
    std::string m_storage_dir;
    std::string m_install_dir;
    StoreFolders m_folders;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<std::function<void()>> m_jobs;
    bool m_busy { false };
    bool m_stopping { false };
    std::thread m_worker;
};

} // namespace velunta
