#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/FileOpener.h"
#include "platform/sound/StreamChannel.h"
#include "platform/video/VideoFrame.h"
#include "platform/video/VideoMetadata.h"

namespace velunta {

class EventLoop;
class VideoDecoder;

// What a player and its worker share. Every field is guarded by `mutex` unless it says otherwise.
struct VideoShared {
    enum class Opened { Pending, Yes, NotFound, CannotOpen };

    explicit VideoShared(EventLoop& loop) : loop(loop) {}

    EventLoop& loop;
    std::mutex mutex;
    std::condition_variable wake;
    std::atomic<bool> quit{false}; // read without the lock too (it interrupts file reads)

    // Player → worker.
    bool kicked{false};     // something changed: look for work again
    bool seekWanted{false}; // a seek to seekTarget is asked for (only the latest counts)
    double seekTarget{0};
    uint64_t seekGeneration{0}; // the sound channel's generation for the run it starts
    uint64_t serial{0};         // the run asked for: each seek starts a new one
    double bufferTime{0.1};

    // Worker → player, about run `serial` only (set once per file).
    Opened opened{Opened::Pending};
    std::string openError;
    VideoMetadata metadata;
    std::deque<std::shared_ptr<VideoFrame>> frames;
    bool videoEnded{false}; // the last picture of the run is in `frames` (or was taken)
    bool buffered{false};   // the run has its buffer time read ahead and its first picture
    int seeksDone{0};       // seeks the worker has carried out (a burst coalesces to fewer)

    // While set, the worker has work and holds one beginAsync() of the loop, so a headless frame
    // waits for it. Set by whoever gives it work, cleared by the worker when it runs out.
    bool busy{false};
};

// The player's worker thread: opens the file, then reads, decodes and converts as far ahead as
// the bounded queues allow, carrying out the player's seeks, and sleeps when there is no room.
class VideoWorker {
  public:
    // Pictures decoded ahead of the one shown.
    static constexpr size_t PICTURE_QUEUE = 6;
    // Room the sound channel must have before another packet's sound is decoded.
    static constexpr int64_t SOUND_STEP_ROOM = 2048;

    // `open` opens the file, on the worker thread.
    VideoWorker(std::shared_ptr<VideoShared> shared, FileOpener open, StreamChannelPtr sound, int outputWidth,
                int outputHeight);
    ~VideoWorker();
    VideoWorker(const VideoWorker&) = delete;
    VideoWorker& operator=(const VideoWorker&) = delete;

    // Asks the thread to end and waits for it.
    void stop();

  private:
    void run();
    bool openFile(VideoDecoder& decoder);
    bool step(VideoDecoder& decoder, size_t queued);
    bool writeSound(VideoDecoder& decoder);
    std::shared_ptr<VideoFrame> freeFrame();
    void publish(const std::function<void()>& change);

    std::shared_ptr<VideoShared> m_shared;
    FileOpener m_open;
    const StreamChannelPtr m_sound;
    const int m_output_width;
    const int m_output_height;

    // Worker thread only.
    uint64_t m_serial{0};
    uint64_t m_generation{0};
    double m_buffer_time{0.1};
    double m_last_picture{0};
    int64_t m_pictures{0};
    int64_t m_sound_written{0};
    size_t m_sound_offset{0};
    bool m_sound_finished{false};
    bool m_end_reported{false};
    bool m_buffer_reported{false};
    std::vector<std::shared_ptr<VideoFrame>> m_pool;

    std::thread m_thread;
};

} // namespace velunta
