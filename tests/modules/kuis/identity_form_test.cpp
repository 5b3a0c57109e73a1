// The identity form on an identity screen of its own: its three states, what a start takes
// (trimmed, never blank), the record it writes, and the identity backsound.
#include "QuizRig.h"
#include "modules/kuis/IdentityForm.h"
#include "platform/timeline/ModuleLibrary.h"
#include "platform/timeline/TimelineBuilder.h"

using namespace velunta;
using namespace velunta::kuis;
using namespace velunta::testing;

namespace {

// The interactive copy: the identity screen on frame 1, its first question screen "kuis4" on 2.
struct FormRig : QuizRig {
    explicit FormRig(std::set<std::string> missing = {}) {
        files.missing = std::move(missing);
        TimelineBuilder b(2);
        b.label(2, "kuis4");
        b.place("loginMC", 1, 1, [this]() -> DisplayObjectPtr { return library.createClip("loginMC_2"); });
        b.script(1, [this](Clip& c) {
            c.stop();
            form->enterScreen();
        });
        b.script(2, [this](Clip& c) {
            c.stop();
            ++arrivals;
        });
        screen = std::make_shared<Clip>(b.build());
        form = std::make_unique<IdentityForm>(*context, *screen, record, IdentityCopy { "loginMC_2", "kuis4" });
        form->addClip(library);
        record.hasil_nama = "from before";
        record.hasil_nilai_kuis41 = 80;
        root->addChild(screen);
        screen->tick();
    }
    ~FormRig() { form.reset(); }
    Clip* login() const { return dynamic_cast<Clip*>(screen->getChildByName("loginMC")); }
    int frameOfForm() const { return login() ? login()->currentFrame() : -1; }
    void open() { ASSERT_TRUE(click("loginBtn")); }
    void fill(const std::string& nis, const std::string& nama, const std::string& kelas, const std::string& sekolah) {
        type("txtNIS", nis);
        type("txtNama", nama);
        type("txtKelas", kelas);
        type("txtSekolah", sekolah);
    }

    ModuleLibrary library;
    QuizRecord record;
    ClipPtr screen;
    std::unique_ptr<IdentityForm> form;
    int arrivals { 0 };
};

} // namespace

// Entering the screen clears the record, starts the identity backsound at once (9999 loops at
// 0.2, without waiting for its load) and shows the closed form, whose button opens it.
TEST(IdentityForm, TheScreenClearsTheRecordPlaysItsBacksoundAndShowsTheClosedForm) {
    FormRig rig;
    EXPECT_EQ(rig.record.hasil_nama, "");
    EXPECT_EQ(rig.record.hasil_nilai_kuis41, 0);
    FakeChannel* bg = rig.sounds.latest("audio/bg_materi.mp3");
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->loops, 9999);
    EXPECT_DOUBLE_EQ(bg->volume, 0.2);
    EXPECT_EQ(rig.form->channelBgIdentitas(), bg);
    EXPECT_EQ(rig.frameOfForm(), IdentityForm::FRAME_CLOSED);
    EXPECT_FALSE(rig.login()->isPlaying());
    EXPECT_EQ(rig.find("txtNIS"), nullptr);
    rig.open();
    EXPECT_EQ(rig.frameOfForm(), IdentityForm::FRAME_OPEN);
    EXPECT_EQ(rig.find("loginBtn"), nullptr);
    auto* nis = dynamic_cast<TextField*>(rig.find("txtNIS"));
    ASSERT_NE(nis, nullptr);
    EXPECT_EQ(nis->type(), TextFieldType::INPUT);
    rig.type("txtNIS", "12");
    EXPECT_EQ(rig.stage->focus(), nis);
    rig.stage->keyDown("Backspace");
    rig.stage->textInput("\xE3\x81\x82"); // text an input method composed
    EXPECT_EQ(nis->text(), "1\xE3\x81\x82");
}

