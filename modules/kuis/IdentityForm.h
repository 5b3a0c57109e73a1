#pragma once
#include <memory>
#include <string>

#include "common/module/SoundSource.h"
#include "common/widgets/ListenerBook.h"
#include "modules/kuis/QuizTypes.h"
#include "platform/timeline/Clip.h"

namespace velunta {
class ModuleContext;
class ModuleLibrary;
class TextField;
} // namespace velunta

namespace velunta::kuis {

// The two copies of the form: its class in the module's library and the label of the module's
// first question screen.
struct IdentityCopy {
    const char* clipClass;  // "loginMC_3"
    const char* firstLabel; // "quiz_diagnostik"
};

// The identity form: the clip `loginMC` on the identity screen, on which the student enters a
// student number, a name, a class and a school. Its frames: 10 closed (the button `loginBtn`),
// 12 open (the fields `txtNIS`, `txtNama`, `txtKelas`, `txtSekolah`, the buttons `btnMulaiKuis`
// and `closeBtn`), 11 done. A start with all four filled in (white space at either end does not
// count) stores them trimmed in the quiz record and moves the module to its first question screen;
// an incomplete identity is refused with a trace line only. The form also owns the identity
// backsound ("audio/bg_materi.mp3"), which it starts and never stops.
class IdentityForm {
public:
    static constexpr double ST_BG_IDENTITAS = 0.2;
    static constexpr int BG_LOOPS = 9999;
    static constexpr int FRAME_CLOSED = 10;
    static constexpr int FRAME_DONE = 11;
    static constexpr int FRAME_OPEN = 12;
    static constexpr int NAME_MAX_CHARS = 60;
    static constexpr int CODE_MAX_CHARS = 30;

    // `screen` is the module's timeline: it holds `loginMC` on the identity screen and moves on.
    IdentityForm(ModuleContext& context, Clip& screen, QuizRecord& record, IdentityCopy copy);
    IdentityForm(const IdentityForm&) = delete;
    IdentityForm& operator=(const IdentityForm&) = delete;

    // Registers the form clip under the copy's class name; its frame scripts call this form.
    void addClip(ModuleLibrary& library);

    // What the identity screen owes the form on entering, in this order: the quiz record cleared,
    // any earlier backsound forgotten, `mulaiBgIdentitas`, and `loginMC` (when present) closed.
    void enterScreen();
    // Plays the identity backsound at once, while it still loads, 9999 times at 0.2.
    void mulaiBgIdentitas();
    // Stops the identity backsound if it plays (the interactive quiz's first question screen).
    void stopBgIdentitas();
    SoundChannel* channelBgIdentitas() const { return m_channel_bg.get(); }

    void bukaFormIdentitas();
    void mulaiKuisSiswa();
    void tutupFormIdentitas();
    void cleanupFormIdentitas();

    // The form clip now placed, or null.
    Clip* form() const { return m_form.lock().get(); }

    // The scripts of its frames 10 and 12: the buttons of that state wired.
    void onClosed(Clip& form);
    void onOpen(Clip& form);

private:
    TextField* input(const char* name) const;

    ModuleContext& m_context;
    Clip& m_screen;
    QuizRecord& m_record;
    IdentityCopy m_copy;
    std::weak_ptr<Clip> m_form;
    std::shared_ptr<SoundChannel> m_channel_bg;
    ListenerBook m_listeners;
};

} // namespace velunta::kuis
