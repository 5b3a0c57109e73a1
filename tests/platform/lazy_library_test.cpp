#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/core/LazyLibrary.h"

using namespace velunta;

// At start-up a library that a worker opens waits for the first frame, unless the first frame
// draws with it; the thread that holds the opening (the main one) does not wait, and a missing
// library is a clear error.
TEST(LazyLibrary, WorkerOpeningWaitsForTheFirstFrameAndTheMainThreadNever) {
    static LazyLibrary onWorker("libz.so.1");
    static LazyLibrary onMain("libm.so.6");
    static LazyLibrary forFirstFrame("libdl.so.2", LazyLibrary::Start::ForFirstFrame);
    static LazyLibrary missing("libvelunta-no-such-library.so.0");
    LazyLibrary::holdOpeningUntilFirstFrame();
    std::atomic<bool> opened { false };
    std::thread worker([&] { opened = onWorker.open(); });
    std::thread drawingLibrary([&] { EXPECT_TRUE(forFirstFrame.open()); });
    drawingLibrary.join(); // before the first frame
    EXPECT_TRUE(onMain.open());
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(opened.load());
    LazyLibrary::firstFrameShown();
    worker.join();
    EXPECT_TRUE(opened.load());
    int (*zlibVersion)() = nullptr;
    EXPECT_FALSE(onWorker.bind(zlibVersion, "no_such_function"));
    EXPECT_NE(onWorker.error().find("no_such_function"), std::string::npos);

    EXPECT_FALSE(missing.open());
    EXPECT_NE(missing.error().find("libvelunta-no-such-library.so.0"), std::string::npos);
}