// A start takes the four values trimmed of white space at both ends; a value that is empty once
// trimmed refuses the start with a trace line only, and the form stays open with what was typed.
TEST(IdentityForm, AStartTakesTrimmedValuesAndRefusesABlankOne) {
    struct Case {
        const char* name;
        const char* nis;
        const char* nama;
        const char* kelas;
        const char* sekolah;
        bool starts;
        const char* storedNis;
        const char* storedNama;
    };
    const Case cases[] = {
        { "filled", "123", "Budi", "X IPA 1", "SMA Negeri 1", true, "123", "Budi" },
        { "blanks around", " 123 ", "  Budi Santoso ", "X IPA 1", "SMA Negeri 1", true, "123", "Budi Santoso" },
        { "unicode spaces around", "\xC2\xA0" "123", "Budi\xE3\x80\x80", "X", "S", true, "123", "Budi" },
        { "letters in the number", "abc", "B", "X", "S", true, "abc", "B" },
        { "a name of blanks", "123", "   ", "X IPA 1", "SMA Negeri 1", false, "", "" },
        { "a class of no-break spaces", "123", "Budi", "\xC2\xA0\xC2\xA0", "SMA Negeri 1", false, "", "" },
        { "an empty school", "123", "Budi", "X IPA 1", "", false, "", "" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TraceCapture trace;
        FormRig rig;
        rig.open();
        rig.fill(c.nis, c.nama, c.kelas, c.sekolah);
        ASSERT_TRUE(rig.click("btnMulaiKuis"));
        EXPECT_EQ(rig.arrivals, c.starts ? 1 : 0);
        EXPECT_EQ(trace.has("IDENTITAS BELUM LENGKAP"), !c.starts);
        EXPECT_EQ(rig.record.hasil_nis, c.storedNis);
        EXPECT_EQ(rig.record.hasil_nama, c.storedNama);
        if (c.starts) {
            EXPECT_EQ(rig.screen->currentLabel(), "kuis4");
            EXPECT_EQ(rig.login(), nullptr) << "the form clip went with the identity screen";
            EXPECT_TRUE(trace.has("NIS      : " + std::string(c.storedNis)));
        } else {
            EXPECT_EQ(rig.frameOfForm(), IdentityForm::FRAME_OPEN);
            EXPECT_EQ(rig.textOf("txtNIS"), c.nis);
            // Its buttons stay wired: completing the school field starts.
            rig.type("txtKelas", "X");
            rig.type("txtNama", "Budi");
            rig.type("txtSekolah", "S");
            ASSERT_TRUE(rig.click("btnMulaiKuis"));
            EXPECT_EQ(rig.arrivals, 1);
        }
    }
}

// Opening, closing and opening the form again wires each button once: one start moves on once;
// the identity backsound plays on; the interactive copy clears the set scores.
TEST(IdentityForm, ClosingAndOpeningAgainWiresEachButtonOnce) {
    TraceCapture trace;
    FormRig rig;
    rig.open();
    ASSERT_TRUE(rig.click("closeBtn"));
    EXPECT_EQ(rig.frameOfForm(), IdentityForm::FRAME_CLOSED);
    EXPECT_EQ(rig.find("btnMulaiKuis"), nullptr);
    rig.open();
    EXPECT_FALSE(rig.click("loginBtn")) << "the button is gone once the form is open";
    rig.fill("1", "Ani", "XI", "SMA 2");
    rig.record.hasil_rata2 = 12;
    DisplayObject* start = rig.find("btnMulaiKuis");
    ASSERT_NE(start, nullptr);
    rig.click(*start);
    EXPECT_EQ(rig.arrivals, 1);
    EXPECT_EQ(std::count(trace.lines.begin(), trace.lines.end(), "IDENTITAS SISWA"), 1) << "one start, once";
    EXPECT_EQ(rig.record.hasil_rata2, 0);
    EXPECT_EQ(rig.record.hasil_sekolah, "SMA 2");
    EXPECT_FALSE(rig.sounds.latest("audio/bg_materi.mp3")->stopped) << "the form never stops it";
    rig.form->stopBgIdentitas();
    EXPECT_TRUE(rig.sounds.latest("audio/bg_materi.mp3")->stopped);
}

// Without its backsound file the screen is silent and the form works; a load that fails after
// play began is traced and leaves the form working too.
TEST(IdentityForm, AMissingOrBrokenBacksoundLeavesTheScreenSilentAndTheFormWorking) {
    {
        TraceCapture trace;
        FormRig rig({ "audio/bg_materi.mp3" });
        EXPECT_TRUE(trace.has("IDENTITAS BG EXISTS: false"));
        EXPECT_TRUE(trace.has("IDENTITAS BG TIDAK DITEMUKAN: /store/content/audio/bg_materi.mp3"));
        EXPECT_TRUE(rig.sounds.opened.empty());
        EXPECT_EQ(rig.form->channelBgIdentitas(), nullptr);
        rig.open();
        rig.fill("1", "A", "X", "S");
        ASSERT_TRUE(rig.click("btnMulaiKuis"));
        EXPECT_EQ(rig.arrivals, 1);
    }
    TraceCapture trace;
    FormRig rig;
    ASSERT_TRUE(rig.sounds.failOpen("audio/bg_materi.mp3"));
    EXPECT_TRUE(trace.has("GAGAL LOAD bg_materi.mp3 IDENTITAS: I/O error"));
    EXPECT_FALSE(rig.sounds.playing("audio/bg_materi.mp3"));
    rig.open();
    rig.fill("1", "A", "X", "S");
    ASSERT_TRUE(rig.click("btnMulaiKuis"));
    EXPECT_EQ(rig.arrivals, 1);
}
