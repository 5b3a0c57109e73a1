/*
 * Builds a page of pictures from a table, plays its narration and takes both down before the
 * timeline moves on. buildRows turns each row into a holder through pnLoadImage, then names it,
 * wires its clicks and starts its pop-in. The holders hang under m_root, and the tweens and
 * narration are tracked beside it so that pnCleanupFrame can end them as the CleanupForm asks.
 * pnNext cleans up before it changes frame, because the next page fills the same members.
 */
#include "modules/opening_closing/PanelPage.h"

#include <exception>

#include "common/module/ModuleContext.h"
#include "platform/core/Log.h"
#include "platform/display/Filter.h"
#include "platform/timeline/Clip.h"
#include "platform/tween/TweenEngine.h"

namespace velunta::panel {

namespace {

constexpr uint32_t CHOICE_GLOW_COLOUR = 0x72B878;
// pnRefChoice tells choices from other pictures by this start of the name: "ref_paham" matches,
// "btn_lanjutkan" does not.
constexpr const char* CHOICE_PREFIX = "ref_";

// The pop-in: from alpha 0 and this scale, alpha in its time with the quintic ease-out, the scales
// in theirs with the back ease-out.
constexpr float POP_SCALE = 0.82f;
constexpr double POP_ALPHA_SECONDS = 0.55;
constexpr double POP_SCALE_SECONDS = 0.65;
constexpr double POP_SHORTEST_DELAY = 0.01;

std::shared_ptr<DropShadowFilter> choiceShadow(float alpha) {
    return std::make_shared<DropShadowFilter>(4, 90, 0x000000, alpha, 8, 8, 1);
}

} // namespace

// Sets the whole filter list, which is also how an earlier glow is taken off.
void setChoiceShadow(DisplayObject& choice, float shadowAlpha) {
    choice.setFilters({choiceShadow(shadowAlpha)});
}

void setChoiceGlow(DisplayObject& choice, float glowAlpha, float glowBlur, float shadowAlpha) {
    choice.setFilters({std::make_shared<GlowFilter>(CHOICE_GLOW_COLOUR, glowAlpha, glowBlur, glowBlur, 2),
                       choiceShadow(shadowAlpha)});
}

PanelKit::PanelKit(ModuleContext& context, Container& display, CleanupForm form)
    : m_context(context), m_display(display), m_form(form) {}

// A narration still loading has a notice that captures this kit, so the load must be closed before
// the kit goes.
PanelKit::~PanelKit() {
    pnStopNarasi();
}

// Only lets go of the page, pictures and tweens: nothing is unloaded, closed or taken off its
// parent, which is pnCleanupFrame's work.
void PanelKit::reset() {
    pnStopNarasi();
    m_root.reset();
    m_loaders.clear();
    m_tweens.clear();
}

// An earlier page is not taken off the display here, so pnCleanupFrame comes first when one is
// showing.
Container& PanelKit::newPage() {
    m_root = std::make_shared<Container>();
    m_root->setName("pnRoot");
    m_display.addChild(m_root);
    return *m_root;
}

std::vector<PictureHolderPtr> PanelKit::buildRows(const PanelPageSpec& page, const Wiring& wiring) {
    std::vector<PictureHolderPtr> holders;
    for (const PanelRow& row : page.rows) {
        // Folder and file are joined with no separator, so a folder must end in a slash.
        PictureHolderPtr holder = pnLoadImage(std::string(row.folder ? row.folder : page.folder) + row.file,
                                              row.x, row.y, row.width);
        holders.push_back(holder);
        if (row.name)
            holder->setName(row.name);
        if (row.role != RowRole::Picture) {
            holder->setButtonMode(true);
            holder->setUseHandCursor(true);
        }
        if (row.role == RowRole::Choice && wiring.onChoice) {
            // A raw pointer, because a shared one held by the holder's own listener would keep the
            // holder alive for good. The handler is copied, so it outlives the caller's Wiring.
            PictureHolder* h = holder.get();
            holder->addEventListener(events::CLICK, [h, on = wiring.onChoice](Event&) { on(*h); });
        } else if (row.role == RowRole::Button && wiring.onButton) {
            holder->addEventListener(events::CLICK, [on = wiring.onButton](Event&) { on(); });
        }
        // The delay counts from here, not from the end of the load. On page 4 the background keeps
        // -1 and shows normally, while the title waits 1 second.
        if (wiring.pops && row.pop >= 0)
            pnPop(holder, row.pop);
    }
    return holders;
}

PictureHolderPtr PanelKit::pnLoadImage(const std::string& path, float x, float y, float width) {
    auto holder = std::make_shared<PictureHolder>();
    holder->setX(x);
    holder->setY(y);
    // The first picture after a reset or clean-up makes its own page, so buildRows need not call
    // newPage.
    if (!m_root)
        newPage();
    m_root->addChild(holder);
    if (m_form.unloadsPictures)
        m_loaders.push_back(holder);
    const ContentFacts facts = m_context.fileFacts(path);
    trace("LOAD IMAGE: ", facts.nativePath);
    // The empty holder is still returned, so buildRows can name and wire it without a null test.
    if (!facts.exists) {
        trace("IMAGE NOT FOUND: ", path);
        return holder;
    }
    // A picture that fails to load leaves its holder empty: nothing to report.
    holder->load(m_context, path, {PictureFit::WidthOnly, width, 0}, {});
    return holder;
}

// The old narration stops before the file is looked up, so a missing file leaves silence and an
// empty narrationFile().
void PanelKit::pnStartNarasi(const std::string& file) {
    pnStopNarasi();
    const std::string path = "audio/" + file;
    const ContentFacts facts = m_context.fileFacts(path);
    trace("PENUTUP NARASI: " + facts.url + " exists=" + (facts.exists ? "true" : "false"));
    if (!facts.exists) {
        trace("PENUTUP NARASI TIDAK DITEMUKAN: ", file);
        return;
    }
    m_narasi_file = file;
    // Closing the load drops both notices, so a narration replaced while loading never plays.
    m_narasi.load = m_context.loadSound(
        path,
        [this](std::shared_ptr<ContentSound> sound) {
            m_narasi.sound = std::move(sound);
            if (m_narasi.sound)
                m_narasi.channel = m_narasi.sound->play(0, 1, PN_NARASI_VOL);
        },
        [](const std::string& message) { trace("PENUTUP AUDIO ERROR: ", message); });
}

void PanelKit::pnStopNarasi() {
    // The members are emptied before anything is closed, so the kit holds no narration even if a
    // call below throws.
    Narration n = std::move(m_narasi);
    m_narasi = {};
    m_narasi_file.clear();
    try {
        if (n.channel) {
            // Cleared before the stop, so that stopping cannot set off an end notice.
            n.channel->setOnEnd({});
            n.channel->stop();
        }
        if (n.load)
            n.load->close();
    } catch (const std::exception&) {
        // A narration that cannot be closed is forgotten all the same.
    }
}

TweenPtr PanelKit::pnTween(const DisplayObjectPtr& target, Tween::Property property, double from, double to,
                           double seconds, Ease ease) {
    TweenPtr tween = m_context.tweens().start(target, property, from, to, seconds, ease);
    m_tweens.push_back(tween);
    return tween;
}

void PanelKit::pnPop(const DisplayObjectPtr& target, double delaySeconds) {
    if (delaySeconds <= 0)
        delaySeconds = POP_SHORTEST_DELAY;
    target->setAlpha(0);
    target->setScale(POP_SCALE);
    // Holds the picture hidden until its time; the entrance's tweens start when it finishes.
    TweenPtr wait = pnTween(target, Tween::Property::Alpha, 0, 0, delaySeconds, Ease::Linear);
    // The notice does not keep the picture alive; if it has gone when the wait ends, no entrance
    // starts.
    std::weak_ptr<DisplayObject> weak = target;
    wait->setOnFinish([this, weak] {
        DisplayObjectPtr t = weak.lock();
        if (!t)
            return;
        // With a delay of 3 the picture is opaque at 3.55 seconds and full size at 3.65. These
        // tweens join m_tweens too, so a clean-up reaches them mid-entrance.
        pnTween(t, Tween::Property::Alpha, 0, 1, POP_ALPHA_SECONDS, Ease::StrongOut);
        pnTween(t, Tween::Property::ScaleX, POP_SCALE, 1, POP_SCALE_SECONDS, Ease::BackOut);
        pnTween(t, Tween::Property::ScaleY, POP_SCALE, 1, POP_SCALE_SECONDS, Ease::BackOut);
    });
}

void PanelKit::pnRefChoice(PictureHolder& clicked) {
    if (!m_root)
        return;
    for (const auto& child : m_root->children())
        if (child->name().rfind(CHOICE_PREFIX, 0) == 0)
            setChoiceShadow(*child, 0.14f);
    // Comes after the loop, which also resets the clicked choice and would wipe its glow.
    setChoiceGlow(clicked, 0.95f, 18, 0.14f);
}

// From frame 4 this cleans up and goes to 5; on frame 5 it does nothing, so the last page stays
// up.
void PanelKit::pnNext(Clip& clip) {
    if (clip.currentFrame() >= PN_LAST_FRAME)
        return;
    pnCleanupFrame();
    clip.gotoAndStop(clip.currentFrame() + 1);
}

void PanelKit::pnCleanupFrame() {
    if (m_form.stopsNarration)
        pnStopNarasi();
    // Taken out of the member first, so the loop runs on a list that nothing else in the kit can
    // change.
    std::vector<TweenPtr> tweens = std::move(m_tweens);
    m_tweens.clear();
    if (m_form.stopsTweens)
        for (const TweenPtr& t : tweens) {
            try {
                t->close();
            } catch (const std::exception&) {
                // The others still stop.
            }
        }
    std::vector<PictureHolderPtr> loaders = std::move(m_loaders);
    m_loaders.clear();
    for (const PictureHolderPtr& h : loaders) {
        try {
            h->unload();
        } catch (const std::exception&) {
            // The others are still unloaded.
        }
    }
    // m_root is null before the page leaves its parent, and the local pointer keeps the container
    // alive through the removal.
    if (ContainerPtr root = std::move(m_root)) {
        if (Container* parent = root->parent())
            parent->removeChild(root.get());
    }
}

} // namespace velunta::panel
