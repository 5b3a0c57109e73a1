/*
 * Turns requests made through load and decode into jobs on a locked queue, which worker threads
 * empty. A worker reads the file if the job carries no bytes, decodes it, and finish posts the
 * outcome back to the event loop. Each request calls beginAsync once and is balanced by one
 * endAsync: in finish, in the worker when it was cancelled while queued, or in the destructor when
 * it was never taken. The state shared by handle, job and notice carries the cancel flag and the
 * callbacks.
 */
#include "platform/image/ImageLoader.h"

#include <SDL.h>
#include <algorithm>
#include <exception>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/fs/Files.h"
#include "platform/image/PictureHeader.h"
#include "platform/image/PictureLimits.h"
#include "platform/image/SdlImageApi.h"

namespace velunta {

namespace {

// The JPEG decoder pads a file that ends early with grey and reports success. A whole file has an
// end-of-image marker after its last start-of-scan (entropy-coded data never holds FF DA or FF D9,
// since a data byte FF is always followed by 00).
bool jpegIsWhole(const std::vector<uint8_t>& b) {
    // The last start-of-scan counts because a progressive file has several, and an embedded
    // thumbnail can bring its own scan and end marker earlier on. In FF D8 FF DA 00 11 FF D9 the
    // scan is at 2, the search starts at 4 and finds the end at 6; cut after 11, the file is
    // refused.
    size_t last_sos = std::string::npos;
    for (size_t i = 0; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xDA)
            last_sos = i;
    if (last_sos == std::string::npos)
        return false;
    for (size_t i = last_sos + 2; i + 1 < b.size(); ++i)
        if (b[i] == 0xFF && b[i + 1] == 0xD9)
            return true;
    return false;
}

} // namespace

// Starts no thread; the count is held between 1 and 8, so 0 gives one worker and 20 gives eight.
ImageLoader::ImageLoader(EventLoop& loop, Files& files, int workers)
    : m_loop(loop), m_files(files), m_worker_count(static_cast<size_t>(std::clamp(workers, 1, 8))) {}

// Jobs still queued are taken out under the lock and get no callback, only their endAsync. A
// worker in the middle of a decode finishes it and posts its notice before join returns, so the
// loop and the files must outlive this object.
ImageLoader::~ImageLoader() {
    std::deque<Job> dropped;
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        dropped.swap(m_jobs);
    }
    m_cv.notify_all();
    for (auto& t : m_workers)
        t.join();
    for (size_t i = 0; i < dropped.size(); ++i)
        m_loop.endAsync();
}

std::shared_ptr<ImageLoad::State> ImageLoader::newState(const std::string& path, ImageLoad::Complete onComplete,
                                                        ImageLoad::Failed onFailed) {
    auto state = std::make_shared<ImageLoad::State>();
    state->path = path;
    state->onComplete = std::move(onComplete);
    state->onFailed = std::move(onFailed);
    return state;
}

ImageLoadPtr ImageLoader::load(const std::string& relativePath, ImageLoad::Complete onComplete, ImageLoad::Failed onFailed) {
    auto state = newState(relativePath, std::move(onComplete), std::move(onFailed));
    // The constructor is private to ImageLoad and its friend, this class, so make_shared cannot be
    // used here.
    auto handle = ImageLoadPtr(new ImageLoad(state));

    // Comes before the checks because the early failures also go through finish, which calls
    // endAsync.
    m_loop.beginAsync();
    std::string error;
    if (m_files.contentNativePath(relativePath, &error).empty()) {
        finish(state, nullptr, error);
        return handle;
    }
    // A file that is not in the store fails at once, without a worker's load.
    if (!m_files.contentExists(relativePath)) {
        // This answer can go stale before a worker gets to the job; the read then fails and is
        // reported the same way.
        trace("PICTURE MISSING: ", relativePath);
        finish(state, nullptr, "not in the content store");
        return handle;
    }
    trace("PICTURE LOAD: ", relativePath);
    queue(Job { state, nullptr });
    return handle;
}

