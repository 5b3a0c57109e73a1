#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/core/Memory.h"
#include "platform/render/PixelMemory.h"

using namespace velunta;

namespace {

constexpr size_t MB = 1 << 20;

class PixelMemoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        PixelMemory::install();
        returnFreedMemory(); // what earlier tests let go of
    }
};

} // namespace

// A large block is SDL's alone and goes back to the system when SDL lets go of it; a calloc is
// zero, a realloc within the block stays and beyond it keeps the bytes.
TEST_F(PixelMemoryTest, ALargeBlockIsZeroedOnCallocGrownWithItsBytesAndGivenBack) {
    const size_t mapped = PixelMemory::figures().mappedBytes;
    auto* zeroed = static_cast<unsigned char*>(SDL_calloc(5, MB));
    ASSERT_NE(zeroed, nullptr);
    EXPECT_GE(PixelMemory::figures().mappedBytes, mapped + 5 * MB);
    EXPECT_EQ(std::vector<unsigned char>(zeroed, zeroed + 5 * MB), std::vector<unsigned char>(5 * MB, 0));
    zeroed[0] = 7;
    zeroed[5 * MB - 101] = 9;
    EXPECT_EQ(SDL_realloc(zeroed, 5 * MB - 100), zeroed);
    auto* grown = static_cast<unsigned char*>(SDL_realloc(zeroed, 7 * MB));
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, zeroed);
    EXPECT_EQ(grown[0], 7);
    EXPECT_EQ(grown[5 * MB - 101], 9);
    grown[7 * MB - 1] = 1; // all of it is there
    SDL_free(grown);
    EXPECT_EQ(PixelMemory::figures().mappedBytes, mapped);
}

// A block prepared for one picture is not spent on a smaller other; the picture it was prepared for
// takes it.
TEST_F(PixelMemoryTest, APreparedBlockGoesToThePictureOfItsSize) {
    PixelMemory::prepare(8 * MB);
    const size_t kept = PixelMemory::figures().keptFreeBytes;
    ASSERT_GE(kept, 8 * MB);
    void* smaller = SDL_malloc(4 * MB);
    EXPECT_EQ(PixelMemory::figures().keptFreeBytes, kept);
    void* itsOwn = SDL_malloc(8 * MB - 100);
    EXPECT_LE(PixelMemory::figures().keptFreeBytes, kept - 8 * MB);
    SDL_free(smaller);
    SDL_free(itsOwn);
}

// Prepared blocks stay under their cap and go back to the system when a module closes, before
// anything takes them.
TEST_F(PixelMemoryTest, PreparedBlocksStayUnderTheCapAndGoWhenAModuleCloses) {
    for (int i = 0; i < 6; ++i)
        PixelMemory::prepare(6 * MB);
    EXPECT_LE(PixelMemory::figures().keptFreeBytes, PixelMemory::KEPT_BYTES);
    EXPECT_GE(PixelMemory::figures().keptFreeBytes, 4 * 6 * MB);
    void* inUse = SDL_malloc(6 * MB);
    const size_t mapped = PixelMemory::figures().mappedBytes;
    returnFreedMemory();
    EXPECT_EQ(PixelMemory::figures().keptFreeBytes, 0u);
    EXPECT_EQ(PixelMemory::figures().mappedBytes, mapped - 3 * 6 * MB);
    std::memset(inUse, 1, 6 * MB); // still SDL's
    SDL_free(inUse);
}

// Small allocations are the allocator's own, and memory SDL took from it before (without these
// functions) is freed right.
TEST_F(PixelMemoryTest, SmallAndEarlierAllocationsAreTheAllocatorsOwn) {
    const size_t kept = PixelMemory::figures().keptFreeBytes;
    void* small = SDL_malloc(100);
    ASSERT_NE(small, nullptr);
    small = SDL_realloc(small, 4000);
    ASSERT_NE(small, nullptr);
    SDL_free(small);
    void* earlier = std::malloc(2 * MB);
    ASSERT_NE(earlier, nullptr);
    earlier = SDL_realloc(earlier, 3 * MB); // still the allocator's
    SDL_free(earlier);
    EXPECT_EQ(PixelMemory::figures().keptFreeBytes, kept);
    EXPECT_EQ(SDL_calloc(SIZE_MAX / 2, 4), nullptr); // a size that overflows
}
