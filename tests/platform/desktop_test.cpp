// The desktop's pieces: child processes without a shell, the file picker over zenity or kdialog
// (stand-in programs here, which write down how they were called), reading the picked file, and
// the browser opener over xdg-open.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <vector>

#include "TestFolder.h"
#include "platform/core/EventLoop.h"
#include "platform/desktop/ChildProcess.h"
#include "platform/desktop/DesktopFilePicker.h"
#include "platform/desktop/DesktopUrlOpener.h"
#include "platform/fs/Files.h"

using namespace velunta;
namespace fs = std::filesystem;

namespace {

// Fixes the prefix so that a fixture can hold the folder as a plain member, made and removed with
// each test.
struct TempDir : TestFolder {
    TempDir() : TestFolder("desktop") {}
};

// The stream is a temporary, closed at the end of its statement. That matters for scripts: Linux
// refuses to execute a file that is still open for writing.
void writeFile(const fs::path& p, const std::string& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << bytes;
}

// A missing file gives an empty list, the same as an empty file, so callers can poll for a file
// that is yet to be written. An empty argument shows up as an empty line.
std::vector<std::string> readLines(const fs::path& p) {
    std::ifstream in(p);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);)
        lines.push_back(l);
    return lines;
}

// A stand-in for a desktop program: a script that writes each argument it got on a line of
// `argsFile`, then does `body`.
void writeProgram(const fs::path& folder, const std::string& name, const fs::path& argsFile, const std::string& body) {
    fs::path p = folder / name;
    // The redirection belongs to the whole loop, so the file is created even when there are no
    // arguments, and its existence proves that the program ran. Each run overwrites it. The path
    // stands in single quotes and must hold none itself.
    writeFile(p, "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + argsFile.string() + "'\n" + body + "\n");
    fs::permissions(p, fs::perms::owner_all);
}

// Sets (or, given nothing, unsets) an environment variable for one test.
class ScopedEnv {
public:
    // Keeps the name as a pointer, so pass a literal or something that outlives this object. The
    // old value is copied before the change, because setenv may invalidate what getenv returned.
    ScopedEnv(const char* name, std::optional<std::string> value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    // An unset variable is unset again rather than set to an empty string, since a program can
    // tell the two apart.
    ~ScopedEnv() {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// The patterns are separated by semicolons here; the tests below check the form into which they
// are turned for each program.
const FilePickRequest COVER { "Pilih Cover LKPD", { "Gambar (*.jpg, *.jpeg, *.png)", "*.jpg;*.jpeg;*.png" } };

// What the picker answered.
struct Answer {
    std::string kind; // "", "selected", "cancelled", "error"
    PickedFile file;
    FilePickError error;
    int notices { 0 };
    // The handlers write through this, so the Answer must stay where it is while a pick can still
    // answer. Assignment binds tighter than the comma, so each handler sets its fields and then
    // counts the notice, which makes a second answer visible.
    FilePickHandlers handlers() {
        return { [this](const PickedFile& f) { kind = "selected", file = f, ++notices; },
                 [this] { kind = "cancelled", ++notices; },
                 [this](const FilePickError& e) { kind = "error", error = e, ++notices; } };
    }
};

// The order of the members matters: they are built from top to bottom, the loop needs the clock,
// and files needs both the loop and the folder. Destruction runs the other way, so the folder goes
// last.
struct DesktopTest : ::testing::Test {
    TempDir dir;
    ManualClock clock;
    EventLoop loop { clock };
    Files files { loop, (dir.path / "storage").string(), (dir.path / "install").string() };
    fs::path bin = dir.path / "bin";
    fs::path args = dir.path / "args.txt";

    void SetUp() override { fs::create_directories(bin); }

    // Turns the loop, letting real time pass, until `done` holds (at most 10 s).
    template <class F> bool turnUntil(F done) {
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done()) {
            if (std::chrono::steady_clock::now() > until)
                return false;
            loop.runTurn();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    // Serves checks that something does not happen: the loop keeps turning for the given time, so
    // a stray notice would have its chance to arrive.
    void turnFor(int ms) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        while (std::chrono::steady_clock::now() < until) {
            loop.runTurn();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    }
    std::string program(const char* name) { return ChildProcess::findProgram(name, ChildProcess::environmentPath()); }
    // Opens a picker that finds its programs in `folder` and waits for its answer.
    Answer pick(const fs::path& folder) {
        DesktopFilePicker picker(loop, files);
        picker.setSearchPath(folder.string());
        Answer a;
        auto handle = picker.pick(COVER, a.handlers());
        EXPECT_EQ(a.notices, 0) << "the answer comes in a later turn";
        EXPECT_TRUE(turnUntil([&] { return a.notices > 0; }));
        turnFor(20);
        EXPECT_EQ(a.notices, 1);
        return a;
    }
};


} // namespace

// Every argument reaches the program as it is: nothing of it is read by a shell.
TEST_F(DesktopTest, ChildArgumentsArePassedAsTheyAreAndTheOutputIsCollected) {
    // A shell would split, expand or run these words, and the second would leave a file named
    // pwned behind. The empty word at the end checks that an empty argument is not dropped.
    const std::vector<std::string> words { "a b", "$(touch " + (dir.path / "pwned").string() + ")", "; exit 7",
                                           "'\"q\"'", "*", "" };
    // printf repeats its format until the arguments run out, so each word comes back followed by a
    // bar: "a b" as "a b|", the empty word as a bare "|".
    std::vector<std::string> list { "%s|" };
    list.insert(list.end(), words.begin(), words.end());
    std::optional<ChildProcess::Result> result;
    std::string error;
    auto child = ChildProcess::start(loop, program("printf"), list, ChildProcess::Output::Collect,
                                     [&](const ChildProcess::Result& r) { result = r; }, &error);
    ASSERT_TRUE(child) << error;
    EXPECT_FALSE(result) << "the notice comes in a later turn";
    ASSERT_TRUE(turnUntil([&] { return result.has_value(); }));
    EXPECT_TRUE(result->exited);
    EXPECT_EQ(result->exitCode, 0);
    std::string want;
    for (auto& w : words)
        want += w + "|";
    EXPECT_EQ(result->output, want);
    EXPECT_FALSE(fs::exists(dir.path / "pwned"));
    EXPECT_FALSE(child->isRunning());
}

TEST_F(DesktopTest, ChildEndsAreReportedAndAClosedChildIsKilledWithoutANotice) {
    // The message goes to standard error, which has to arrive in errors with its newline kept,
    // next to the exit code.
    writeProgram(bin, "fails", args, "echo 'something broke' >&2\nexit 3");
    std::optional<ChildProcess::Result> result;
    auto child = ChildProcess::start(loop, (bin / "fails").string(), {}, ChildProcess::Output::Collect,
                                     [&](const ChildProcess::Result& r) { result = r; }, nullptr);
    ASSERT_TRUE(turnUntil([&] { return result.has_value(); }));
    EXPECT_EQ(result->exitCode, 3);
    EXPECT_EQ(result->errors, "something broke\n");

    int notices = 0;
    auto sleeper = ChildProcess::start(loop, program("sleep"), { "30" }, ChildProcess::Output::Discard,
                                       [&](const ChildProcess::Result&) { ++notices; }, nullptr);
    ASSERT_TRUE(sleeper);
    // Taken while the child runs, so that the process can still be looked up after close().
    const pid_t pid = sleeper->pid();
    turnFor(50);
    EXPECT_TRUE(sleeper->isRunning());
    sleeper->close();
    EXPECT_FALSE(sleeper->isRunning());
    // Signal 0 sends nothing and just looks the process up. A killed child that nobody has waited
    // for would still be found, so -1 shows that close() also reaped it, without a turn of the
    // loop in between.
    EXPECT_EQ(::kill(pid, 0), -1) << "killed and reaped";
    turnFor(50);
    EXPECT_EQ(notices, 0);

    std::string error;
    int number = 0;
    // A missing program fails in start() itself, with the system's error number handed out, and
    // not later through a notice.
    EXPECT_FALSE(ChildProcess::start(loop, (bin / "none").string(), {}, ChildProcess::Output::Discard, nullptr,
                                     &error, &number));
    EXPECT_EQ(number, ENOENT) << error;
    // A bare name is refused even though sleep is on the search path: start() wants the full path
    // that findProgram gives.
    EXPECT_FALSE(ChildProcess::start(loop, "sleep", {}, ChildProcess::Output::Discard, nullptr, &error));
}

// Programs are found only as executable files in absolute folders of the search path.
TEST_F(DesktopTest, ProgramsAreFoundOnlyInAbsoluteFolders) {
    writeProgram(bin, "zenity", args, "exit 0");
    // Written without execute permission, while the folder below has it but is no regular file.
    // Neither may count as a program.
    writeFile(bin / "plain", "not a program");
    fs::create_directories(bin / "folder");
    // Besides bin, the path holds a relative entry, an empty one between the two colons and a
    // folder that does not exist. The search has to pass over them.
    const std::string path = "relative:" + bin.string() + "::" + "/nonexistent";
    EXPECT_EQ(ChildProcess::findProgram("zenity", path), (bin / "zenity").string());
    EXPECT_EQ(ChildProcess::findProgram("plain", path), "");
    EXPECT_EQ(ChildProcess::findProgram("folder", path), "");
    // Joined to bin, this name would lead back to the real script, so the empty answer shows that
    // a name cannot carry a path of its own.
    EXPECT_EQ(ChildProcess::findProgram("../bin/zenity", path), "");
    const fs::path before = fs::current_path();
    // Now zenity does lie in the working folder, which is what an empty entry in a search path
    // traditionally means, so a search there would find it.
    fs::current_path(bin);
    EXPECT_EQ(ChildProcess::findProgram("zenity", ":relative"), "") << "the working folder is never searched";
    // The working folder belongs to the whole process, and this one is removed with the test. The
    // check above is an EXPECT, so this line runs even when it fails.
    fs::current_path(before);
}

// zenity gets the title and the one filter (with the capital forms of its patterns); what it
// prints is the picked file, its closing without a choice a cancel.
TEST_F(DesktopTest, ZenityPicksWithTheTitleAndTheFilter) {
    ScopedEnv display("DISPLAY", ":0");
    // The space and the quotes test the escaping in the url, and the capital extension is the case
    // for which the filter gets its capital forms.
    const fs::path cover = dir.path / "Foto Kelas \"3\".PNG";
    writeFile(cover, std::string(1234, 'x'));
    writeProgram(bin, "zenity", args, "printf '%s\\n' '" + cover.string() + "'");
    // Both programs are present, so the test shows which one is preferred, and the missing
    // argument file proves that this one was not started.
    writeProgram(bin, "kdialog", dir.path / "kdialog-args.txt", "exit 1");
    Answer a = pick(bin);
    EXPECT_EQ(a.kind, "selected");
    EXPECT_EQ(a.file.name, "Foto Kelas \"3\".PNG");
    EXPECT_EQ(a.file.size, 1234);
    EXPECT_EQ(a.file.nativePath, cover.string());
    EXPECT_EQ(a.file.url.rfind("file:///", 0), 0u);
    EXPECT_NE(a.file.url.find("Foto%20Kelas%20%223%22.PNG"), std::string::npos) << a.file.url;
    // The semicolons of the request become spaces, and the capital forms follow after all the
    // small ones.
    const std::vector<std::string> want { "--file-selection", "--title=Pilih Cover LKPD",
                                          "--file-filter=Gambar (*.jpg, *.jpeg, *.png) | *.jpg *.jpeg *.png *.JPG "
                                          "*.JPEG *.PNG" };
    EXPECT_EQ(readLines(args), want);
    EXPECT_FALSE(fs::exists(dir.path / "kdialog-args.txt")) << "kdialog is the fallback only";
}

TEST_F(DesktopTest, PickerEndsAreCancelsOrErrors) {
    ScopedEnv display("DISPLAY", ":0");
    struct Case {
        const char* body;
        const char* kind;
        int number;
    };
    // An exit code of 1 alone is no error: it is a cancel when the program stays quiet and an
    // error when it complains that it cannot open the display. For an error the number is the exit
    // code, or the negated signal for a killed program, so kill -9 gives -9.
    const Case cases[] = {
        { "exit 1", "cancelled", 0 },
        { "exit 0", "cancelled", 0 }, // nothing printed
        { "echo 'Gtk-WARNING: cannot open display: :0' >&2; exit 1", "error", 1 },
        { "echo 'zenity: broken' >&2; exit 5", "error", 5 },
        { "kill -9 $$", "error", -9 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        writeProgram(bin, "zenity", args, c.body);
        Answer a = pick(bin);
        EXPECT_EQ(a.kind, c.kind);
        EXPECT_EQ(a.error.number, c.number) << a.error.message;
    }
}

// kdialog stands in when zenity is missing; with neither, or without a display, the picker fails
// to open, in a later turn.
TEST_F(DesktopTest, PickerFallsBackToKdialogAndFailsWithoutEither) {
    const fs::path cover = dir.path / "sampul.jpg";
    writeFile(cover, "jpg");
    writeProgram(bin, "kdialog", args, "printf '%s\\n' '" + cover.string() + "'");
    {
        ScopedEnv display("DISPLAY", ":0");
        // HOME is passed to kdialog as the folder to start in, so it is set to a known one here.
        ScopedEnv home("HOME", dir.path.string());
        Answer a = pick(bin);
        EXPECT_EQ(a.kind, "selected");
        EXPECT_EQ(a.file.name, "sampul.jpg");
        // kdialog wants the patterns first and the label after the bar, the reverse of zenity's
        // order.
        const std::vector<std::string> want { "--title", "Pilih Cover LKPD", "--getopenfilename", dir.path.string(),
                                              "*.jpg *.jpeg *.png *.JPG *.JPEG *.PNG|Gambar (*.jpg, *.jpeg, *.png)" };
        EXPECT_EQ(readLines(args), want);
    }
    {
        // Both variables have to go, since a Wayland display would do as well. kdialog is still in
        // bin, so ENXIO stands for the missing display and not for a missing program.
        ScopedEnv display("DISPLAY", std::nullopt);
        ScopedEnv wayland("WAYLAND_DISPLAY", std::nullopt);
        Answer a = pick(bin);
        EXPECT_EQ(a.kind, "error");
        EXPECT_EQ(a.error.number, ENXIO);
    }
    {
        // With a display named, the search for a program is reached. The folder was never created,
        // so neither program is found and the number is ENOENT.
        ScopedEnv display("WAYLAND_DISPLAY", "wayland-0");
        Answer a = pick(dir.path / "empty");
        EXPECT_EQ(a.kind, "error");
        EXPECT_EQ(a.error.number, ENOENT);
    }
}

// Closing the handle closes the dialog: the program is killed and nothing is answered.
TEST_F(DesktopTest, AClosedPickerClosesItsDialog) {
    ScopedEnv display("DISPLAY", ":0");
    const fs::path pidFile = dir.path / "pid";
    // exec puts sleep in the place of the shell under the same process number, so the number in
    // the file is that of the process which has to die.
    writeProgram(bin, "zenity", args, "echo $$ > '" + pidFile.string() + "'\nexec sleep 30");
    DesktopFilePicker picker(loop, files);
    picker.setSearchPath(bin.string());
    Answer a;
    auto handle = picker.pick(COVER, a.handlers());
    // Waits for a line and not for the file, because the shell creates the file before echo writes
    // into it.
    ASSERT_TRUE(turnUntil([&] { return !readLines(pidFile).empty(); }));
    const pid_t pid = std::stoi(readLines(pidFile)[0]);
    EXPECT_EQ(::kill(pid, 0), 0);
    handle->close();
    EXPECT_EQ(::kill(pid, 0), -1) << "the dialog's process is gone";
    turnFor(50);
    EXPECT_EQ(a.notices, 0);
}

// The picked file is read off the main thread, whole; one that is larger than asked, or no
// regular file, fails; a closed read says nothing.
TEST_F(DesktopTest, ThePickedFileIsReadWithinItsLimit) {
    DesktopFilePicker picker(loop, files);
    const fs::path cover = dir.path / "sampul.png";
    writeFile(cover, std::string(5000, 'p'));
    struct Case {
        fs::path path;
        int64_t maxBytes;
        bool ok;
    };
    fs::create_directories(dir.path / "folder");
    // The file has 5000 bytes: a limit of 5000 still lets it through and 4999 does not, so the
    // limit is inclusive.
    const Case cases[] = {
        { cover, 5000, true },
        { cover, 4999, false },
        { dir.path / "folder", 5000, false },
        { dir.path / "missing.png", 5000, false },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string() + " " + std::to_string(c.maxBytes));
        std::optional<std::vector<uint8_t>> bytes;
        std::optional<std::string> error;
        auto handle = picker.read(DesktopFilePicker::describe(c.path.string()), c.maxBytes,
                                  { [&](std::vector<uint8_t> b) { bytes = std::move(b); },
                                    [&](const std::string& e) { error = e; } });
        EXPECT_FALSE(bytes || error) << "a later turn";
        ASSERT_TRUE(turnUntil([&] { return bytes || error; }));
        EXPECT_EQ(bytes.has_value(), c.ok) << error.value_or("");
        if (bytes) {
            EXPECT_EQ(bytes->size(), 5000u);
        }
    }
    int notices = 0;
    auto handle = picker.read(DesktopFilePicker::describe(cover.string()), 5000,
                              { [&](std::vector<uint8_t>) { ++notices; }, [&](const std::string&) { ++notices; } });
    // Closed before any turn has run, so even a read that has already finished must not be
    // delivered. The wait and the turns that follow give a leftover completion time to appear.
    handle->close();
    files.waitIdle();
    turnFor(30);
    EXPECT_EQ(notices, 0);
    // A picked folder or device has no size: the picker's caller can refuse it before reading.
    EXPECT_EQ(DesktopFilePicker::describe((dir.path / "folder").string()).size, 0);
    // This device would yield bytes without end, so its size has to come from the file's
    // description and not from reading it.
    EXPECT_EQ(DesktopFilePicker::describe("/dev/zero").size, 0);
}

// xdg-open gets the address as its one argument; only web addresses are opened.
TEST_F(DesktopTest, TheBrowserIsAskedThroughXdgOpenForWebAddressesOnly) {
    writeProgram(bin, "xdg-open", args, "exit 0");
    DesktopUrlOpener opener(loop);
    opener.setSearchPath(bin.string());
    EXPECT_TRUE(opener.open("http://127.0.0.1:8787/#karya"));
    // Once no child is running, the script has ended and its argument file is complete.
    ASSERT_TRUE(turnUntil([&] { return opener.running() == 0; }));
    EXPECT_EQ(readLines(args), std::vector<std::string> { "http://127.0.0.1:8787/#karya" });
    for (const char* refused : { "file:///etc/passwd", "--help", "javascript:alert(1)", "" }) {
        SCOPED_TRACE(refused);
        // Removes what the accepted address or an earlier pass left behind; otherwise the check
        // for a missing file could not tell whether the program ran.
        fs::remove(args);
        EXPECT_FALSE(opener.open(refused));
        turnFor(20);
        EXPECT_FALSE(fs::exists(args));
    }
    // With no xdg-open to be found, even a good web address is answered with false.
    DesktopUrlOpener none(loop);
    none.setSearchPath((dir.path / "empty").string());
    EXPECT_FALSE(none.open("https://example.org/"));
}
