/*
 * Demuxes and decodes one MP4 into BGRA pictures and stereo 16-bit sound, driven by its caller in
 * small steps. open() picks the tracks, readPacket() fills a packet queue per track, stepVideo()
 * and stepAudio() advance the decoders, and takeVideo() scales a ready picture into the caller's
 * frame. A step that answers NeedInput wants a readPacket() next, and one that answers Full waits
 * until output is taken. seek() empties queues, codecs and ready output, and sets the run start
 * that decides which early pictures and sound are dropped.
 */
#include "platform/video/VideoDecoder.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/core/Log.h"

namespace velunta {

namespace {

// Sound leaves as interleaved stereo, so one second is 44100 * 2 = 88200 values.
constexpr int OUTPUT_RATE = 44100;
// What the input may read ahead of the decoders: far more than any sane interleaving needs.
constexpr int64_t MAX_QUEUED_BYTES = 48 << 20;
// Counts both tracks together and catches files of many tiny packets, which would stay under the
// byte limit.
constexpr size_t MAX_QUEUED_PACKETS = 8192;
// Decoded pictures held back, waiting for the player to take them.
constexpr size_t MAX_READY_PICTURES = 2;
// A track that fails this often in a row is given up (the rest of the file plays without it).
constexpr int MAX_ERRORS_IN_A_ROW = 200;
// Silence put before a run's first sound when its track starts later than the run.
constexpr double MAX_LEADING_SILENCE = 10.0;
constexpr int MAX_PICTURE_SIDE = 8192;

std::string averror(int code) {
    char buf[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, buf, sizeof buf);
    return buf;
}

// FFmpeg polls this during blocking work and gives up the call when the answer is not zero.
int interruptCallback(void* opaque) {
    return static_cast<const std::atomic<bool>*>(opaque)->load() ? 1 : 0;
}

constexpr int INPUT_BUFFER_BYTES = 64 << 10;

// The input's reads and seeks on the descriptor (AVIOContext's opaque is the decoder's input).
int readInput(void* opaque, uint8_t* buffer, int size) {
    const auto& input = *static_cast<const VideoDecoder::Input*>(opaque);
    if (input.interrupt->load())
        return AVERROR_EXIT;
    const int fd = input.fd;
    // Only EINTR, a signal arriving during the call, goes round again. A short read is returned as
    // it is, since FFmpeg accepts fewer bytes than it asked for.
    for (;;) {
        const ssize_t n = ::read(fd, buffer, size_t(size));
        if (n > 0)
            return int(n);
        if (n == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t seekInput(void* opaque, int64_t offset, int whence) {
    const int fd = static_cast<const VideoDecoder::Input*>(opaque)->fd;
    // AVSEEK_SIZE asks for the file's size and must not move the position. AVSEEK_FORCE is a flag
    // lseek() doesn't know, so it is masked off below.
    if (whence & AVSEEK_SIZE) {
        struct stat st {};
        return ::fstat(fd, &st) == 0 ? int64_t(st.st_size) : AVERROR(errno);
    }
    const off_t at = ::lseek(fd, off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// FFmpeg may ask to open further files by name (references inside an MP4): none is opened.
int refuseOpen(AVFormatContext*, AVIOContext**, const char*, int, AVDictionary**) {
    return AVERROR(EPERM);
}

// FFmpeg's own messages would fill standard error for a damaged file; the player traces its own.
void quietFfmpeg() {
    static const bool once = [] {
        av_log_set_level(AV_LOG_QUIET);
        return true;
    }();
    (void)once;
}

// Once loaded with this library, the codec libraries stay loaded, also after the module that
// brought them is gone (this library itself still leaves with it): a library they pull in (the
// H.265 encoder's) allocates a little when it is loaded and never frees it, so every unload and
// load again would lose that much.
bool keepCodecsLoaded() {
    // One symbol from each library leads dladdr() to its file. RTLD_NOLOAD with RTLD_NODELETE
    // marks the copy already in memory and loads nothing new.
    for (void* symbol : {reinterpret_cast<void*>(&avformat_version), reinterpret_cast<void*>(&avcodec_version),
                         reinterpret_cast<void*>(&swscale_version)}) {
        Dl_info info{};
        if (dladdr(symbol, &info) && info.dli_fname)
            dlopen(info.dli_fname, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE); // never closed
    }
    return true;
}
// The initialiser is what matters: it runs as this library loads, and the value is never read.
[[maybe_unused]] const bool g_codecs_kept = keepCodecsLoaded();

// Shared by all decoders, so frames of two videos don't get the same id; counting begins at 1.
std::atomic<uint64_t> g_next_frame_id{1};

} // namespace

// The interrupt flag is held by reference and must outlive the decoder.
VideoDecoder::VideoDecoder(int outputWidth, int outputHeight, const std::atomic<bool>& interrupt)
    : m_output_width(outputWidth), m_output_height(outputHeight), m_interrupt(interrupt) {
    quietFfmpeg();
    m_packet = av_packet_alloc();
    m_frame = av_frame_alloc();
}

VideoDecoder::~VideoDecoder() {
    clearPackets(m_video);
    clearPackets(m_audio);
    av_frame_free(&m_candidate);
    for (AVFrame*& f : m_video_ready)
        av_frame_free(&f);
    avcodec_free_context(&m_video.context);
    avcodec_free_context(&m_audio.context);
    avformat_close_input(&m_format);
    // Closing the format leaves a custom AVIOContext alone, so its buffer and then the context are
    // freed here. The buffer is read from the context because FFmpeg may have replaced the one it
    // was given.
    if (m_input)
        av_freep(&m_input->buffer);
    avio_context_free(&m_input);
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    sws_freeContext(m_sws);
    swr_free(&m_swr);
}

// Fails without a playable picture track, while an unplayable sound track only costs the sound.
// Whatever was allocated before a failure stays in the members for the destructor to free.
VideoDecoder::OpenResult VideoDecoder::open(OpenedFile file, std::string& error) {
    if (!file.file) {
        error = file.error;
        return file.missing ? OpenResult::NotFound : OpenResult::CannotOpen;
    }
    struct stat st {};
    if (::fstat(file.file.get(), &st) != 0) {
        error = std::strerror(errno);
        return OpenResult::CannotOpen;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "a folder, not a file";
        return OpenResult::CannotOpen;
    }
    if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
        return OpenResult::CannotOpen;
    }
    if (st.st_size == 0) {
        error = "empty file";
        return OpenResult::CannotOpen;
    }
    m_file = std::move(file.file);
    // FFmpeg keeps a pointer to this state for every read and seek, so it is a member and not a
    // local.
    m_input_state = {m_file.get(), &m_interrupt};
    auto* buffer = static_cast<unsigned char*>(av_malloc(INPUT_BUFFER_BYTES));
    m_input = buffer ? avio_alloc_context(buffer, INPUT_BUFFER_BYTES, 0, &m_input_state, &readInput, nullptr, &seekInput)
                     : nullptr;
    m_format = m_input ? avformat_alloc_context() : nullptr;
    if (!m_format) {
        // Once the context exists, the buffer belongs to it and the destructor frees both; without
        // a context the buffer has no other owner.
        if (!m_input)
            av_free(buffer);
        error = "out of memory";
        return OpenResult::CannotOpen;
    }
    m_format->pb = m_input;
    m_format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m_format->io_open = &refuseOpen;
    m_format->interrupt_callback = {&interruptCallback, const_cast<std::atomic<bool>*>(&m_interrupt)};
    // An MP4 only: a picture or a playlist renamed .mp4 is not a video.
    const AVInputFormat* mp4 = av_find_input_format("mp4");
    // On failure this frees m_format and sets it to null, after which seek() and readPacket() do
    // nothing.
    int r = avformat_open_input(&m_format, nullptr, mp4, nullptr);
    if (r < 0) {
        error = averror(r);
        return OpenResult::CannotOpen;
    }
    if ((r = avformat_find_stream_info(m_format, nullptr)) < 0) {
        error = averror(r);
        return OpenResult::CannotOpen;
    }
    const int video = av_find_best_stream(m_format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (video < 0) {
        error = "no picture track";
        return OpenResult::CannotOpen;
    }
    const AVCodecParameters* vp = m_format->streams[video]->codecpar;
    if (vp->width <= 0 || vp->height <= 0 || vp->width > MAX_PICTURE_SIDE || vp->height > MAX_PICTURE_SIDE) {
        error = "picture size " + std::to_string(vp->width) + "x" + std::to_string(vp->height);
        return OpenResult::CannotOpen;
    }
    if (!openTrack(m_video, video, error))
        return OpenResult::CannotOpen;
    // Passing the picture track as the related stream makes FFmpeg prefer sound that belongs with
    // it.
    const int audio = av_find_best_stream(m_format, AVMEDIA_TYPE_AUDIO, -1, video, nullptr, 0);
    if (audio >= 0) {
        std::string audioError;
        if (!openTrack(m_audio, audio, audioError)) {
            trace("VIDEO SOUND TRACK UNPLAYABLE: ", audioError);
            // openTrack() can fail with a context already allocated; resetting the track first
            // would lose the pointer.
            avcodec_free_context(&m_audio.context);
            m_audio = Track{};
        }
    }
    // The demuxer then drops packets of the other streams itself, instead of handing them to
    // readPacket() to be thrown away.
    for (unsigned i = 0; i < m_format->nb_streams; ++i)
        if (int(i) != m_video.index && int(i) != m_audio.index)
            m_format->streams[i]->discard = AVDISCARD_ALL;

    AVStream* vs = m_format->streams[video];
    const AVRational rate = av_guess_frame_rate(m_format, vs, nullptr);
    m_metadata.width = vp->width;
    m_metadata.height = vp->height;
    m_metadata.frameRate = rate.num > 0 && rate.den > 0 ? av_q2d(rate) : 0;
    m_metadata.hasAudio = m_audio.context != nullptr;
    // Only a length the file states counts: not one guessed from the bit rate.
    if (m_format->duration != AV_NOPTS_VALUE && m_format->duration > 0 &&
        m_format->duration_estimation_method == AVFMT_DURATION_FROM_STREAM)
        m_metadata.duration = double(m_format->duration) / AV_TIME_BASE;
    // Files may begin at a time other than zero. Subtracting this puts the start at 0: with an
    // offset of 0.5, a stamp of 2.5 s becomes 2.0.
    m_start_offset = m_format->start_time != AV_NOPTS_VALUE ? double(m_format->start_time) / AV_TIME_BASE : 0;
    // An unknown rate counts as 30 pictures a second here, while the metadata keeps 0; a rate of
    // 25 gives 0.04.
    m_frame_seconds = m_metadata.frameRate > 0 ? 1.0 / m_metadata.frameRate : 1.0 / 30;
    return OpenResult::Opened;
}

bool VideoDecoder::openTrack(Track& track, int index, std::string& error) {
    AVStream* stream = m_format->streams[index];
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec) {
        error = std::string("no decoder for ") + avcodec_get_name(stream->codecpar->codec_id);
        return false;
    }
    track.index = index;
    track.context = avcodec_alloc_context3(codec);
    if (!track.context) {
        error = "out of memory";
        return false;
    }
    int r = avcodec_parameters_to_context(track.context, stream->codecpar);
    if (r >= 0) {
        // The decoder has to know the unit of the packets' timestamps to shift them, as when it
        // trims encoder padding from sound.
        track.context->pkt_timebase = stream->time_base;
        if (stream->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            track.context->thread_count = 0; // one per core
            // With frame threads the codec takes in several packets before its first picture and
            // holds pictures back until it is flushed.
            track.context->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
        }
        r = avcodec_open2(track.context, codec, nullptr);
    }
    if (r < 0) {
        error = std::string(codec->name) + ": " + averror(r);
        return false;
    }
    return true;
}

// Each packet gives its size back as it leaves; otherwise m_queued_bytes would creep up until
// readPacket() refused to read at all.
void VideoDecoder::clearPackets(Track& track) {
    for (AVPacket*& p : track.packets) {
        m_queued_bytes -= p->size;
        av_packet_free(&p);
    }
    track.packets.clear();
}

void VideoDecoder::seek(double t) {
    if (!m_format)
        return;
    // NaN and both infinities count as 0, as do negative times.
    t = std::isfinite(t) ? std::max(0.0, t) : 0.0;
    // Back onto the file's own clock, in microseconds: t = 2 with an offset of 0.5 gives 2500000.
    const int64_t ts = std::llround((t + m_start_offset) * AV_TIME_BASE);
    // With ts as both target and upper bound, the seek lands at or before the wanted time. The
    // pictures between there and t still have to be decoded, and takeDecodedVideo() drops them.
    int r = avformat_seek_file(m_format, -1, INT64_MIN, ts, ts, 0);
    if (r < 0)
        r = av_seek_frame(m_format, -1, ts, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
        // Read on from the start: the pictures before t are still skipped.
        trace("VIDEO SEEK FAILED: ", averror(r));
        av_seek_frame(m_format, -1, m_format->start_time != AV_NOPTS_VALUE ? m_format->start_time : 0,
                      AVSEEK_FLAG_BACKWARD);
    }
    // Old packets or codec state would mix sound and pictures of two positions. The flush also
    // lets a codec that had reached its end accept packets again.
    for (Track* track : {&m_video, &m_audio}) {
        clearPackets(*track);
        if (track->context)
            avcodec_flush_buffers(track->context);
        track->flushed = false;
        track->ended = false;
        track->errors = 0;
    }
    av_frame_free(&m_candidate);
    for (AVFrame*& f : m_video_ready)
        av_frame_free(&f);
    m_video_ready.clear();
    m_video_started = false;
    // Negative means that no picture of this run has been given a time yet.
    m_last_video_time = -1;
    m_audio_started = false;
    m_audio_pending.clear();
    swr_free(&m_swr); // its delay line holds sound from before the seek
    m_swr_format = -1;
    m_input_ended = false;
    // The horizon is the latest time read from the input; it starts at t and only grows until the
    // next seek.
    m_horizon = t;
    m_run_start = t;
}

// Moves one packet from the file to its track's queue. False means the input has ended or the
// queues are full, which m_input_ended tells apart; true may also mean that a packet of neither
// track was dropped.
bool VideoDecoder::readPacket() {
    if (m_input_ended || !m_format)
        return false;
    if (m_queued_bytes > MAX_QUEUED_BYTES ||
        m_video.packets.size() + m_audio.packets.size() >= MAX_QUEUED_PACKETS)
        return false;
    for (int attempt = 0;; ++attempt) {
        const int r = av_read_frame(m_format, m_packet);
        // 200 damaged reads in a row are skipped within one call; the next one falls through and
        // ends the input.
        if (r == AVERROR_INVALIDDATA && attempt < MAX_ERRORS_IN_A_ROW) {
            ++m_bad_packets;
            continue; // a damaged stretch: read on
        }
        if (r < 0) {
            // The end of the file, or of what can be read of it.
            m_input_ended = true;
            return false;
        }
        break;
    }
    Track* track = m_packet->stream_index == m_video.index   ? &m_video
                   : m_packet->stream_index == m_audio.index ? &m_audio
                                                             : nullptr;
    if (!track) {
        av_packet_unref(m_packet);
        return true;
    }
    // The decode time is used when there is no presentation time. Packets come in decode order, so
    // presentation times can step back, and the maximum below keeps the horizon from following
    // them.
    const int64_t ts = m_packet->pts != AV_NOPTS_VALUE ? m_packet->pts : m_packet->dts;
    if (ts != AV_NOPTS_VALUE)
        m_horizon =
            std::max(m_horizon, ts * av_q2d(m_format->streams[track->index]->time_base) - m_start_offset);
    AVPacket* p = av_packet_alloc();
    // Hands the data over without copying and leaves m_packet blank for the next read.
    av_packet_move_ref(p, m_packet);
    m_queued_bytes += p->size;
    track->packets.push_back(p);
    return true;
}

// Needs a non-empty queue, and a codec that has just answered EAGAIN: it must then accept input,
// so a refusal points to a bad packet, not to one worth sending again.
void VideoDecoder::sendNext(Track& track) {
    AVPacket* p = track.packets.front();
    track.packets.pop_front();
    m_queued_bytes -= p->size;
    if (avcodec_send_packet(track.context, p) < 0)
        ++m_bad_packets; // skipped; the decoder picks up again at a later one
    av_packet_free(&p);
}

// Asks the codec for a frame first and feeds it only when it has none. Each call does one thing,
// such as passing on a frame, counting an error, sending a packet or starting the flush, so the
// caller can alternate between the tracks.
VideoDecoder::Step VideoDecoder::stepTrack(Track& track, const std::function<void(AVFrame*)>& take) {
    if (!track.context || track.ended)
        return Step::Ended;
    const int r = avcodec_receive_frame(track.context, m_frame);
    if (r == 0) {
        track.errors = 0;
        // take may move the contents out; the unref then finds a blank frame, and otherwise
        // releases what is left.
        take(m_frame);
        av_frame_unref(m_frame);
        return Step::Progress;
    }
    if (r == AVERROR_EOF) {
        track.ended = true;
        return Step::Progress;
    }
    if (r != AVERROR(EAGAIN)) {
        ++m_bad_packets;
        if (++track.errors >= MAX_ERRORS_IN_A_ROW)
            track.ended = true;
        return Step::Progress;
    }
    if (!track.packets.empty()) {
        sendNext(track);
        return Step::Progress;
    }
    if (m_input_ended) {
        // A null packet starts the flush, in which the codec gives out the frames it still holds
        // until it answers AVERROR_EOF. If it asks for input after that, the track is ended as
        // well.
        if (track.flushed) {
            track.ended = true; // nothing more will come
        } else {
            avcodec_send_packet(track.context, nullptr);
            track.flushed = true;
        }
        return Step::Progress;
    }
    return Step::NeedInput;
}

// A stamp of 45000 in units of 1/90000 s is 0.5 s, less the start offset. NAN tells the caller to
// settle on a time itself.
double VideoDecoder::frameTime(const Track& track, const AVFrame* frame) const {
    const int64_t ts =
        frame->best_effort_timestamp != AV_NOPTS_VALUE ? frame->best_effort_timestamp : frame->pts;
    if (ts == AV_NOPTS_VALUE)
        return NAN;
    return ts * av_q2d(m_format->streams[track.index]->time_base) - m_start_offset;
}

VideoDecoder::Step VideoDecoder::stepVideo() {
    // A step can add two pictures, but only when the candidate is released into a still empty
    // queue, so the limit holds.
    if (m_video_ready.size() >= MAX_READY_PICTURES)
        return Step::Full;
    if (m_video.ended)
        return videoEnded() ? Step::Ended : Step::Full;
    const Step step = stepTrack(m_video, [this](AVFrame* f) { takeDecodedVideo(f); });
    if (m_video.ended && m_candidate) {
        // The run started at or after the last picture: that one is shown.
        m_video_ready.push_back(m_candidate);
        m_candidate = nullptr;
    }
    return step;
}

// Decides which picture a run begins with. Those up to the run's start replace one another as the
// candidate, and the first later one releases the last of them. For a run from 1.00 with pictures
// at 0.96, 1.00 and 1.04, and EARLY_SECONDS below 0.04, 0.96 is dropped and 1.00 comes first.
void VideoDecoder::takeDecodedVideo(AVFrame* decoded) {
    double t = frameTime(m_video, decoded);
    // A picture without a time takes the run's start, or follows the one before it by one
    // picture's length.
    if (!std::isfinite(t))
        t = m_last_video_time < 0 ? m_run_start : m_last_video_time + m_frame_seconds;
    // A timestamp that goes back (a damaged file) keeps its place after the one before.
    t = std::max(t, m_last_video_time);
    m_last_video_time = t;
    AVFrame* f = av_frame_alloc();
    av_frame_move_ref(f, decoded);
    // The picture's time travels in its own field, in microseconds.
    f->pts = std::llround(t * 1e6);
    if (!m_video_started && t <= m_run_start + EARLY_SECONDS) {
        av_frame_free(&m_candidate);
        m_candidate = f;
        return;
    }
    m_video_started = true;
    if (m_candidate) {
        m_video_ready.push_back(m_candidate);
        m_candidate = nullptr;
    }
    m_video_ready.push_back(f);
}

// Leaves out as it is when no picture is ready. A picture that can't be scaled still leaves the
// queue, with its time and id set.
void VideoDecoder::takeVideo(VideoFrame& out) {
    if (m_video_ready.empty())
        return;
    AVFrame* f = m_video_ready.front();
    m_video_ready.pop_front();
    const int w = m_output_width, h = m_output_height;
    out.width = w;
    out.height = h;
    // Four bytes a pixel and no padding between rows: a width of 1280 gives 5120.
    out.stride = w * 4;
    out.pixels.resize(size_t(out.stride) * h);
    out.time = double(f->pts) / 1e6;
    out.duration = m_frame_seconds;
    out.id = g_next_frame_id.fetch_add(1);
    if (prepareScaler(f)) {
        // Without a buffer reference the scaler would allocate a picture of its own. The wrapper's
        // free callback does nothing, so the memory stays with out and av_frame_free() drops only
        // the wrapper.
        AVFrame* dst = av_frame_alloc();
        dst->format = AV_PIX_FMT_BGRA;
        dst->width = w;
        dst->height = h;
        dst->data[0] = out.pixels.data();
        dst->linesize[0] = out.stride;
        // The scaler writes straight into the frame's pixels.
        dst->buf[0] = av_buffer_create(
            out.pixels.data(), out.pixels.size(), [](void*, uint8_t*) {}, nullptr, 0);
        if (!dst->buf[0] || sws_scale_frame(m_sws, dst, f) < 0)
            ++m_bad_packets;
        av_frame_free(&dst);
    }
    av_frame_free(&f);
}

bool VideoDecoder::prepareScaler(const AVFrame* f) {
    const ScalerKey key{f->width, f->height, f->format, int(f->colorspace), int(f->color_range)};
    // Size, pixel format and colour tags can change within a stream, and each change needs a new
    // context. After a failed setup m_sws is null, so the next picture tries again.
    if (m_sws && key == m_sws_key)
        return true;
    sws_freeContext(m_sws);
    m_sws = sws_alloc_context();
    if (!m_sws)
        return false;
    // Half the cores, from 1 to 4: 16 cores give 4, and an unknown count of 0 gives 1. The options
    // are set one by one because sws_getContext() takes no thread count.
    const int threads = std::clamp(int(std::thread::hardware_concurrency()) / 2, 1, 4);
    av_opt_set_int(m_sws, "srcw", f->width, 0);
    av_opt_set_int(m_sws, "srch", f->height, 0);
    av_opt_set_int(m_sws, "src_format", f->format, 0);
    av_opt_set_int(m_sws, "dstw", m_output_width, 0);
    av_opt_set_int(m_sws, "dsth", m_output_height, 0);
    av_opt_set_int(m_sws, "dst_format", AV_PIX_FMT_BGRA, 0);
    av_opt_set_int(m_sws, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(m_sws, "threads", threads, 0);
    if (sws_init_context(m_sws, nullptr, nullptr) < 0) {
        sws_freeContext(m_sws);
        m_sws = nullptr;
        return false;
    }
    // The colours as the file says they were made (BT.709 for HD, limited range unless marked).
    const int matrix = f->colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709
                       : f->colorspace == AVCOL_SPC_BT2020_NCL || f->colorspace == AVCOL_SPC_BT2020_CL
                           ? SWS_CS_BT2020
                           : SWS_CS_DEFAULT;
    // Range 1 is full and 0 is limited, and the output is full. Brightness 0 with contrast and
    // saturation of 1 << 16, which is 1.0 in fixed point, leaves the picture's tones alone.
    sws_setColorspaceDetails(m_sws, sws_getCoefficients(matrix), f->color_range == AVCOL_RANGE_JPEG ? 1 : 0,
                             sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
    m_sws_key = key;
    return true;
}

VideoDecoder::Step VideoDecoder::stepAudio() {
    if (!m_audio.context)
        return Step::Ended;
    // Decoding waits until the pending sound is taken, which keeps it to about one decoded frame
    // plus any leading silence.
    if (!m_audio_pending.empty())
        return Step::Full;
    if (m_audio.ended)
        return Step::Ended;
    const Step step = stepTrack(m_audio, [this](AVFrame* f) { takeDecodedAudio(f); });
    // An ended track returns earlier, so this drain runs only on the step that ends it.
    if (m_audio.ended && m_swr && m_audio_started)
        resample(nullptr, 0); // the resampler's last few samples
    return step;
}

bool VideoDecoder::setUpResampler(const AVFrame* frame) {
    AVChannelLayout in_layout{};
    // Some streams state only a channel count, or none; the default layout for that count is used,
    // with mono as the least.
    if (frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC || frame->ch_layout.nb_channels <= 0)
        av_channel_layout_default(&in_layout, std::max(1, frame->ch_layout.nb_channels));
    else
        av_channel_layout_copy(&in_layout, &frame->ch_layout);
    // Folds channel count and speaker mask into one number to compare with the last frame's; plain
    // stereo gives 2 << 48 xor 3.
    const uint64_t layout_hash = (uint64_t(in_layout.nb_channels) << 48) ^ in_layout.u.mask;
    if (m_swr && m_swr_format == frame->format && m_swr_rate == frame->sample_rate &&
        m_swr_layout_hash == layout_hash) {
        av_channel_layout_uninit(&in_layout);
        return true;
    }
    swr_free(&m_swr);
    AVChannelLayout out_layout = AV_CHANNEL_LAYOUT_STEREO;
    int r = swr_alloc_set_opts2(&m_swr, &out_layout, AV_SAMPLE_FMT_S16, OUTPUT_RATE, &in_layout,
                                AVSampleFormat(frame->format), frame->sample_rate, 0, nullptr);
    av_channel_layout_uninit(&in_layout);
    if (r >= 0)
        r = swr_init(m_swr);
    if (r < 0) {
        swr_free(&m_swr);
        m_swr_format = -1;
        ++m_bad_packets;
        return false;
    }
    m_swr_format = frame->format;
    m_swr_rate = frame->sample_rate;
    m_swr_layout_hash = layout_hash;
    return true;
}

void VideoDecoder::takeDecodedAudio(AVFrame* f) {
    if (f->nb_samples <= 0 || f->sample_rate <= 0 || !setUpResampler(f))
        return;
    const int rate = f->sample_rate;
    double t = frameTime(m_audio, f);
    int skip = 0;
    if (!m_audio_started) {
        if (!std::isfinite(t))
            t = m_run_start;
        if (t + double(f->nb_samples) / rate <= m_run_start)
            return; // wholly before the run's start
        if (t < m_run_start) {
            // At 48000 Hz with a run from 1.0, a frame of 1024 samples at 0.99 loses its first 480
            // and keeps 544.
            skip = std::clamp(int(std::lround((m_run_start - t) * rate)), 0, f->nb_samples);
        } else if (t > m_run_start) {
            // Holds the sound in step with the pictures: a track that begins 0.5 s into the run
            // gets 22050 * 2 = 44100 zeros first.
            const double gap = std::min(t - m_run_start, MAX_LEADING_SILENCE);
            m_audio_pending.assign(size_t(std::lround(gap * OUTPUT_RATE)) * 2, 0);
        }
        // From here on frames are joined end to end, and their timestamps no longer matter.
        m_audio_started = true;
    }
    const int count = f->nb_samples - skip;
    if (count <= 0)
        return;
    const int bytes = av_get_bytes_per_sample(AVSampleFormat(f->format));
    const bool planar = av_sample_fmt_is_planar(AVSampleFormat(f->format));
    const int channels = f->ch_layout.nb_channels;
    std::vector<const uint8_t*> in(planar ? size_t(channels) : 1);
    // Planar sound has an array per channel, so the skip counts samples of one channel.
    // Interleaved sound has a single array, so it counts whole sets: 480 stereo 16-bit samples are
    // 1920 bytes.
    for (size_t c = 0; c < in.size(); ++c)
        in[c] = f->extended_data[c] + size_t(skip) * bytes * (planar ? 1 : channels);
    resample(in.data(), count);
}

void VideoDecoder::resample(const uint8_t** in, int count) {
    // An upper bound that includes samples still held in the resampler. The buffer grows by that
    // much and is cut back to what came out, with a failed conversion counting as none.
    const int room = swr_get_out_samples(m_swr, count);
    if (room <= 0)
        return;
    const size_t base = m_audio_pending.size();
    m_audio_pending.resize(base + size_t(room) * 2);
    uint8_t* dst = reinterpret_cast<uint8_t*>(m_audio_pending.data() + base);
    const int got = swr_convert(m_swr, &dst, room, in, count);
    m_audio_pending.resize(base + size_t(std::max(got, 0)) * 2);
}

} // namespace velunta
