// The driver's step table, its script parser and its steps on a stage without an app.
#include <algorithm>
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "app/drive/Driver.h"
#include "app/drive/Script.h"
#include "app/drive/Steps.h"
#include "platform/display/Bitmap.h"
#include "platform/display/Container.h"
#include "platform/display/Shape.h"
#include "platform/display/Stage.h"

using namespace velunta;
using namespace velunta::drive;

namespace {

// A line that fits the step's parameters, each given once.
std::string sampleLine(const StepSpec& step) {
    std::string line(step.name);
    for (const Param& p : step.params) {
        switch (p.kind) {
        case ArgKind::TEXT:
            line += p.words.empty() ? " \"a b\"" : " " + std::string(p.words.front());
            break;
        case ArgKind::NUMBER:
            line += " -1.5";
            break;
        case ArgKind::DURATION:
            line += " 250";
            break;
        case ArgKind::TARGET:
            line += " 10 20";
            break;
        case ArgKind::FIELD:
            line += " a=b";
            break;
        }
    }
    return line;
}

} // namespace

// A script can use exactly the steps of the table, each as its usage line says, and the help
// lists every one of them: the three come from the same rows.
TEST(DriveSteps, EveryStepParsesAsItsUsageSaysAndIsInTheHelp) {
    const std::string help = stepsHelp(steps());
    std::set<std::string_view> names;
    for (const StepSpec& step : steps()) {
        SCOPED_TRACE(std::string(step.name));
        EXPECT_TRUE(names.insert(step.name).second) << "listed twice";
        EXPECT_NE(step.handler, nullptr);
        EXPECT_FALSE(step.help.empty());
        EXPECT_NE(help.find("  " + usageOf(step) + "  "), std::string::npos);
        ParseResult r = parseScript(sampleLine(step));
        ASSERT_EQ(r.error, "");
        ASSERT_EQ(r.steps.size(), 1u);
        EXPECT_EQ(r.steps[0].spec, &step);
    }
}

TEST(DriveScript, SplitsWordsAndRefusesWhatDoesNotFit) {
    struct Case {
        const char* script;
        const char* error;               // "" when it parses
        std::vector<std::string> words;  // of the last step's first parameter
    };
    const Case cases[] = {
        { "wait 100", "", { "100" } },
        { "# comment\n\n   \t\nwait 0\r\n", "", { "0" } },
        { "expect-text \"a \\\"b\\\" \\\\ c\"", "", { "a \"b\" \\ c" } },
        { "expect-text \"\"", "", { "" } },
        { "click btnMateri", "", { "btnMateri" } },
        { "click 10 20.5", "", { "10", "20.5" } },
        { "expect-text \"open", "line 1: unclosed quote", {} },
        { "wait 1\nnosuch 1", "line 2: unknown step 'nosuch'", {} },
        { "wait -1", "line 1: wrong arguments for 'wait' (usage: wait MS)", {} },
        { "wait inf", "wrong arguments for 'wait'", {} },
        { "wait 10ms", "wrong arguments for 'wait'", {} },
        { "wait", "wrong arguments for 'wait'", {} },
        { "click a b", "wrong arguments for 'click' (usage: click NAME|X Y)", {} },
        { "click 1 2 3", "wrong arguments for 'click'", {} },
        { "expect-box btn 1 2 3", "wrong arguments for 'expect-box'", {} },
        { "dump now", "wrong arguments for 'dump'", {} },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        ParseResult r = parseScript(c.script);
        if (*c.error) {
            EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
            continue;
        }
        ASSERT_EQ(r.error, "");
        ASSERT_FALSE(r.steps.empty());
        EXPECT_EQ(r.steps.back().args.words(0), c.words);
    }
    EXPECT_EQ(parseScript("# one\nwait 1\n\nwait 2").steps.back().line, 4);
}

