#pragma once
#include <cstddef>

namespace velunta {

// Where SDL keeps its pictures (the stage, the window's picture, textures, decoded pictures and
// glyphs). Every allocator block of that size is a fresh mapping (platform/core/Memory.h), and the
// first write to each of its pages costs a fault: milliseconds for a stage-sized picture, paid on
// the thread that draws. SDL's large allocations therefore come from mappings of our own, which
// are kept touched when SDL lets go of them (up to KEPT_BYTES, until returnFreedMemory()) and can
// be prepared ahead on another thread; small ones go to the allocator as before.
namespace PixelMemory {

// From here on SDL allocates through these functions. Before SDL's first allocation if it can
// be; memory SDL took before is still freed right. Once per process; any thread.
void install();

// Maps a block of at least `bytes`, touches every page of it on the calling thread and keeps it
// for SDL's next allocation of about that size: the stage's picture, made while the window opens.
void prepare(size_t bytes);

// Large allocations start here.
constexpr size_t LARGE_BYTES = 1 << 20;
// Free blocks kept touched for reuse, at most.
constexpr size_t KEPT_BYTES = 24u << 20;

// What is mapped and how much of it is free (tests).
struct Figures {
    size_t mappedBytes { 0 };
    size_t keptFreeBytes { 0 };
    size_t blocks { 0 };
};
Figures figures();

} // namespace PixelMemory

} // namespace velunta
