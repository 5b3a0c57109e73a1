#include "platform/sound/Mp3Decoder.h"

#include <mpg123.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include "platform/core/Log.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/sound/PcmBuffer.h"
#include "platform/sound/Resampler.h"

namespace velunta {

namespace {

struct HandleDeleter {
    void operator()(mpg123_handle* mh) const {
        mpg123_close(mh);
        mpg123_delete(mh);
    }
};

std::string decode(const std::string& path, PcmBuffer& out, const std::atomic<bool>& cancel) {
    static std::once_flag init_once;
    std::call_once(init_once, [] { mpg123_init(); });

    // Only a regular file, opened without following a link and without waiting on a FIFO. Declared
    // before the decoder handle, so it is closed after the decoder lets go of it.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!file)
        return errno == ENOENT ? "file not found: " + path : "cannot open " + path + ": " + std::strerror(errno);
    struct stat st {};
    if (::fstat(file.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return "not a file: " + path;
    ::fcntl(file.get(), F_SETFL, ::fcntl(file.get(), F_GETFL) & ~O_NONBLOCK);

    int err = MPG123_OK;
    std::unique_ptr<mpg123_handle, HandleDeleter> mh(mpg123_new(nullptr, &err));
    if (!mh)
        return std::string("decoder error: ") + mpg123_plain_strerror(err);
    mpg123_param(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT | MPG123_GAPLESS, 0);
    mpg123_param(mh.get(), MPG123_RESYNC_LIMIT, 16384, 0);
    mpg123_format_none(mh.get());
    const long* rates = nullptr;
    size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    for (size_t i = 0; i < rate_count; ++i)
        mpg123_format(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    if (mpg123_open_fd(mh.get(), file.get()) != MPG123_OK)
        return "cannot open " + path + ": " + mpg123_strerror(mh.get());

    std::unique_ptr<Resampler> resampler;
    std::vector<unsigned char> raw(1 << 16);
    std::vector<int16_t> converted;
    int64_t decoded_frames = 0;
    auto flushResampler = [&] {
        if (!resampler)
            return true;
        converted.clear();
        resampler->flush(converted);
        return out.append(converted.data(), int64_t(converted.size() / 2));
    };

    for (;;) {
        if (cancel.load(std::memory_order_relaxed))
            return "cancelled";
        size_t done = 0;
        const int rc = mpg123_read(mh.get(), raw.data(), raw.size(), &done);
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mpg123_getformat(mh.get(), &rate, &channels, &encoding);
            if (!resampler || resampler->inputRate() != rate || resampler->inputChannels() != channels) {
                if (!flushResampler())
                    return "sound too long: " + path;
                resampler = std::make_unique<Resampler>(int(rate), channels);
                if (!resampler->ok())
                    return "cannot convert " + std::to_string(rate) + " Hz audio: " + path;
            }
        }
        if (done > 0 && resampler) {
            const int frames = int(done / sizeof(float) / size_t(resampler->inputChannels()));
            converted.clear();
            resampler->process(reinterpret_cast<const float*>(raw.data()), frames, converted);
            if (!out.append(converted.data(), int64_t(converted.size() / 2)))
                return "sound too long: " + path;
            decoded_frames += frames;
        }
        if (rc == MPG123_DONE)
            break;
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
            if (decoded_frames == 0)
                return "not an MP3 file: " + path;
            // A damaged tail after good audio: keep what was decoded.
            trace("SOUND DECODE STOPPED EARLY: ", path + ": " + mpg123_strerror(mh.get()));
            break;
        }
    }
    if (decoded_frames == 0)
        return "not an MP3 file: " + path;
    if (!flushResampler())
        return "sound too long: " + path;
    return {};
}

} // namespace

std::string Mp3Decoder::decodeFile(const std::string& nativePath, PcmBuffer& out,
    const std::atomic<bool>& cancel) {
    std::string error = decode(nativePath, out, cancel);
    out.finish();
    return error;
}

} // namespace velunta
