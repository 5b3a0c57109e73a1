#pragma once
#include <functional>
#include <memory>
#include <string>

#include "platform/core/EventLoop.h"
#include "platform/display/Container.h"
#include "platform/tween/Tween.h"
#include "platform/video/VideoNotice.h"

namespace velunta {
class ModuleContext;
class VideoDisplay;
class VideoPlayer;
struct VideoMetadata;
} // namespace velunta

namespace velunta::contoh {

// The lesson's page 2: the sample video over the whole stage under a controller bar drawn in code
// (play/pause, time, seek strip, mute, skip). The end of the video or the skip button fades the
// page out; then the page cleans itself up and `onEnd` moves the lesson to page 3.
//
// The page's fields are those of one visit: each visit builds a new page.
class VideoPage {
public:
    static constexpr const char* VIDEO_FILE = "video/pedaq_api.mp4";
    // The bar, in stage coordinates, and its parts relative to it.
    static constexpr float BAR_Y = 640;
    static constexpr float STRIP_X = 265;
    static constexpr float STRIP_W = 680;

    // `layerParent` is the module's display: the video layer goes on top of it.
    VideoPage(ModuleContext& context, Container& layerParent, std::function<void()> onEnd);
    ~VideoPage();
    VideoPage(const VideoPage&) = delete;
    VideoPage& operator=(const VideoPage&) = delete;

    // The page start of timeline frame 2.
    void start();

    // The controls and the end, as the bar's handlers call them.
    void klikPlayPause();
    void klikMute();
    void mulaiSeekVideo(float stageX);
    void gerakSeekVideo(float stageX);
    void selesaiSeekVideo();
    void klikLewatiVideo();

    bool isEnded() const { return m_video_selesai; }
    bool isPaused() const { return m_video_paused; }
    bool isMuted() const { return m_video_muted; }
    bool isSeeking() const { return m_sedang_seek; }
    double duration() const { return m_video_duration; }
    double volume() const { return m_video_volume; }
    Container* layer() const { return m_video_layer.get(); }
    VideoDisplay* display() const { return m_display.get(); }
    Container* bar() const { return m_controller.get(); }
    VideoPlayer* stream() const { return m_stream.get(); }

private:
    void statusNC();
    void mulaiVideoLocal();
    void onMetadata(const VideoMetadata& metadata);
    void statusVideo(VideoNotice notice);
    void buildController();
    void updateControllerVideo();
    void prosesSeekVideo(float stageX);
    void showFraction(double fraction);
    void selesaiVideo();
    void masukFrame3();
    void bersihkanVideo();

    ModuleContext& m_context;
    Container& m_layer_parent;
    std::function<void()> m_on_end;

    // The stream is its own local connection: one player stands for both.
    std::shared_ptr<VideoPlayer> m_stream;
    std::shared_ptr<VideoDisplay> m_display;
    ContainerPtr m_video_layer;
    std::string m_video_url;
    bool m_video_selesai { false };
    bool m_video_paused { false };
    // The picture has been faded in: only the first start of playback does it.
    bool m_video_shown { false };
    double m_video_duration { 0 };
    double m_video_volume { 1 };
    double m_video_volume_sebelum_mute { 1 };
    bool m_video_muted { false };
    bool m_sedang_seek { false };

    ContainerPtr m_controller;
    ContainerPtr m_btn_play_pause;
    DisplayObjectPtr m_txt_waktu;
    DisplayObjectPtr m_progress_isi;
    DisplayObjectPtr m_progress_knob;
    DisplayObjectPtr m_progress_hit;
    ContainerPtr m_btn_mute;
    ContainerPtr m_btn_lewati;

    EventLoop::Id m_update_id { 0 };
    ListenerId m_seek_move { 0 };
    ListenerId m_seek_release { 0 };
    TweenPtr m_fade_in;
    TweenPtr m_fade_out;
};

} // namespace velunta::contoh