// Steps of the shapes still to come are one row each: two targets, a leading optional word from a
// list, repeated NAME=VALUE fields.
TEST(DriveScript, BindsOptionalRepeatedAndTwoTargetParameters) {
    auto pass = [](StepRun&, const StepArgs&) { return true; };
    const StepTable table {
        { "drag", { target("NAME|X1 Y1"), target("TO|X2 Y2") }, "drags", pass },
        { "request", { text("METHOD").oneOf({ "GET", "POST" }).optional(), text("PATH"), field().repeated() }, "asks",
          pass },
        { "release", { target().optional() }, "releases", pass },
    };
    EXPECT_EQ(usageOf(table[1]), "request [METHOD] PATH [FIELD=VALUE]...");
    struct Case {
        const char* line;
        std::vector<std::vector<std::string>> words; // per parameter; empty: refused
    };
    const Case cases[] = {
        { "drag a b", { { "a" }, { "b" } } },
        { "drag 1 2 b", { { "1", "2" }, { "b" } } },
        { "drag a 3 4", { { "a" }, { "3", "4" } } },
        { "drag 1 2 3 4", { { "1", "2" }, { "3", "4" } } },
        { "drag a", {} },
        { "request /nilai", { {}, { "/nilai" }, {} } },
        { "request /nilai nama=Budi", { {}, { "/nilai" }, { "nama=Budi" } } },
        { "request POST /nilai nama=Budi skor=", { { "POST" }, { "/nilai" }, { "nama=Budi", "skor=" } } },
        { "request POST /nilai =80", {} },
        { "release", { {} } },
        { "release 5 6", { { "5", "6" } } },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        ParseResult r = parseScript(c.line, table);
        if (c.words.empty()) {
            EXPECT_NE(r.error, "");
            continue;
        }
        ASSERT_EQ(r.error, "");
        for (size_t i = 0; i < c.words.size(); ++i)
            EXPECT_EQ(r.steps[0].args.words(i), c.words[i]) << "parameter " << i;
    }
    const StepArgs fields = parseScript("request /x nama=Budi skor=", table).steps[0].args;
    EXPECT_EQ(fields.fields(2), (std::vector<std::pair<std::string, std::string>> { { "nama", "Budi" }, { "skor", "" } }));
    EXPECT_EQ(parseScript("drag 1 2 b", table).steps[0].args.target(0).point.y, 2);
}

namespace {

// A stage with a 20 x 20 button "btn" at (50, 60) and a "card" at alpha 0 at (300, 300), and a host that records
// what the steps did.
class FakeHost : public DriveHost {
public:
    FakeHost() {
        auto btn = std::make_shared<Shape>();
        btn->setName("btn");
        btn->beginFill(0xFF0000);
        btn->drawRect(0, 0, 20, 20);
        btn->setX(50);
        btn->setY(60);
        m_stage.addChild(btn);
        auto card = std::make_shared<Shape>();
        card->setName("card");
        card->beginFill(0x00FF00);
        card->drawRect(0, 0, 20, 20);
        card->setX(300);
        card->setY(300);
        card->setAlpha(0);
        m_stage.addChild(card);
        for (const char* type : { events::CLICK, events::MOUSE_WHEEL, events::KEY_DOWN, events::TEXT_INPUT })
            m_stage.addEventListener(type, [this](Event& e) {
                std::ostringstream line;
                line << e.type << " " << (e.target ? e.target->name() : "") << " " << e.stageX << "," << e.stageY
                     << " " << e.delta << " " << e.key << e.text;
                log.push_back(line.str());
            });
    }
    Stage& stage() override { return m_stage; }
    int64_t frame() override {
        ++frames;
        const int64_t next = (frames * 1000 + 15) / 30, step = next - now;
        now = next;
        if (exitAtFrame && frames >= exitAtFrame)
            exitCode = 3;
        return step;
    }
    bool screenshot(const std::string& path, std::string&) override {
        log.push_back("shot " + path);
        return true;
    }
    bool exitRequested(int& code) override {
        code = exitCode;
        return exitCode >= 0;
    }
    std::vector<std::string> playingPaths() override { return sounds; }
    std::vector<ShownVideo> videos() override { return shownVideos; }
    bool openModule(const std::string& key, std::string& error) override {
        if (key == "nosuch") {
            error = "no module nosuch";
            return false;
        }
        log.push_back("open " + key);
        return true;
    }
    std::vector<LoggedRequest> serverRequests() override {
        auto request = [](const char* method, const char* path) {
            LoggedRequest r;
            r.method = method;
            r.path = path;
            return r;
        };
        LoggedRequest score = request("POST", "/server_api/nilai_lho/save_diagnostik.php");
        score.fields = { { "nama", "Budi S" }, { "nilai", "90" } };
        return { request("GET", "/struktur/manifest.json"), request("GET", "/struktur/content/image/a.png"), score };
    }

    void answerFilePicker(PickAnswer answer) override { answers.push_back(answer); }
    std::vector<std::string> openedUrls() override { return { "https://example.org/", "http://127.0.0.1:9/#karya" }; }
    std::string serverUrl() override { return "http://127.0.0.1:9"; }

