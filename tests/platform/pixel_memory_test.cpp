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

// A picture SDL lets go of keeps its touched pages for the next one of about its size; a calloc of
// it is cleared, a realloc within it stays and beyond it keeps the bytes.
TEST_F(PixelMemoryTest, ALargeBlockLetGoIsTakenAgainClearedOnCallocAndGrownWithItsBytes) {
    const size_t bytes = 5 * MB + 100;
    auto* p = static_cast<unsigned char*>(SDL_malloc(bytes));
    ASSERT_NE(p, nullptr);
    std::memset(p, 0xAB, bytes);
    const size_t keptBefore = PixelMemory::figures().keptFreeBytes;
    SDL_free(p);
    EXPECT_GE(PixelMemory::figures().keptFreeBytes, keptBefore + bytes);

    auto* q = static_cast<unsigned char*>(SDL_malloc(5 * MB));
    EXPECT_EQ(q, p);
    SDL_free(q);

    auto* zeroed = static_cast<unsigned char*>(SDL_calloc(5, MB));
    ASSERT_EQ(zeroed, p);
    EXPECT_EQ(std::vector<unsigned char>(zeroed, zeroed + 5 * MB), std::vector<unsigned char>(5 * MB, 0));

    zeroed[0] = 7;
    zeroed[5 * MB - 1] = 9;
    EXPECT_EQ(SDL_realloc(zeroed, bytes), zeroed);
    auto* grown = static_cast<unsigned char*>(SDL_realloc(zeroed, 7 * MB));
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown, zeroed);
    EXPECT_EQ(grown[0], 7);
    EXPECT_EQ(grown[5 * MB - 1], 9);
    grown[7 * MB - 1] = 1; // all of it is there
    SDL_free(grown);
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

// Freed blocks are kept up to the cap and all go back to the system when a module closes; blocks
// in use stay.
TEST_F(PixelMemoryTest, KeptBlocksStayUnderTheCapAndGoWhenAModuleCloses) {
    std::vector<void*> blocks;
    for (int i = 0; i < 6; ++i) {
        blocks.push_back(SDL_malloc(6 * MB));
        ASSERT_NE(blocks.back(), nullptr);
    }
    void* inUse = SDL_malloc(3 * MB);
    for (void* b : blocks)
        SDL_free(b);
    EXPECT_LE(PixelMemory::figures().keptFreeBytes, PixelMemory::KEPT_BYTES);
    EXPECT_GT(PixelMemory::figures().keptFreeBytes, 0u);

    const size_t mapped = PixelMemory::figures().mappedBytes;
    returnFreedMemory();
    EXPECT_EQ(PixelMemory::figures().keptFreeBytes, 0u);
    EXPECT_LT(PixelMemory::figures().mappedBytes, mapped);
    std::memset(inUse, 1, 3 * MB); // still SDL's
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
