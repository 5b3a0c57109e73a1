/*
 * Checks the content store against a real folder on disk: which paths it accepts, how writes
 * become visible, what it reads and what it clears at start-up. The fixture joins a Files object
 * to an EventLoop that the test turns by hand, so a write is started and the loop is then run
 * until the notice of its end arrives. Tests also set up and inspect the disk with std::filesystem
 * directly, which lets them build states that Files refuses to make and compare its answers with
 * what is there.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

#include "TestFolder.h"
#include "platform/core/EventLoop.h"
#include "platform/fs/ContentPath.h"
#include "platform/fs/ContentWriter.h"
#include "platform/fs/Files.h"

using namespace velunta;
namespace fs = std::filesystem;

namespace {

struct TempDir : TestFolder {
    TempDir() : TestFolder("fs") {}
};

// Goes around Files, so a test can also place files that Files would refuse. Parent folders come
// first because a stream does not create them, and the temporary stream is closed at the end of
// its statement.
void writeText(const fs::path& p, const std::string& text) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

std::string readText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every temporary left anywhere under the folder.
std::vector<std::string> temporariesUnder(const fs::path& dir) {
    std::vector<std::string> found;
    // Linked folders are not entered by default, so the scan stays inside dir. A missing dir
    // throws, which fails the test.
    for (auto& e : fs::recursive_directory_iterator(dir))
        if (ContentPath::isTemporaryName(e.path().filename().string()))
            found.push_back(e.path().string());
    return found;
}

// done separates a write that failed from one whose notice has not come; ok and error mean
// something only once it is true.
struct WriteResult {
    bool done { false };
    bool ok { false };
    std::string error;
    std::thread::id thread;
};

struct FilesFixture : ::testing::Test {
    TempDir dir;
    ManualClock clock;
    // Members are built in this order and destroyed in reverse. files is made from loop and dir,
    // so it has to follow them, and it ends before they do.
    EventLoop loop { clock };
    Files files { loop, dir.path.string(), dir.path.string() + "/install" };

    WriteResult write(const std::string& rel, const std::string& bytes) {
        WriteResult r;
        files.writeFileAtomic(rel, std::vector<uint8_t>(bytes.begin(), bytes.end()), [&](bool ok, const std::string& error) {
            r = { true, ok, error, std::this_thread::get_id() };
        });
        // Bounded, so a notice that does not come fails the expectation below instead of hanging
        // the run.
        for (int i = 0; i < 400 && !r.done; ++i) {
            loop.waitForPost(50);
            loop.runCompletions();
        }
        EXPECT_TRUE(r.done) << rel;
        return r;
    }
    fs::path content(const std::string& rel) { return dir.path / "content" / rel; }
};

} // namespace

namespace {

// "dddddddd/dddddddd/.../x" of exactly `size` bytes, every segment short.
std::string pathOfLength(size_t size) {
    std::string p;
    // Adds 9 characters a turn while more than 10 are missing, which leaves 2 to 10 for the last
    // segment when size is above 10, so the path does not end in a slash. For 1024, 113 turns give
    // 1017 characters and 7 x's complete it.
    while (p.size() + 10 < size)
        p += "dddddddd/";
    return p + std::string(size - p.size(), 'x');
}

} // namespace

TEST(ContentPath, GoodAndHostilePaths) {
    struct Case {
        std::string path;
        bool good;
    };
    // Limits are pinned from both sides: a segment of 200 characters passes and 201 does not, a
    // path of 1024 passes and 1025 does not. The explicit length of 12 keeps the null character
    // inside its string.
    const Case cases[] = {
        { "image/menu/bg_menu_clean.png", true },
        { "audio/materi1.mp3", true },
        { "video/pedaq_api.mp4", true },
        { "a", true },
        { "image/..hidden/x.png", true }, // ".." only as a whole segment is special
        { "image/caf\xc3\xa9.png", true },
        { "image/a b.png", true },
        { "", false },
        { "/etc/passwd", false },
        { "../x", false },
        { "image/../../x", false },
        { "..", false },
        { ".", false },
        { "./image/x.png", false },
        { "image/./x.png", false },
        { "image//x.png", false },
        { "image/", false },
        { "image\\x.png", false },
        { "..\\..\\x", false },
        { std::string("image/x\0.png", 12), false },
        { "image/x\n.png", false },
        { "image/x\t.png", false },
        { "image/x\x7f.png", false },
        { "image/.x.png.part-abc123", false }, // a write in progress is never content
        { "image/" + std::string(200, 'n'), true },
        { "image/" + std::string(201, 'n'), false },
        { pathOfLength(1024), true },
        { pathOfLength(1025), false },
    };
    for (const auto& c : cases) {
        std::string error = ContentPath::check(c.path);
        EXPECT_EQ(error.empty(), c.good) << "path: " << c.path << " error: " << error;
        // Rows are left out where the message cannot quote the path unchanged, because it has
        // control characters or is cut for length. The empty path is left out because find("")
        // succeeds in any text.
        if (!c.good && !c.path.empty() && c.path.size() < 1024 && c.path.find('\0') == std::string::npos &&
            c.path.find('\n') == std::string::npos && c.path.find('\t') == std::string::npos &&
            c.path.find('\x7f') == std::string::npos) {
            EXPECT_NE(error.find(c.path), std::string::npos) << "error does not name the path: " << error;
        }
    }
    // A control character is shown escaped, so the message stays one readable line; a path too
    // long is cut in it.
    EXPECT_NE(ContentPath::check("a\nb").find("a\\x0ab"), std::string::npos);
    EXPECT_LT(ContentPath::check(std::string(1 << 20, 'd')).size(), 200u);
}

TEST_F(FilesFixture, FoldersNativePathsAndUrls) {
    EXPECT_EQ(files.storageDir(), dir.path.string());
    EXPECT_EQ(files.contentDir(), dir.path.string() + "/content");
    EXPECT_EQ(files.moduleDir(), dir.path.string() + "/install/modules");
    EXPECT_EQ(files.contentNativePath("image/menu/x.png"), (dir.path / "content/image/menu/x.png").string());
    EXPECT_EQ(files.contentUrl("image/a b#1.png"), "file://" + dir.path.string() + "/content/image/a%20b%231.png");

    std::string error;
    EXPECT_EQ(files.contentNativePath("../secret", &error), "");
    EXPECT_NE(error.find("../secret"), std::string::npos);
    EXPECT_EQ(files.contentUrl("/etc/passwd"), "");

    EXPECT_FALSE(files.contentExists("image/menu/x.png"));
    writeText(content("image/menu/x.png"), "x");
    EXPECT_TRUE(files.contentExists("image/menu/x.png"));
    // A refused path is never present, even when something exists where it points.
    writeText(dir.path / "outside.txt", "x");
    EXPECT_FALSE(files.contentExists("../outside.txt"));

    EXPECT_TRUE(files.createContentDirectory("a/b/c"));
    EXPECT_TRUE(fs::is_directory(content("a/b/c")));
    EXPECT_FALSE(files.contentExists("a/b/c"));
    EXPECT_FALSE(files.createContentDirectory("a/../../b", &error));
    // From the content folder, a/../../b leads to b beside it, so this is where a folder made by
    // mistake would appear.
    EXPECT_FALSE(fs::exists(dir.path / "b"));
}

TEST_F(FilesFixture, AtomicWriteCreatesFoldersReplacesAndCompletesOnMainThread) {
    auto r = write("image/materi1/card.png", "first");
    EXPECT_TRUE(r.ok) << r.error;
    // The notice has to arrive on the thread that turns the loop, which here is the test's own.
    EXPECT_EQ(r.thread, std::this_thread::get_id());
    EXPECT_EQ(readText(content("image/materi1/card.png")), "first");

    EXPECT_TRUE(write("image/materi1/card.png", "second, longer").ok);
    EXPECT_EQ(readText(content("image/materi1/card.png")), "second, longer");

    // An empty body is a real (empty) file and counts as present.
    EXPECT_TRUE(write("audio/empty.mp3", "").ok);
    EXPECT_TRUE(files.contentExists("audio/empty.mp3"));
    EXPECT_EQ(fs::file_size(content("audio/empty.mp3")), 0u);
    EXPECT_TRUE(temporariesUnder(dir.path).empty());
}

TEST_F(FilesFixture, FailedWritesLeaveNothingAtThePath) {
    // Refused before any file is touched; the notice still comes on the main thread.
    auto refused = write("../escape.txt", "x");
    EXPECT_FALSE(refused.ok);
    EXPECT_NE(refused.error.find("../escape.txt"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir.path / "escape.txt"));

    // The target folder cannot be made: a file stands where it should be.
    writeText(content("blocker"), "x");
    auto noFolder = write("blocker/x.png", "data");
    EXPECT_FALSE(noFolder.ok);
    EXPECT_FALSE(noFolder.error.empty());

    // The rename fails: a non-empty folder occupies the path.
    writeText(content("image/taken/inner.txt"), "x");
    auto noRename = write("image/taken", "data");
    EXPECT_FALSE(noRename.ok);
    EXPECT_TRUE(fs::is_directory(content("image/taken")));

    // The write fails part-way (file size limit: the disk "fills" after 1000 bytes).
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old {};
    getrlimit(RLIMIT_FSIZE, &old);
    // Only the soft limit is lowered, since an ordinary process may raise it again up to the hard
    // limit. The signal is ignored first because its default action ends the process; once
    // ignored, writing past 1000 bytes returns an error instead.
    rlimit small = old;
    small.rlim_cur = 1000;
    setrlimit(RLIMIT_FSIZE, &small);
    auto partial = write("video/big.mp4", std::string(64 * 1024, 'v'));
    // The limit holds for the whole process, so it is lifted before the expectations report. It
    // also has to go before the signal gets its default action back.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_FALSE(partial.ok);
    EXPECT_FALSE(fs::exists(content("video/big.mp4")));
    EXPECT_FALSE(files.contentExists("video/big.mp4"));

    EXPECT_TRUE(temporariesUnder(dir.path).empty());
}

TEST(FilesStartup, StaleTemporariesAreRemovedAndNeverContent) {
    TempDir dir;
    writeText(dir.path / "content/image/.bg.png.part-x1y2z3", "half");
    writeText(dir.path / "content/.top.mp3.part-q", "half");
    writeText(dir.path / "content/image/bg.png", "whole");
    ManualClock clock;
    EventLoop loop(clock);
    Files files(loop, dir.path.string(), dir.path.string());
    // Checked before waitIdle, so the answer must come from the name, whether or not the sweep has
    // got to the file.
    EXPECT_FALSE(files.contentExists("image/.bg.png.part-x1y2z3"));
    // The sweep may still be running when the constructor returns; without this wait the scan
    // could find files it has yet to remove.
    files.waitIdle();
    EXPECT_TRUE(temporariesUnder(dir.path).empty());
    EXPECT_TRUE(files.contentExists("image/bg.png"));
}

TEST_F(FilesFixture, StreamedWritesAreWholeOrLeaveNothing) {
    const std::string rel = "video/pedaq_api.mp4";
    auto commit = [&](std::shared_ptr<ContentWriter> writer) {
        WriteResult r;
        files.commitWrite(std::move(writer), [&](bool ok, const std::string& error) {
            r = { true, ok, error, std::this_thread::get_id() };
        });
        for (int i = 0; i < 400 && !r.done; ++i)
            loop.waitForPost(50), loop.runCompletions();
        return r;
    };
    auto writer = files.beginWrite(rel);
    ASSERT_TRUE(writer);
    std::string error;
    for (int i = 0; i < 3; ++i) {
        const std::string piece(1000, static_cast<char>('a' + i));
        ASSERT_TRUE(writer->append(reinterpret_cast<const uint8_t*>(piece.data()), piece.size(), &error)) << error;
    }
    // Until the commit the path holds nothing.
    EXPECT_FALSE(files.contentExists(rel));
    auto r = commit(writer);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_EQ(readText(content(rel)), std::string(1000, 'a') + std::string(1000, 'b') + std::string(1000, 'c'));

    // Discarded or dropped before the commit: the file there stays as it was, no temporary is left.
    auto discarded = files.beginWrite(rel);
    discarded->append(reinterpret_cast<const uint8_t*>("new"), 3, &error);
    discarded->discard();
    EXPECT_FALSE(discarded->append(reinterpret_cast<const uint8_t*>("x"), 1, &error));
    { files.beginWrite(rel)->append(reinterpret_cast<const uint8_t*>("new"), 3, &error); }
    // 3000 is the size from the first commit; had either "new" gone through, the file would be 3
    // bytes long. The second writer was dropped at the end of its statement, with no commit.
    EXPECT_EQ(fs::file_size(content(rel)), 3000u);
    EXPECT_TRUE(temporariesUnder(dir.path).empty());

    // Nothing appended: an empty file.
    EXPECT_TRUE(commit(files.beginWrite("audio/empty.mp3")).ok);
    EXPECT_EQ(fs::file_size(content("audio/empty.mp3")), 0u);
    EXPECT_EQ(files.beginWrite("../x.mp3", &error), nullptr);
    EXPECT_NE(error.find("../x.mp3"), std::string::npos);
}

TEST_F(FilesFixture, SymbolicLinksInTheStoreAreNeverFollowed) {
    // Repeats the store's image/menu layout outside it, so a link that was followed would find a
    // real file and show up as a success.
    const fs::path outside = dir.path / "outside";
    fs::create_directories(outside / "image/menu");
    writeText(outside / "secret.png", "secret");
    writeText(outside / "image/menu/bg.png", "outside picture");
    std::string error;
    std::vector<uint8_t> bytes;

    // A link to a file outside: not present, not readable, and a write replaces the link itself.
    writeText(content("image/keep.png"), "kept");
    fs::create_symlink(outside / "secret.png", content("image/linked.png"));
    EXPECT_FALSE(files.contentExists("image/linked.png"));
    EXPECT_FALSE(files.readContentFile("image/linked.png", 1 << 20, bytes, &error));
    EXPECT_NE(error.find("symbolic link"), std::string::npos) << error;
    EXPECT_TRUE(write("image/linked.png", "fetched").ok);
    EXPECT_FALSE(fs::is_symlink(content("image/linked.png")));
    EXPECT_EQ(readText(content("image/linked.png")), "fetched");
    EXPECT_EQ(readText(outside / "secret.png"), "secret");

    // A linked folder, inside the store or the store itself: neither read nor written through.
    for (const char* linked : { "image/menu", "content" }) {
        SCOPED_TRACE(linked);
        fs::path at = std::string(linked) == "content" ? dir.path / "content" : content(linked);
        // The name has to be free before a link can take it. In the second round this clears the
        // whole store, including what the first part of the test wrote.
        fs::remove_all(at);
        // In both rounds image/menu/bg.png would lead to the same outside picture: straight into
        // outside/image/menu, or through outside as the root.
        fs::create_symlink(std::string(linked) == "content" ? outside : outside / "image/menu", at);
        EXPECT_FALSE(files.contentExists("image/menu/bg.png"));
        EXPECT_FALSE(files.readContentFile("image/menu/bg.png", 1 << 20, bytes, &error));
        auto r = write("image/menu/new.png", "new");
        EXPECT_FALSE(r.ok);
        EXPECT_NE(r.error.find("symbolic link"), std::string::npos) << r.error;
        EXPECT_FALSE(fs::exists(outside / "image/menu/new.png"));
        EXPECT_FALSE(fs::exists(outside / "new.png"));
        EXPECT_FALSE(files.createContentDirectory("image/menu/sub"));
        // Removes the link and not what it points to. A real folder then takes its place, so the
        // next round starts from an ordinary store.
        fs::remove(at);
        fs::create_directories(at);
    }
    EXPECT_EQ(readText(outside / "image/menu/bg.png"), "outside picture");
}

TEST_F(FilesFixture, OnlyRegularFilesAreReadAndNeverBeyondTheirLimit) {
    std::string error;
    std::vector<uint8_t> bytes;
    fs::create_directories(content("image"));
    ASSERT_EQ(::mkfifo(content("image/fifo.png").c_str(), 0644), 0);
    fs::create_directories(content("image/folder.png"));
    fs::create_symlink("/dev/zero", content("image/zero.png"));
    writeText(content("image/big.png"), std::string(5000, 'b'));
    writeText(content("image/ok.png"), "ok");
    // Each fails at once: a FIFO without a writer never blocks the reader.
    for (const char* rel :
         { "image/fifo.png", "image/folder.png", "image/zero.png", "image/big.png", "image/none.png" }) {
        SCOPED_TRACE(rel);
        EXPECT_FALSE(files.readContentFile(rel, 4096, bytes, &error));
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(bytes.empty());
        // big.png is too large for this read but still a regular file, so it alone counts as
        // present.
        EXPECT_EQ(files.contentExists(rel), std::string(rel) == "image/big.png");
    }
    ASSERT_TRUE(files.readContentFile("image/ok.png", 4096, bytes, &error)) << error;
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "ok");
}

TEST(FilesStartup, TheSweepLeavesTemporariesThatARunningWriterHolds) {
    TempDir dir;
    ManualClock clock;
    EventLoop loop(clock);
    Files first(loop, dir.path.string(), dir.path.string());
    // Lets the first instance finish its own sweep, so that the second one's is the sweep under
    // test.
    first.waitIdle();
    // The first instance is mid-save when a second one opens the same store.
    auto writer = first.beginWrite("video/pedaq_api.mp4");
    std::string error;
    ASSERT_TRUE(writer->append(reinterpret_cast<const uint8_t*>("half"), 4, &error)) << error;
    // A stale temporary beside the held one proves that the second sweep ran: this one must go
    // while the other stays.
    writeText(dir.path / "content/video/.old.mp4.part-stale1", "left by a run that died");
    {
        Files second(loop, dir.path.string(), dir.path.string());
        second.waitIdle();
    }
    ASSERT_TRUE(writer->append(reinterpret_cast<const uint8_t*>(" and the rest"), 13, &error)) << error;
    // On POSIX an append can succeed even after the file's name is removed, so it is the commit
    // and the text read back that show the sweep spared it.
    EXPECT_TRUE(writer->commit(&error)) << error;
    EXPECT_EQ(readText(dir.path / "content/video/pedaq_api.mp4"), "half and the rest");
    EXPECT_TRUE(temporariesUnder(dir.path).empty());
}
