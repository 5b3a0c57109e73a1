#include "platform/sound/Mp3Decoder.h"

#include <mpg123.h>

#include <memory>
#include <mutex>
#include <sys/stat.h>
#include <vector>

#include "platform/core/Log.h"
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

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return "file not found: " + path;
    if (!S_ISREG(st.st_mode))
        return "not a file: " + path;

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

    if (mpg123_open(mh.get(), path.c_str()) != MPG123_OK)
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
