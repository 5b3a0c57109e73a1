#pragma once
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/image/ImageLoad.h"
#include "platform/image/Picture.h"

namespace velunta {

class EventLoop;
class Files;

// Decodes content-store pictures (PNG of any colour type and bit depth, interlaced or not; JPEG
// baseline or progressive, grey or colour) on a small pool of worker threads into premultiplied
// ARGB32 pictures. Every load settles: a missing, refused, corrupt or truncated file, anything but
// a regular file reached without symbolic links, and a picture above PictureLimits fail with a
// message; a good one completes with the picture and its natural size. A file that is not in the
// store fails at once, without a worker.
class ImageLoader {
public:
    static constexpr int DEFAULT_WORKERS { 2 };

    ImageLoader(EventLoop& loop, Files& files, int workers = DEFAULT_WORKERS);
    ~ImageLoader();
    ImageLoader(const ImageLoader&) = delete;
    ImageLoader& operator=(const ImageLoader&) = delete;

    // Starts a load of a relative content path. The callbacks run on the main thread in a later
    // turn, never inside this call. Keep the returned load: dropping it cancels.
    ImageLoadPtr load(const std::string& relativePath, ImageLoad::Complete onComplete, ImageLoad::Failed onFailed);
    // Decodes bytes already in memory (a picture fetched from a server, a file the student picked)
    // on a worker, as load() decodes a file; the picture names `sourceName` as where it came from.
    ImageLoadPtr decode(std::shared_ptr<const std::vector<uint8_t>> bytes, const std::string& sourceName,
                        ImageLoad::Complete onComplete, ImageLoad::Failed onFailed);

    // The decode itself, callable from any thread: PNG or JPEG within PictureLimits, checked on the
    // header before any pixel is decoded. Null with *error set on failure.
    static PicturePtr decodeBytes(const std::vector<uint8_t>& bytes, const std::string& sourcePath, std::string* error);

private:
    struct Job {
        std::shared_ptr<ImageLoad::State> state;
        std::shared_ptr<const std::vector<uint8_t>> bytes; // set: decode these, read no file
    };
    static std::shared_ptr<ImageLoad::State> newState(const std::string& path, ImageLoad::Complete onComplete,
                                                      ImageLoad::Failed onFailed);
    void runWorker();
    void queue(Job job);
    PicturePtr readAndDecode(const std::string& relativePath, std::string* error) const;
    void finish(const std::shared_ptr<ImageLoad::State>& state, PicturePtr picture, std::string error);

    EventLoop& m_loop;
    Files& m_files;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_jobs;
    bool m_stopping { false };
    size_t m_worker_count;
    std::vector<std::thread> m_workers; // started by the first job
};

} // namespace velunta