    bool setServerUp(bool up, std::string& error) override {
        if (!serverSwitches)
            return DriveHost::setServerUp(up, error);
        log.push_back(up ? "server up" : "server down");
        return true;
    }

    // A stage of one colour, with one pixel of another at (10, 20); a frame fault from a frame on.
    bool stagePixels(std::vector<uint32_t>& pixels, uint32_t& stageColour, std::string&) override {
        pixels.assign(static_cast<size_t>(Stage::WIDTH) * Stage::HEIGHT, 0x1E3A5F);
        pixels[20 * Stage::WIDTH + 10] = 0x1D395D;
        stageColour = 0x000000;
        return true;
    }
    bool watchFrames(bool on, std::string&) override {
        watching = on;
        return true;
    }
    std::string frameFault() const override {
        return watching && faultAtFrame && frames >= faultAtFrame ? "watched frame 1 showed the bare stage" : "";
    }

    int64_t frames { 0 }, now { 0 }, exitAtFrame { 0 }, faultAtFrame { 0 };
    int exitCode { -1 };
    std::vector<std::string> sounds { "audio/bg.mp3" };
    std::vector<ShownVideo> shownVideos;
    bool watching { false };
    bool serverSwitches { true };
    std::vector<std::string> log;
    std::vector<PickAnswer> answers;

private:
    Stage m_stage;
};

struct Outcome {
    int status;
    std::string out, err;
};

Outcome run(FakeHost& host, const std::string& script) {
    ParseResult parsed = parseScript(script);
    EXPECT_EQ(parsed.error, "");
    std::ostringstream out, err;
    int status = runSteps(host, parsed.steps, out, err);
    return { status, out.str(), err.str() };
}

} // namespace

TEST(DriveSteps, PointerKeyAndTextStepsReachTheStage) {
    FakeHost host;
    Outcome o = run(host, "click btn\nclick 5 6\nmove 7 8\nwheel -2\nkey Return\ntype \"é x\"\nshot a.png\nwait 1000");
    EXPECT_EQ(o.status, 0) << o.err;
    // The wheel turns where the pointer was moved to.
    const std::vector<std::string> want {
        "click btn 60,70 0 ",    "click  5,6 0 ",         "mouseWheel  7,8 -2 ",
        "keyDown  0,0 0 Return", "textInput  0,0 0 é x", "shot a.png",
    };
    EXPECT_EQ(host.log, want);
    EXPECT_EQ(o.out, "shot a.png\n");
    // Six steps run a frame each, then a second is 30 more.
    EXPECT_EQ(host.frames, 36);
}

// A drag presses at its first target, moves the press point onto its second in steps a frame
// apart, and releases there; press and release stand alone too, a release off the stage included.
TEST(DriveSteps, PressDragAndReleaseMoveThePointerBetweenTargets) {
    FakeHost host;
    std::vector<std::string> seen;
    for (const char* type : { events::MOUSE_DOWN, events::MOUSE_MOVE, events::MOUSE_UP })
        host.stage().addEventListener(type, [&](Event& e) {
            seen.push_back(std::string(e.type) + " " + std::to_string(static_cast<int>(e.stageX)) + "," +
                           std::to_string(static_cast<int>(e.stageY)));
        });
    Outcome o = run(host, "drag btn 140 150\npress 5 6\nrelease\npress btn\nmove -40 300\nrelease");
    EXPECT_EQ(o.status, 0) << o.err;
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(seen[0], "mouseMove 60,70");
    EXPECT_EQ(seen[1], "mouseDown 60,70");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "mouseMove 150,160"), 0);
    auto up = std::find(seen.begin(), seen.end(), "mouseUp 140,150");
    ASSERT_NE(up, seen.end());
    EXPECT_EQ(*(up - 1), "mouseMove 140,150");
    EXPECT_EQ(std::count_if(seen.begin(), up, [](const std::string& l) { return l.rfind("mouseMove", 0) == 0; }), 9);
    EXPECT_NE(std::find(up, seen.end(), "mouseUp 5,6"), seen.end());
    EXPECT_EQ(seen.back(), "mouseUp -40,300");
    // drag: press + 8 moves + release; press, release, press, move, release: a frame each.
    EXPECT_EQ(host.frames, 15);
}

