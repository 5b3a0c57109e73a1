#include "modules/contoh_teks_lho/VideoPage.h"

#include <algorithm>
#include <cmath>

#include "common/module/ModuleContext.h"
#include "common/widgets/Widgets.h"
#include "modules/contoh_teks_lho/VideoTime.h"
#include "platform/core/Log.h"
#include "platform/display/Shape.h"
#include "platform/module/ModuleScope.h"
#include "platform/text/TextField.h"
#include "platform/tween/TweenEngine.h"
#include "platform/video/VideoDisplay.h"
#include "platform/video/VideoPlayer.h"

namespace velunta::contoh {

namespace {

constexpr const char* LABEL_PLAY = "\u2161";  // Roman numeral two: the pause sign while playing
constexpr const char* LABEL_PAUSED = "\u25B6"; // black right-pointing triangle
constexpr const char* LABEL_VOL = "VOL";
constexpr const char* LABEL_MUTE = "MUTE";
constexpr float KNOB_Y = 40;

// A controller button: a translucent rounded rectangle with its label centred, one click target.
ContainerPtr buatTombolController(Widgets& widgets, const std::string& name, float width, float height,
                                  const std::string& label) {
    PanelStyle face;
    face.width = width;
    face.height = height;
    face.cornerRadius = 6;
    face.fillColour = 0xFFFFFF;
    face.fillAlpha = 0.16f;
    return widgets.createLabelledButton(name, face, label, 15, 26);
}

// The text of a text field (the button's label, the time text); nothing when there is none.
void setFieldText(DisplayObject* field, const std::string& text) {
    if (auto* t = dynamic_cast<TextField*>(field))
        t->setText(text);
}

void ubahLabelTombol(Container* button, const std::string& label) {
    if (!button)
        return;
    for (auto& child : button->children())
        if (dynamic_cast<TextField*>(child.get())) {
            setFieldText(child.get(), label);
            return;
        }
}

DisplayObjectPtr progressBar(uint32_t colour) {
    auto bar = std::make_shared<Shape>();
    bar->beginFill(colour, 1);
    bar->drawRoundRect(0, 0, VideoPage::STRIP_W, 8, 8, 8);
    bar->endFill();
    bar->setX(VideoPage::STRIP_X);
    bar->setY(36);
    bar->setMouseEnabled(false);
    return bar;
}

} // namespace

VideoPage::VideoPage(ModuleContext& context, Container& layerParent, std::function<void()> onEnd)
    : m_context(context), m_layer_parent(layerParent), m_on_end(std::move(onEnd)) {}

VideoPage::~VideoPage() = default;

void VideoPage::start() {
    m_video_layer = std::make_shared<Container>();
    m_video_layer->setName("videoLayer");
    m_video_layer->addChild(m_context.widgets().makeRect(1280, 720, 0x000000, 1));
    m_display = std::make_shared<VideoDisplay>(1280, 720);
    m_display->setName("videoPlayer");
    m_display->setSmoothing(true);
    m_display->setAlpha(0);
    m_display->setMouseEnabled(false);
    m_video_layer->addChild(m_display);
    m_layer_parent.addChild(m_video_layer);

    const ContentFacts file = m_context.fileFacts(VIDEO_FILE);
    m_video_url = file.url;
    trace("VIDEO PATH   : ", file.url);
    trace("VIDEO EXISTS : ", file.exists ? "true" : "false");
    if (!file.exists) {
        // No bar and no way on: the shell's "Kembali" leads back to the menu.
        trace("VIDEO TIDAK ADA: ", file.nativePath);
        return;
    }
    trace("VIDEO SIZE   : ", std::to_string(file.size));
    VideoPorts ports = m_context.video();
    m_stream = m_context.scope().adopt(VideoPlayer::create(ports.loop, ports.mixer, ports.roster));
    m_stream->onNotice([this](VideoNotice notice) {
        if (notice == VideoNotice::Connected)
            statusNC();
        else
            statusVideo(notice);
    });
    m_stream->connect();
}

void VideoPage::statusNC() {
    if (m_stream && m_stream->state() == VideoPlayer::State::Idle)
        mulaiVideoLocal();
}

void VideoPage::mulaiVideoLocal() {
    m_stream->setBufferTime(1);
    m_stream->onMetadata([this](const VideoMetadata& metadata) { onMetadata(metadata); });
    m_stream->setVolume(m_video_volume);
    m_stream->setDisplay(m_display);
    buildController();
    m_stream->play(m_video_url, m_context.fileOpener(VIDEO_FILE));
    m_update_id = m_context.scope().addFrameHandler([this] { updateControllerVideo(); });
}

void VideoPage::onMetadata(const VideoMetadata& metadata) {
    if (metadata.duration <= 0)
        return;
    m_video_duration = metadata.duration;
    trace("VIDEO DURATION: ", std::to_string(m_video_duration));
}

void VideoPage::statusVideo(VideoNotice notice) {
    trace("VIDEO: ", videoNoticeCode(notice));
    switch (notice) {
    case VideoNotice::Started:
        // Only the first start fades the picture in: a resume or a seek never drops it to black.
        if (!m_video_shown) {
            m_video_shown = true;
            m_fade_in = m_context.tweens().start(m_display, Tween::Property::Alpha, 0, 1, 1.0, Ease::StrongOut);
        }
        break;
    case VideoNotice::Stopped:
        if (!m_video_selesai)
            selesaiVideo();
        break;
    case VideoNotice::NotFound:
    case VideoNotice::CannotOpen:
        trace("VIDEO LOCAL TIDAK DAPAT DIBUKA");
        break;
    case VideoNotice::Connected:
        break;
    }
}

void VideoPage::buildController() {
    Widgets& widgets = m_context.widgets();
    m_controller = std::make_shared<Container>();
    m_controller->setName("controllerVideo");
    m_controller->setY(BAR_Y);
    m_controller->addChild(widgets.makeRect(1280, 80, 0x000000, 0.78f));

    m_btn_play_pause = buatTombolController(widgets, "btnPlayPause", 70, 40, LABEL_PLAY);
    m_btn_play_pause->setX(25);
    m_btn_play_pause->setY(20);
    m_btn_play_pause->addEventListener(events::CLICK, [this](Event&) { klikPlayPause(); });
    m_controller->addChild(m_btn_play_pause);

    TextSpec time;
    time.text = formatWaktuVideo(0) + " / " + formatWaktuVideo(0);
    time.style.size = 18;
    time.style.bold = true;
    time.style.colour = 0xFFFFFF;
    time.style.centred = false;
    time.width = 145;
    time.height = 30;
    m_txt_waktu = widgets.makeText(time)->object();
    m_txt_waktu->setName("txtWaktu");
    m_txt_waktu->setX(110);
    m_txt_waktu->setY(27);
    m_controller->addChild(m_txt_waktu);

    m_controller->addChild(progressBar(0x666666));
    m_progress_isi = progressBar(0xFFFFFF);
    m_progress_isi->setName("progressIsi");
    m_progress_isi->setScaleX(0);
    m_controller->addChild(m_progress_isi);
    auto knob = std::make_shared<Shape>();
    knob->beginFill(0xFFFFFF, 1);
    knob->drawCircle(0, 0, 8);
    knob->endFill();
    knob->setMouseEnabled(false);
    knob->setName("progressKnob");
    knob->setX(STRIP_X);
    knob->setY(KNOB_Y);
    m_progress_knob = knob;
    m_controller->addChild(m_progress_knob);
    // Over the track, the fill and the knob: a press on the knob is a press on the strip.
    m_progress_hit = widgets.makeRect(STRIP_W, 40, 0xFFFFFF, 0);
    m_progress_hit->setName("progressHit");
    m_progress_hit->setX(STRIP_X);
    m_progress_hit->setY(20);
    m_progress_hit->setButtonMode(true);
    m_progress_hit->setUseHandCursor(true);
    m_progress_hit->addEventListener(events::MOUSE_DOWN, [this](Event& e) { mulaiSeekVideo(e.stageX); });
    m_controller->addChild(m_progress_hit);

    m_btn_mute = buatTombolController(widgets, "btnMute", 70, 40, LABEL_VOL);
    m_btn_mute->setX(970);
    m_btn_mute->setY(20);
    m_btn_mute->addEventListener(events::CLICK, [this](Event&) { klikMute(); });
    m_controller->addChild(m_btn_mute);

    m_btn_lewati = buatTombolController(widgets, "btnLewati", 150, 40, "Lewati Video");
    m_btn_lewati->setX(1065);
    m_btn_lewati->setY(20);
    m_btn_lewati->addEventListener(events::CLICK, [this](Event&) { klikLewatiVideo(); });
    m_controller->addChild(m_btn_lewati);

    m_video_layer->addChild(m_controller);
}

void VideoPage::showFraction(double fraction) {
    fraction = std::clamp(fraction, 0.0, 1.0);
    m_progress_isi->setScaleX(static_cast<float>(fraction));
    m_progress_knob->setX(static_cast<float>(STRIP_X + STRIP_W * fraction));
}

void VideoPage::updateControllerVideo() {
    if (!m_stream || m_video_selesai)
        return;
    const double t = m_stream->time();
    if (m_video_duration > 0 && !m_sedang_seek)
        showFraction(t / m_video_duration);
    setFieldText(m_txt_waktu.get(), formatWaktuVideo(t) + " / " + formatWaktuVideo(m_video_duration));
}

void VideoPage::klikPlayPause() {
    if (!m_stream || m_video_selesai)
        return;
    if (m_video_paused) {
        m_stream->resume();
        m_video_paused = false;
        ubahLabelTombol(m_btn_play_pause.get(), LABEL_PLAY);
    } else {
        m_stream->pause();
        m_video_paused = true;
        ubahLabelTombol(m_btn_play_pause.get(), LABEL_PAUSED);
    }
}

void VideoPage::klikMute() {
    if (!m_stream)
        return;
    if (!m_video_muted) {
        m_video_volume_sebelum_mute = m_video_volume;
        m_video_volume = 0;
        m_video_muted = true;
        ubahLabelTombol(m_btn_mute.get(), LABEL_MUTE);
    } else {
        m_video_volume = m_video_volume_sebelum_mute > 0 ? m_video_volume_sebelum_mute : 1;
        m_video_muted = false;
        ubahLabelTombol(m_btn_mute.get(), LABEL_VOL);
    }
    m_stream->setVolume(m_video_volume);
}

void VideoPage::mulaiSeekVideo(float stageX) {
    if (!m_stream || m_video_duration <= 0)
        return;
    if (!m_sedang_seek) {
        m_sedang_seek = true;
        // The whole stage: the pointer may leave the strip and the bar while it drags.
        ModuleScope& scope = m_context.scope();
        m_seek_move = scope.addStageListener(events::MOUSE_MOVE, [this](Event& e) { gerakSeekVideo(e.stageX); });
        m_seek_release = scope.addStageListener(events::MOUSE_UP, [this](Event&) { selesaiSeekVideo(); });
    }
    prosesSeekVideo(stageX);
}

void VideoPage::prosesSeekVideo(float stageX) {
    if (!m_progress_hit || !m_stream || m_video_duration <= 0)
        return;
    const float left = m_progress_hit->localToGlobal({ 0, 0 }).x;
    const double fraction = std::clamp(static_cast<double>(stageX - left), 0.0, static_cast<double>(STRIP_W)) / STRIP_W;
    m_stream->seek(m_video_duration * fraction);
    showFraction(fraction);
}

void VideoPage::gerakSeekVideo(float stageX) {
    // The fill and the knob follow the pointer in this turn's drawing.
    if (m_sedang_seek)
        prosesSeekVideo(stageX);
}

void VideoPage::selesaiSeekVideo() {
    m_sedang_seek = false;
    m_context.scope().removeStageListener(m_seek_move);
    m_context.scope().removeStageListener(m_seek_release);
    m_seek_move = m_seek_release = 0;
}

void VideoPage::klikLewatiVideo() {
    if (!m_video_selesai)
        selesaiVideo();
}

void VideoPage::selesaiVideo() {
    if (m_video_selesai)
        return;
    m_video_selesai = true;
    trace("VIDEO SELESAI");
    m_context.scope().removeFrameHandler(m_update_id);
    m_update_id = 0;
    if (m_stream)
        EventLoop::guard([&] { m_stream->pause(); }, "VIDEO PAUSE"); // a failure is ignored
    m_fade_out = m_context.tweens().start(m_video_layer, Tween::Property::Alpha, m_video_layer->alpha(), 0, 1.0,
                                          Ease::StrongIn);
    m_fade_out->setOnFinish([this] { masukFrame3(); });
}

void VideoPage::masukFrame3() {
    bersihkanVideo();
    if (auto onEnd = m_on_end)
        onEnd(); // the lesson's page 3: this page is gone after it
}

void VideoPage::bersihkanVideo() {
    ModuleScope& scope = m_context.scope();
    scope.removeFrameHandler(m_update_id);
    scope.removeStageListener(m_seek_move);
    scope.removeStageListener(m_seek_release);
    m_update_id = m_seek_move = m_seek_release = 0;
    m_sedang_seek = false;
    for (const ContainerPtr& button : { m_btn_play_pause, m_btn_mute, m_btn_lewati })
        if (button)
            button->removeAllEventListeners();
    if (m_progress_hit)
        m_progress_hit->removeAllEventListeners();
    if (m_stream) {
        m_stream->onNotice(nullptr);
        m_stream->onMetadata(nullptr);
        m_stream->setDisplay(nullptr);
        EventLoop::guard([&] { m_stream->close(); }, "VIDEO CLOSE"); // the stream and its connection
    }
    if (m_fade_in)
        m_fade_in->close();
    if (m_video_layer && m_video_layer->parent())
        m_video_layer->parent()->removeChild(m_video_layer.get());
    m_stream.reset();
    m_display.reset();
    m_video_layer.reset();
    m_controller.reset();
    m_btn_play_pause.reset();
    m_txt_waktu.reset();
    m_progress_isi.reset();
    m_progress_knob.reset();
    m_progress_hit.reset();
    m_btn_mute.reset();
    m_btn_lewati.reset();
}

} // namespace velunta::contoh
