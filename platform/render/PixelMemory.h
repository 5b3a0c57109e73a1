#pragma once
#include <cstddef>

namespace velunta {

// Where SDL keeps its pictures (the stage, the window's picture, textures, decoded pictures). A
// block of that size is fresh memory, and the first write to each of its pages costs a fault:
// milliseconds for a stage-sized picture, paid on the thread that makes it. SDL's large
// allocations are therefore mappings of our own, some of which can be prepared ahead by another
// thread (touched, kept until SDL asks for a block of about their size or returnFreedMemory()
// runs); a block SDL lets go of goes back to the system. Small allocations are the allocator's.
namespace PixelMemory {

// From here on SDL allocates through these functions. Before SDL's first allocation if it can
// be; memory SDL took before is still freed right. Once per process; any thread.
void install();

// Maps a block of at least `bytes`, touches every page of it on the calling thread and keeps it
// for SDL's next allocation of about that size (one asking while it is being touched waits for
// it): the stage's and the window's pictures, prepared while the window opens. Nothing when the
// prepared blocks would pass KEPT_BYTES.
void prepare(size_t bytes);

// Large allocations start here.
constexpr size_t LARGE_BYTES = 1 << 20;
// Prepared blocks not yet taken, at most.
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