TEST(DriveSteps, ExpectationsPassOrSayWhatIsOnStage) {
    struct Case {
        const char* script;
        const char* failure; // "" when every step passes
    };
    const Case cases[] = {
        { "expect-box btn 51 59 20 21\nexpect-playing audio/bg.mp3\nexpect-not-playing audio/x.mp3", "" },
        { "expect-box btn 53 60 20 20", "line 1: expect-box failed: box of 'btn' is 50.0,60.0 20.0x20.0" },
        { "expect-playing audio/x.mp3", "failed: not playing: audio/x.mp3 (playing: audio/bg.mp3)" },
        // PATH* matches every path it begins; a method and fields must hold for one request.
        { "expect-request /struktur/manifest.json\nexpect-request /struktur/content/*\n"
          "expect-no-request /struktur/content\nexpect-no-request /struktur/manifest\n"
          "expect-request POST /server_api/nilai_lho/save_diagnostik.php nilai=90 nama=Budi%20S\n"
          "expect-no-request GET /server_api/nilai_lho/save_diagnostik.php\n"
          "expect-no-request /server_api/nilai_lho/save_diagnostik.php nilai=100",
          "" },
        { "expect-request /struktur/content/image", "failed: server did not receive /struktur/content/image (3 requests)" },
        { "expect-request POST /server_api/* nama=Budi",
          "failed: server did not receive POST /server_api/* nama=Budi (3 requests)" },
        { "wait 10\nclick nothere", "line 2: click failed: no visible object named 'nothere'" },
        { "wait-picture image/a.png 100", "failed: 'image/a.png' not shown within 100 ms" },
        // By instance name: shown means visible all the way up and above alpha 0.
        { "wait-shown btn 100\nexpect-shown btn\nexpect-not-shown card", "" },
        { "expect-not-shown btn", "line 1: expect-not-shown failed: shown: 'btn'" },
        { "expect-shown card", "line 1: expect-shown failed: nothing named 'card' shows" },
        { "wait-shown card 100", "failed: 'card' not shown within 100 ms" },
        { "expect-text Budi", "line 1: expect-text failed: expected text 'Budi'\non stage:\nStage [" },
        // A URL from "/" is taken from the run's server.
        { "expect-opened-url /#karya\nexpect-opened-url https://example.org/", "" },
        { "expect-opened-url /", "failed: the browser was not asked for http://127.0.0.1:9/ (asked for: "
                                 "https://example.org/ http://127.0.0.1:9/#karya)" },
        // expect-colour looks at every pixel of its box.
        { "expect-colour 11 0 100 100 1E3A5F\nexpect-colour 0 21 1280 699 1e3a5f", "" },
        { "expect-colour 0 0 100 100 1E3A5F",
          "line 1: expect-colour failed: 1 pixels of the box are not 1E3A5F (one is 1D395D)" },
        { "expect-colour 0 0 10 10 1E3A5", "failed: colour '1E3A5' is not RRGGBB" },
        { "expect-colour 0 0 10 10 GG0000", "failed: colour 'GG0000' is not RRGGBB" },
        { "expect-colour 1300 0 10 10 1E3A5F", "failed: the box lies outside the stage" },
        // A watched frame that showed the bare stage fails the step it came in.
        { "wait 100\nwatch-frames on\nwait 100\nwatch-frames off",
          "line 3: wait failed: watched frame 1 showed the bare stage" },
        // A named object's own text, exactly, and its own alpha.
        { "expect-field btn \"\"\nexpect-alpha btn 1.005", "" },
        { "expect-field btn Budi", "line 1: expect-field failed: text of 'btn' is \"\"" },
        { "expect-alpha btn 0.5", "line 1: expect-alpha failed: alpha of 'btn' is 1.000" },
        { "expect-alpha nothere 1", "line 1: expect-alpha failed: no visible object named 'nothere'" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FakeHost host;
        host.faultAtFrame = 5;
        Outcome o = run(host, c.script);
        EXPECT_EQ(o.status, *c.failure ? 1 : 0) << o.err;
        EXPECT_NE(o.err.find(c.failure), std::string::npos) << o.err;
        if (*c.failure) {
            EXPECT_NE(o.err.find("Shape 'btn' [50.0,60.0 20.0x20.0]"), std::string::npos) << o.err;
        }
    }
    FakeHost waited;
    EXPECT_EQ(run(waited, "wait-picture image/a.png 100").status, 1);
    EXPECT_EQ(waited.frames, 3); // 33 + 34 + 33 ms
}

// Channels counted, screenshots compared, the cursor over what the pointer is on.
TEST(DriveSteps, ChannelShotAndCursorExpectations) {
    const std::string dir = ::testing::TempDir();
    auto write = [&](const std::string& name, const std::string& bytes) {
        std::ofstream(dir + name, std::ios::binary) << bytes;
        return dir + name;
    };
    const std::string a = write("shot_a.png", "AAAA"), a2 = write("shot_a2.png", "AAAA"), b = write("shot_b.png", "AAAB");
    struct Case {
        std::string script;
        std::string failure; // "" when every step passes
    };
    const Case cases[] = {
        { "expect-channels pcm 2\nexpect-channels audio/bg.mp3 1\nexpect-channels audio/x.mp3 0", "" },
        { "expect-channels pcm 1", "expect-channels failed: 2 channels of pcm play" },
        { "expect-shots same " + a + " " + a2 + "\nexpect-shots differ " + a + " " + b, "" },
        { "expect-shots differ " + b + " " + a + " " + a2, "failed: " + a + " and " + a2 + " are the same" },
        { "expect-shots same " + a + " " + b, " differ" },
        { "expect-shots same " + a + " " + dir + "none.png", "no screenshot " + dir + "none.png" },
        { "move 1 1\nexpect-cursor arrow\nmove btn\nexpect-cursor hand", "" },
        { "move btn\nexpect-cursor arrow", "expect-cursor failed: the pointer shows the hand" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FakeHost host;
        host.sounds = { "pcm", "audio/bg.mp3", "pcm" };
        auto* btn = host.stage().getChildByName("btn");
        btn->setButtonMode(true);
        Outcome o = run(host, c.script);
        EXPECT_EQ(o.status, c.failure.empty() ? 0 : 1) << o.err;
        EXPECT_NE(o.err.find(c.failure), std::string::npos) << o.err;
    }
}

// The stand-in server is stopped and started through the host; a run that cannot says so.
TEST(DriveSteps, ServerStepsSwitchTheServerThroughTheHost) {
    FakeHost host;
    Outcome o = run(host, "server down\nserver up");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(host.log, (std::vector<std::string> { "server down", "server up" }));
    EXPECT_EQ(parseScript("server sideways").error, "line 1: wrong arguments for 'server' (usage: server STATE)");

    FakeHost fixed;
    fixed.serverSwitches = false;
    o = run(fixed, "server down");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("line 1: server failed: this run cannot stop or start its server"), std::string::npos) << o.err;
}

// The app's exit request is reported once, after the step that saw it first.
TEST(DriveSteps, AnExitRequestIsReportedOnce) {
    FakeHost host;
    host.exitAtFrame = 2;
    Outcome o = run(host, "expect-no-exit\nwait 10\nwait 10\nwait 10");
    EXPECT_EQ(o.status, 0);
    EXPECT_EQ(o.out, "exit requested (3)\n");

    FakeHost checked;
    checked.exitAtFrame = 1;
    o = run(checked, "wait 10\nexpect-exit 3\nwait 10");
    EXPECT_EQ(o.out, "exit requested (3)\n");

    FakeHost early;
    early.exitAtFrame = 1;
    o = run(early, "wait 10\nexpect-no-exit");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("line 2: expect-no-exit failed: exit requested (3)"), std::string::npos) << o.err;

    FakeHost wrong;
    wrong.exitAtFrame = 1;
    EXPECT_NE(run(wrong, "wait 1\nexpect-exit 0").err.find("expect-exit failed: exit requested (3)"), std::string::npos);
}

