/*
 * Turns an MP3 file into PCM frames that can be played while decoding goes on. decode() opens the
 * file, gives the descriptor to libmpg123 and then loops: read a block of float samples, pass it
 * through a Resampler, append the result to the PcmBuffer. The library is reached through one
 * table of function pointers shared by all decodes, so mpg123Api() has to be checked for null
 * before anything uses mp3().
 */
#include "platform/sound/Mp3Decoder.h"

#include <mpg123.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

#include "platform/core/LazyLibrary.h"
#include "platform/core/Log.h"
#include "platform/fs/FileDescriptor.h"
#include "platform/sound/PcmBuffer.h"
#include "platform/sound/Resampler.h"

namespace velunta {

namespace {

// The decoder library, opened by the first sound decoded (on a decoding worker), not at start.
#define VELUNTA_MPG123_FUNCTIONS(X) \
    X(mpg123_, close) X(mpg123_, delete) X(mpg123_, format) X(mpg123_, format_none) \
    X(mpg123_, getformat) X(mpg123_, init) X(mpg123_, new) X(mpg123_, open_fd) X(mpg123_, param) \
    X(mpg123_, plain_strerror) X(mpg123_, rates) X(mpg123_, read) X(mpg123_, strerror)

// Each named after its function with a trailing underscore (two of them are C++ words).
#define VELUNTA_MPG123_FIELD(prefix, name) decltype(&::prefix##name) name##_ {};
// The leading && lets the list expand straight after lib.open(), so the chain stops at the first
// function that cannot be bound.
#define VELUNTA_MPG123_BIND(prefix, name) &&lib.bind(api.name##_, VELUNTA_LAZY_STRING(prefix##name))
struct Mpg123Api {
    VELUNTA_MPG123_FUNCTIONS(VELUNTA_MPG123_FIELD)
};

LazyLibrary& library() {
    static LazyLibrary lib(VELUNTA_MPG123_SONAME);
    return lib;
}

// The table, the library opened and started the first time; null when it cannot be used.
const Mpg123Api* mpg123Api() {
    // The static is initialised once even when several workers arrive together; the others wait
    // for it. A failure is kept too: the null stays for the rest of the run and no later decode
    // tries again.
    static const Mpg123Api* table = []() -> const Mpg123Api* {
        static Mpg123Api api;
        LazyLibrary& lib = library();
        const bool ok = lib.open() VELUNTA_MPG123_FUNCTIONS(VELUNTA_MPG123_BIND) && api.init_() == MPG123_OK;
        return ok ? &api : nullptr;
    }();
    return table;
}

// Reached only once decode() found the table there.
const Mpg123Api& mp3() { return *mpg123Api(); }

struct HandleDeleter {
    void operator()(mpg123_handle* mh) const {
        mp3().close_(mh);
        mp3().delete_(mh);
    }
};

std::string decode(const std::string& path, PcmBuffer& out, const std::atomic<bool>& cancel) {
    if (!mpg123Api())
        return "no MP3 decoder: " + (library().error().empty() ? std::string("it did not start") : library().error());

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
    std::unique_ptr<mpg123_handle, HandleDeleter> mh(mp3().new_(nullptr, &err));
    if (!mh)
        return std::string("decoder error: ") + mp3().plain_strerror_(err);
    mp3().param_(mh.get(), MPG123_ADD_FLAGS, MPG123_QUIET | MPG123_FORCE_FLOAT | MPG123_GAPLESS, 0);
    mp3().param_(mh.get(), MPG123_RESYNC_LIMIT, 16384, 0);
    // Forget the default formats, then allow each rate the library knows, in mono or stereo float
    // only. The blocks read below can then be taken as floats with one or two channels, which is
    // what Resampler accepts.
    mp3().format_none_(mh.get());
    const long* rates = nullptr;
    size_t rate_count = 0;
    mp3().rates_(&rates, &rate_count);
    for (size_t i = 0; i < rate_count; ++i)
        mp3().format_(mh.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);

    if (mp3().open_fd_(mh.get(), file.get()) != MPG123_OK)
        return "cannot open " + path + ": " + mp3().strerror_(mh.get());

    std::unique_ptr<Resampler> resampler;
    std::vector<unsigned char> raw(1 << 16);
    std::vector<int16_t> converted;
    int64_t decoded_frames = 0;
    // Drains the tail still inside the current converter into the buffer. Before the first format
    // is known there is no converter, and that counts as success.
    auto flushResampler = [&] {
        if (!resampler)
            return true;
        converted.clear();
        resampler->flush(converted);
        return out.append(converted.data(), int64_t(converted.size() / 2));
    };

    for (;;) {
        // Checked once per block, and relaxed order is enough because no other data depends on the
        // flag.
        if (cancel.load(std::memory_order_relaxed))
            return "cancelled";
        size_t done = 0;
        const int rc = mp3().read_(mh.get(), raw.data(), raw.size(), &done);
        if (rc == MPG123_NEW_FORMAT) {
            long rate = 0;
            int channels = 0, encoding = 0;
            mp3().getformat_(mh.get(), &rate, &channels, &encoding);
            // A repeated notice of the same format keeps the converter and the samples it still
            // holds. On a real change the old converter is drained first, so its last frames land
            // before those of the new format.
            if (!resampler || resampler->inputRate() != rate || resampler->inputChannels() != channels) {
                if (!flushResampler())
                    return "sound too long: " + path;
                resampler = std::make_unique<Resampler>(int(rate), channels);
                if (!resampler->ok())
                    return "cannot convert " + std::to_string(rate) + " Hz audio: " + path;
            }
        }
        if (done > 0 && resampler) {
            // A full block of 65536 bytes holds 16384 floats: 8192 stereo frames or 16384 mono
            // ones.
            const int frames = int(done / sizeof(float) / size_t(resampler->inputChannels()));
            converted.clear();
            resampler->process(reinterpret_cast<const float*>(raw.data()), frames, converted);
            if (!out.append(converted.data(), int64_t(converted.size() / 2)))
                return "sound too long: " + path;
            decoded_frames += frames;
        }
        // Tested after the block is used, so samples delivered together with the end mark are
        // kept.
        if (rc == MPG123_DONE)
            break;
        if (rc != MPG123_OK && rc != MPG123_NEW_FORMAT) {
            if (decoded_frames == 0)
                return "not an MP3 file: " + path;
            // A damaged tail after good audio: keep what was decoded.
            trace("SOUND DECODE STOPPED EARLY: ", path + ": " + mp3().strerror_(mh.get()));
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

// finish() also runs after an error or a cancel, otherwise a reader waiting for complete() would
// wait forever.
std::string Mp3Decoder::decodeFile(const std::string& nativePath, PcmBuffer& out,
    const std::atomic<bool>& cancel) {
    std::string error = decode(nativePath, out, cancel);
    out.finish();
    return error;
}

} // namespace velunta