ImageLoadPtr ImageLoader::decode(std::shared_ptr<const std::vector<uint8_t>> bytes, const std::string& sourceName,
                                 ImageLoad::Complete onComplete, ImageLoad::Failed onFailed) {
    auto state = newState(sourceName, std::move(onComplete), std::move(onFailed));
    auto handle = ImageLoadPtr(new ImageLoad(state));
    m_loop.beginAsync();
    if (!bytes) {
        finish(state, nullptr, "no bytes");
        return handle;
    }
    trace("PICTURE DECODE: ", sourceName);
    queue(Job { state, std::move(bytes) });
    return handle;
}

void ImageLoader::queue(Job job) {
    {
        // The lock also covers the start of the threads, so the pool is filled once and later
        // calls find it full.
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(std::move(job));
        // The workers start with the first picture asked for, not with the app: at start-up a
        // thread cannot start while the first frame's libraries are being opened.
        while (m_workers.size() < m_worker_count)
            m_workers.emplace_back([this] { runWorker(); });
    }
    m_cv.notify_one();
}

void ImageLoader::runWorker() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_stopping || !m_jobs.empty(); });
            // Stopping wins over waiting jobs; the destructor accounts for those.
            if (m_stopping) {
                SDL_TLSCleanup(); // the decoder's error text lives in thread-local storage
                return;
            }
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        // Only saves the work. A load closed after this point is still decoded, and its notice is
        // dropped in finish.
        if (job.state->closed) {
            m_loop.endAsync(); // cancelled while queued: no decode, no notice
            continue;
        }
        std::string error;
        PicturePtr picture;
        // Nothing thrown may leave a worker: every error is the load's failure.
        try {
            picture = job.bytes ? decodeBytes(*job.bytes, job.state->path, &error)
                                : readAndDecode(job.state->path, &error);
        } catch (const std::exception& e) {
            error = std::string("cannot load: ") + e.what();
        } catch (...) {
            error = "cannot load";
        }
        finish(job.state, std::move(picture), std::move(error));
    }
}

// Posts the one notice of a load, then counts it done. Runs on a worker or, for a refused path,
// on the main thread (the notice still runs in a later turn).
void ImageLoader::finish(const std::shared_ptr<ImageLoad::State>& state, PicturePtr picture, std::string error) {
    // The notice holds the state, picture and error but not the loader, so it can run after the
    // loader is gone. It is posted before endAsync, so it is already queued when the count goes
    // down.
    m_loop.post([state, picture = std::move(picture), error = std::move(error)] {
        if (state->closed || state->settled)
            return;
        state->settled = true;
        if (picture) {
            trace("PICTURE LOADED: ", state->path);
            // Moved to a local first, because the callback may close or drop its own load, and
            // close() clears the stored functions; the running one must not be destroyed under
            // itself.
            auto done = std::move(state->onComplete);
            state->onFailed = nullptr;
            if (done)
                EventLoop::guard([&] { done(picture, picture->width, picture->height); }, "PICTURE LOAD");
        } else {
            trace("PICTURE LOAD ERROR: ", state->path + ": " + error);
            auto failed = std::move(state->onFailed);
            state->onComplete = nullptr;
            if (failed)
                EventLoop::guard([&] { failed(error); }, "PICTURE LOAD");
        }
    });
    m_loop.endAsync();
}

PicturePtr ImageLoader::readAndDecode(const std::string& relativePath, std::string* error) const {
    std::vector<uint8_t> bytes;
    if (!m_files.readContentFile(relativePath, PictureLimits::MAX_FILE_BYTES, bytes, error))
        return nullptr;
    return decodeBytes(bytes, relativePath, error);
}