// pick-file gives the host a file, a cancel or an open error for the picker, and runs a frame so
// that the picker's notice can arrive.
TEST(DriveSteps, PickFileAnswersThePicker) {
    FakeHost host;
    Outcome o = run(host, "pick-file sampul.png\npick-file cancel\npick-file error\npick-file \"/tmp/a b.jpg\"");
    EXPECT_EQ(o.status, 0) << o.err;
    ASSERT_EQ(host.answers.size(), 4u);
    EXPECT_EQ(host.answers[0].kind, PickAnswer::Kind::File);
    EXPECT_EQ(host.answers[0].path, "sampul.png");
    EXPECT_EQ(host.answers[1].kind, PickAnswer::Kind::Cancel);
    EXPECT_EQ(host.answers[2].kind, PickAnswer::Kind::Error);
    EXPECT_EQ(host.answers[3].path, "/tmp/a b.jpg");
    EXPECT_EQ(host.frames, 4);
}

// A video plays while it runs, with a sound track or without, and not while paused even if its
// sound channel is still listed; its picture's time is checked within the tolerance given.
TEST(DriveSteps, VideoStepsSeeWhetherAVideoRunsAndWhichPictureItShows) {
    struct Case {
        std::vector<ShownVideo> videos;
        std::vector<std::string> sounds;
        const char* script;
        const char* failure; // "" when every step passes
    };
    const Case cases[] = {
        { { { "video/v.mp4", true, 15.02 } }, {}, "expect-playing video/v.mp4\nexpect-video-time 15 0.034", "" },
        { { { "video/v.mp4", false, 15.02 } }, { "video/v.mp4" }, "expect-not-playing video/v.mp4", "" },
        { { { "video/v.mp4", true, 15.02 } }, { "video/v.mp4" }, "expect-not-playing video/v.mp4",
          "failed: playing: video/v.mp4 (playing: video/v.mp4)" },
        { { { "video/v.mp4", true, 15.02 } }, {}, "expect-video-time 10 0.5",
          "line 1: expect-video-time failed: video picture at video/v.mp4 15.020 s" },
        { { { "video/v.mp4", true, -1 } }, {}, "expect-video-time 0 1", "failed: no video picture shown" },
        { {}, { "audio/bg.mp3" }, "expect-not-playing video/v.mp4\nexpect-video-time 0 1",
          "line 2: expect-video-time failed: no video picture shown" },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.script);
        FakeHost host;
        host.shownVideos = c.videos;
        host.sounds = c.sounds;
        Outcome o = run(host, c.script);
        EXPECT_EQ(o.status, *c.failure ? 1 : 0) << o.err;
        EXPECT_NE(o.err.find(c.failure), std::string::npos) << o.err;
    }
}

