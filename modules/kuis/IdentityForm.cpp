/*
 * Builds the student identity form as a clip and drives it between its closed, open and done
 * frames. addClip registers a timeline whose frame scripts call onClosed and onOpen; these attach
 * the button handlers, and the handlers jump to the next frame, which runs its script in turn.
 * enterScreen clears the record, starts the backsound and shows the closed frame. A complete
 * submission fills the shared record and sends the screen on to the quiz's first label.
 */
#include "modules/kuis/IdentityForm.h"

#include "common/module/ModuleContext.h"
#include "modules/kuis/ContentSoundStart.h"
#include "modules/kuis/QuizArt.h"
#include "platform/core/Log.h"
#include "platform/text/TextField.h"
#include "platform/text/Utf8.h"
#include "platform/timeline/ModuleLibrary.h"
#include "platform/timeline/TimelineBuilder.h"

namespace velunta::kuis {

namespace {

constexpr const char* FORM_NAME = "loginMC";

struct FieldRow {
    const char* label;
    const char* name;
    int maxChars;
};
// The order is part of the contract: mulaiKuisSiswa stores the values by index as NIS, name, class
// and school, so swapping rows here would put them in the wrong record fields. The names serve
// both to place the inputs and to find them again.
constexpr FieldRow FIELDS[] = {
    { "NIS", "txtNIS", IdentityForm::CODE_MAX_CHARS },
    { "Nama", "txtNama", IdentityForm::NAME_MAX_CHARS },
    { "Kelas", "txtKelas", IdentityForm::CODE_MAX_CHARS },
    { "Sekolah", "txtSekolah", IdentityForm::NAME_MAX_CHARS },
};

constexpr ContentSoundLog BG_IDENTITAS {
    "audio/bg_materi.mp3", "IDENTITAS BG", "IDENTITAS BACKSOUND START", "GAGAL LOAD bg_materi.mp3 IDENTITAS: ",
    "ERROR BACKSOUND IDENTITAS: ",
};

// The form's frames: 1 to 9 rest, 10 closed, 11 done, 12 open. Everything is placed in stage
// coordinates (the clip sits at the origin).
TimelinePtr formTimeline(IdentityForm& form) {
    using namespace art;
    TimelineBuilder b(IdentityForm::FRAME_OPEN);
    // Holds the clip on its first frame; otherwise it would play on towards the closed frame by
    // itself.
    b.script(1, [](Clip& c) { c.stop(); });
    b.place("loginBtn", IdentityForm::FRAME_CLOSED, IdentityForm::FRAME_CLOSED,
            [] { return button("Isi Identitas", 490, 470, 300, 64, LEAF, 24); });
    b.place("selesaiTxt", IdentityForm::FRAME_DONE, IdentityForm::FRAME_DONE, [] {
        const TextLook look { .size = 24, .bold = true, .colour = 0xFFFFFF, .align = TextAlign::CENTER };
        return text("Identitas tersimpan. Selamat mengerjakan!", look, 240, 480, 800, 40);
    });
    b.place("panelIdentitas", IdentityForm::FRAME_OPEN, IdentityForm::FRAME_OPEN,
            [] { return plate(330, 110, 620, 510, PAPER, 24, 1, LEAF, 4); });
    b.place("judulIdentitas", IdentityForm::FRAME_OPEN, IdentityForm::FRAME_OPEN, [] {
        const TextLook look { .size = 26, .bold = true, .colour = LEAF, .align = TextAlign::CENTER };
        return text("Identitas Siswa", look, 380, 132, 520, 40);
    });
    for (size_t i = 0; i < std::size(FIELDS); ++i) {
        // Rows are 80 apart, at y 204, 284, 364 and 444. The last input spans 448 to 484, which
        // leaves it clear of the start button at 536.
        const float y = 204 + 80 * static_cast<float>(i);
        // Copied by value into the factories, which can run after this loop has ended.
        const FieldRow row = FIELDS[i];
        b.place(std::string("label_") + row.name, IdentityForm::FRAME_OPEN, IdentityForm::FRAME_OPEN, [row, y] {
            const TextLook look { .size = 20, .bold = true };
            return text(row.label, look, 372, y + 8, 130, 32);
        });
        b.place(row.name, IdentityForm::FRAME_OPEN, IdentityForm::FRAME_OPEN,
                [row, y] { return inputField(510, y + 4, 390, 36, row.maxChars); });
    }
    b.place("btnMulaiKuis", IdentityForm::FRAME_OPEN, IdentityForm::FRAME_OPEN,
            [] { return button("Mulai Kuis", 540, 536, 200, 58, LEAF, 22); });
    b.place("closeBtn", IdentityForm::FRAME_OPEN, IdentityForm::FRAME_OPEN,
            [] { return button("\u00D7", 886, 124, 46, 46, WRONG_COLOUR, 26); });
    // The scripts keep a reference to the form object, so it must outlive the clips that run them.
    b.script(IdentityForm::FRAME_CLOSED, [&form](Clip& c) { form.onClosed(c); });
    b.script(IdentityForm::FRAME_DONE, [](Clip& c) { c.stop(); });
    b.script(IdentityForm::FRAME_OPEN, [&form](Clip& c) { form.onOpen(c); });
    return b.build();
}

} // namespace

IdentityForm::IdentityForm(ModuleContext& context, Clip& screen, QuizRecord& record, IdentityCopy copy)
    : m_context(context), m_screen(screen), m_record(record), m_copy(copy) {}

void IdentityForm::addClip(ModuleLibrary& library) { library.addClip(m_copy.clipClass, formTimeline(*this)); }

// Clearing the record first keeps a former student's data out of the new attempt. The old channel
// is only forgotten here, not stopped, so stopBgIdentitas has to be called before the screen is
// entered again.
void IdentityForm::enterScreen() {
    m_record.clear();
    m_channel_bg = nullptr;
    mulaiBgIdentitas();
    if (auto* form = dynamic_cast<Clip*>(m_screen.getChildByName(FORM_NAME)))
        form->gotoAndStop(FRAME_CLOSED);
}

void IdentityForm::mulaiBgIdentitas() {
    // The channel is null when the file is missing or cannot be played; the form works the same
    // without it.
    m_channel_bg = playContentAtOnce(m_context, BG_IDENTITAS, BG_LOOPS, ST_BG_IDENTITAS);
}

void IdentityForm::stopBgIdentitas() {
    if (m_channel_bg)
        m_channel_bg->stop();
    m_channel_bg = nullptr;
}

void IdentityForm::onClosed(Clip& form) {
    form.stop();
    // The click handlers receive no clip, so they reach this one through form().
    m_form = std::static_pointer_cast<Clip>(form.shared_from_this());
    if (DisplayObject* login = form.getChildByName("loginBtn")) {
        // The script runs on every entry to the frame, so old handlers are cleared first;
        // otherwise one click could act several times.
        m_listeners.clear(*login);
        m_listeners.listen(*login, events::CLICK, [this](Event&) { bukaFormIdentitas(); });
    }
}

void IdentityForm::onOpen(Clip& form) {
    form.stop();
    m_form = std::static_pointer_cast<Clip>(form.shared_from_this());
    // The inputs exist on the open frame alone, so they are made editable here on each entry.
    for (const FieldRow& row : FIELDS) {
        if (auto* field = dynamic_cast<TextField*>(form.getChildByName(row.name))) {
            field->setType(TextFieldType::INPUT);
            field->setSelectable(true);
            field->setMouseEnabled(true);
        }
    }
    if (DisplayObject* start = form.getChildByName("btnMulaiKuis")) {
        m_listeners.clear(*start);
        m_listeners.listen(*start, events::CLICK, [this](Event&) { mulaiKuisSiswa(); });
    }
    if (DisplayObject* close = form.getChildByName("closeBtn")) {
        m_listeners.clear(*close);
        m_listeners.listen(*close, events::CLICK, [this](Event&) { tutupFormIdentitas(); });
    }
}

void IdentityForm::bukaFormIdentitas() {
    Clip* f = form();
    if (!f)
        return;
    // Cleared before the jump, because the login button is placed only on the closed frame and
    // could not be found by name afterwards.
    if (DisplayObject* login = f->getChildByName("loginBtn"))
        m_listeners.clear(*login);
    f->gotoAndStop(FRAME_OPEN);
}

// Null when there is no form or it stands on a frame without the inputs.
TextField* IdentityForm::input(const char* name) const {
    Clip* f = form();
    return f ? dynamic_cast<TextField*>(f->getChildByName(name)) : nullptr;
}

// All four values are read and checked before the record is touched, so an incomplete form leaves
// the record, the frame and the button handlers as they were and the student can try again.
void IdentityForm::mulaiKuisSiswa() {
    std::string values[std::size(FIELDS)];
    bool complete = true;
    for (size_t i = 0; i < std::size(FIELDS); ++i) {
        TextField* field = input(FIELDS[i].name);
        // A missing field counts as empty, and so does one holding only spaces; " 123 " is stored
        // as "123".
        values[i] = field ? Utf8::trim(field->text()) : std::string();
        complete = complete && !values[i].empty();
    }
    if (!complete) {
        trace("IDENTITAS BELUM LENGKAP");
        return;
    }
    m_record.hasil_nis = values[0];
    m_record.hasil_nama = values[1];
    m_record.hasil_kelas = values[2];
    m_record.hasil_sekolah = values[3];
    // The scores and the average restart at 0 together with the new identity.
    m_record.hasil_nilai_kuis4 = 0;
    m_record.hasil_nilai_kuis41 = 0;
    m_record.hasil_nilai_kuis42 = 0;
    m_record.hasil_rata2 = 0;
    const std::string line(32, '=');
    trace(line);
    trace("IDENTITAS SISWA");
    trace("NIS      : ", m_record.hasil_nis);
    trace("NAMA     : ", m_record.hasil_nama);
    trace("KELAS    : ", m_record.hasil_kelas);
    trace("SEKOLAH  : ", m_record.hasil_sekolah);
    trace(line);
    // Must come before the jump to the done frame, where the two buttons looked up by name are no
    // longer placed.
    cleanupFormIdentitas();
    if (Clip* f = form())
        f->gotoAndStop(FRAME_DONE);
    // The screen moves last, since leaving its frame may take the form with it.
    m_screen.gotoAndStop(m_copy.firstLabel);
}

// Leaves the record untouched. Entering the closed frame runs onClosed, which attaches the login
// handler again, so the form can be reopened.
void IdentityForm::tutupFormIdentitas() {
    cleanupFormIdentitas();
    if (Clip* f = form())
        f->gotoAndStop(FRAME_CLOSED);
}

// Covers just the open frame's two buttons: the login button is cleared in bukaFormIdentitas, and
// the backsound keeps playing until stopBgIdentitas.
void IdentityForm::cleanupFormIdentitas() {
    Clip* f = form();
    if (!f)
        return;
    for (const char* name : { "btnMulaiKuis", "closeBtn" })
        if (DisplayObject* b = f->getChildByName(name))
            m_listeners.clear(*b);
}

} // namespace velunta::kuis