// The checks run from cheap to costly, and the dimensions are judged from the header before the
// decoder may allocate pixels for them.
PicturePtr ImageLoader::decodeBytes(const std::vector<uint8_t>& bytes, const std::string& sourcePath, std::string* error) {
    if (bytes.empty()) {
        *error = "empty file";
        return nullptr;
    }
    auto header = PictureHeader::read(bytes);
    if (!header) {
        *error = "not a PNG or JPEG picture";
        return nullptr;
    }
    if (!PictureLimits::allows(header->width, header->height)) {
        *error = "picture of " + std::to_string(header->width) + " x " + std::to_string(header->height) +
                 " pixels, above the limit of " + std::to_string(PictureLimits::MAX_SIDE) + " a side and " +
                 std::to_string(PictureLimits::MAX_PIXELS) + " pixels";
        return nullptr;
    }
    // Bytes given to decode() never passed the limit in readContentFile, so it is applied here
    // too.
    if (bytes.size() > static_cast<size_t>(PictureLimits::MAX_FILE_BYTES)) {
        *error = "picture file above the limit of " + std::to_string(PictureLimits::MAX_FILE_BYTES) + " bytes";
        return nullptr;
    }
    const bool jpeg = header->format == PictureHeader::Format::Jpeg;
    if (jpeg && !jpegIsWhole(bytes)) {
        *error = "truncated JPEG";
        return nullptr;
    }
    const SdlImageApi* codec = SdlImageApi::get();
    if (!codec) {
        *error = "no picture decoder";
        return nullptr;
    }
    // SDL reads straight from the vector without copying, so bytes must stay alive until the
    // decode returns. The 1 below hands the stream over to the loader, which frees it on failure
    // as well.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    SDL_Surface* decoded = rw ? codec->loadTyped(rw, 1, jpeg ? "JPG" : "PNG") : nullptr;
    if (!decoded) {
        *error = std::string("cannot decode: ") + IMG_GetError();
        return nullptr;
    }
    // Brings palette, grey and RGB surfaces to one 32-bit word per pixel with alpha in the top
    // byte, which the loop below relies on.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(decoded);
    if (!argb) {
        *error = std::string("cannot convert: ") + SDL_GetError();
        return nullptr;
    }
    // The decoder's own size, in case it reads the header otherwise than the check above.
    if (!PictureLimits::allows(argb->w, argb->h)) {
        SDL_FreeSurface(argb);
        *error = "picture above the size limit";
        return nullptr;
    }
    auto picture = std::make_shared<Picture>();
    picture->width = argb->w;
    picture->height = argb->h;
    picture->stride = argb->w * 4;
    picture->sourcePath = sourcePath;
    picture->pixels.resize(static_cast<size_t>(picture->stride) * argb->h);
    SDL_LockSurface(argb);
    for (int y = 0; y < argb->h; ++y) {
        // SDL may pad its rows, so the source steps by pitch and the target by its own tight
        // stride; a picture 3 pixels wide has a stride of 12.
        const auto* src = static_cast<const uint32_t*>(argb->pixels) + static_cast<size_t>(y) * (argb->pitch / 4);
        auto* dst = reinterpret_cast<uint32_t*>(picture->pixels.data() + static_cast<size_t>(y) * picture->stride);
        for (int x = 0; x < argb->w; ++x) {
            uint32_t p = src[x];
            uint32_t a = p >> 24;
            // An opaque pixel would come out of the multiplication unchanged, so it is copied as
            // it is.
            if (a == 255) {
                dst[x] = p;
                continue;
            }
            // Adding 127 rounds to the nearest value, and a colour never ends above its alpha.
            // With alpha 128, 200 becomes 25727 / 255 = 100 and 100 becomes 50, so 0x80C86400 is
            // stored as 0x80643200.
            auto mul = [a](uint32_t c) { return (c * a + 127) / 255; };
            dst[x] = (a << 24) | (mul((p >> 16) & 255) << 16) | (mul((p >> 8) & 255) << 8) | mul(p & 255);
        }
    }
    SDL_UnlockSurface(argb);
    SDL_FreeSurface(argb);
    return picture;
}

} // namespace velunta