// A picture is clicked by its content path at the centre of its stage bounds, also while it is
// faded out to alpha 0, but not while it or a container above it is hidden; the top-most of two
// pictures of one path is the one clicked.
TEST(DriveSteps, ClickPictureFindsAPlacedPictureByPathAtAnyAlpha) {
    auto picture = [](float x, float y, const char* name) {
        auto p = std::make_shared<Picture>();
        p->width = 40;
        p->height = 20;
        p->stride = 160;
        p->pixels.assign(160 * 20, 0);
        p->sourcePath = "image/p.png";
        auto b = std::make_shared<Bitmap>(p);
        b->setName(name);
        b->setX(x);
        b->setY(y);
        return b;
    };
    FakeHost host;
    auto holder = std::make_shared<Container>();
    holder->setAlpha(0);
    holder->addChild(picture(400, 100, "lower"));
    host.stage().addChild(holder);
    Outcome o = run(host, "click-picture image/p.png");
    EXPECT_EQ(o.status, 0) << o.err;
    EXPECT_EQ(host.log, std::vector<std::string> { "click lower 420,110 0 " });

    host.stage().addChild(picture(600, 300, "upper"));
    host.log.clear();
    EXPECT_EQ(run(host, "click-picture image/p.png").status, 0);
    EXPECT_EQ(host.log, std::vector<std::string> { "click upper 620,310 0 " });

    FakeHost hidden;
    auto shut = std::make_shared<Container>();
    shut->setVisible(false);
    shut->addChild(picture(400, 100, "lower"));
    hidden.stage().addChild(shut);
    o = run(hidden, "click-picture image/p.png\nclick-picture image/q.png");
    EXPECT_EQ(o.status, 1);
    EXPECT_NE(o.err.find("line 1: click-picture failed: no visible picture image/p.png"), std::string::npos) << o.err;
    EXPECT_TRUE(hidden.log.empty());
}

// A module is opened by its key through the host, a frame then runs; a host that cannot open it
// says why, and so does one that has no shell at all.
TEST(DriveSteps, OpenModuleAsksTheHostAndReportsItsRefusal) {
    FakeHost host;
    Outcome o = run(host, "open-module refleksi_interaktif\nopen-module nosuch\nwait 10");
    EXPECT_EQ(o.status, 1);
    EXPECT_EQ(host.log, std::vector<std::string> { "open refleksi_interaktif" });
    EXPECT_NE(o.err.find("line 2: open-module failed: no module nosuch"), std::string::npos) << o.err;
    EXPECT_EQ(host.frames, 1);

    struct NoShell : FakeHost {
        bool openModule(const std::string& key, std::string& error) override {
            return DriveHost::openModule(key, error);
        }
    } bare;
    o = run(bare, "open-module profil");
    EXPECT_NE(o.err.find("open-module failed: this run cannot open modules (profil)"), std::string::npos) << o.err;
}
