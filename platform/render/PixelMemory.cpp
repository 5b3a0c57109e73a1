#include "platform/render/PixelMemory.h"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/core/Memory.h"

namespace velunta {

namespace {

struct Block {
    char* base { nullptr };
    size_t capacity { 0 }; // whole pages
    size_t used { 0 };     // what the allocation asked for
    bool inUse { false };
    bool pending { false }; // still being touched by prepare()
};

struct Pool {
    std::mutex mutex;
    std::condition_variable prepared;
    std::vector<Block> blocks;
};

Pool& pool() {
    static Pool* p = new Pool(); // never destroyed: SDL may free after static destruction
    return *p;
}

size_t pageRounded(size_t bytes) {
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) / page * page;
}

char* mapBlock(size_t capacity) {
    void* p = mmap(nullptr, capacity, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return p == MAP_FAILED ? nullptr : static_cast<char*>(p);
}

// Under the pool's lock. The prepared blocks nothing has taken yet (the only ones not in use).
size_t untakenBytes(const Pool& pl) {
    size_t bytes = 0;
    for (const Block& b : pl.blocks)
        if (!b.inUse)
            bytes += b.capacity;
    return bytes;
}

// Under the pool's lock. The block holding `p` at its start, or null.
Block* findBlock(Pool& pl, const void* p) {
    for (Block& b : pl.blocks)
        if (b.base == p)
            return &b;
    return nullptr;
}

// A large allocation: a prepared block that fits without wasting more than an eighth of it (a
// block prepared for one picture is not taken by a smaller other), or a new mapping. Either is
// zero, as a calloc needs. Null when the system has no memory.
void* takeLarge(size_t bytes) {
    Pool& pl = pool();
    {
        std::unique_lock lock(pl.mutex);
        Block* best = nullptr;
        for (Block& b : pl.blocks)
            if (!b.inUse && b.capacity >= bytes && b.capacity - b.capacity / 8 <= bytes &&
                (!best || b.capacity < best->capacity))
                best = &b;
        if (best) {
            char* base = best->base;
            best->inUse = true;
            best->used = bytes;
            // One still being prepared is taken when it is ready: it was begun earlier for this.
            pl.prepared.wait(lock, [&] { return !findBlock(pl, base)->pending; });
            return base;
        }
    }
    const size_t capacity = pageRounded(bytes);
    char* base = mapBlock(capacity);
    if (!base)
        return nullptr;
    std::lock_guard lock(pl.mutex);
    pl.blocks.push_back({ base, capacity, bytes, true });
    return base;
}

// Under the pool's lock: a block SDL lets go of goes back to the system at once.
void release(Pool& pl, Block* b) {
    munmap(b->base, b->capacity);
    *b = pl.blocks.back();
    pl.blocks.pop_back();
}

void* sdlMalloc(size_t bytes) {
    return bytes >= PixelMemory::LARGE_BYTES ? takeLarge(bytes) : std::malloc(bytes);
}

void* sdlCalloc(size_t count, size_t size) {
    if (size != 0 && count > SIZE_MAX / size)
        return nullptr;
    const size_t bytes = count * size;
    return bytes >= PixelMemory::LARGE_BYTES ? takeLarge(bytes) : std::calloc(count, size);
}

void sdlFree(void* p) {
    if (!p)
        return;
    Pool& pl = pool();
    {
        std::lock_guard lock(pl.mutex);
        if (Block* b = findBlock(pl, p)) {
            release(pl, b);
            return;
        }
    }
    std::free(p);
}

void* sdlRealloc(void* p, size_t bytes) {
    if (!p)
        return sdlMalloc(bytes);
    Pool& pl = pool();
    size_t used = 0;
    {
        std::lock_guard lock(pl.mutex);
        Block* b = findBlock(pl, p);
        if (!b)
            return std::realloc(p, bytes); // the allocator's own, whatever its new size
        if (bytes <= b->capacity) {
            b->used = bytes;
            return p;
        }
        used = b->used;
    }
    void* q = sdlMalloc(bytes);
    if (!q)
        return nullptr;
    std::memcpy(q, p, used);
    sdlFree(p);
    return q;
}

// Prepared blocks nothing took go back to the system when a module closes.
class KeptBlocks final : public FreedMemoryKeeper {
public:
    void letGo() override {
        Pool& pl = pool();
        std::lock_guard lock(pl.mutex);
        std::erase_if(pl.blocks, [](const Block& b) {
            const bool unused = !b.inUse && !b.pending;
            if (unused)
                munmap(b.base, b.capacity);
            return unused;
        });
    }
};

} // namespace

void PixelMemory::install() {
    static std::once_flag once;
    std::call_once(once, [] {
        static KeptBlocks keeper;
        SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree);
    });
}

void PixelMemory::prepare(size_t bytes) {
    const size_t capacity = pageRounded(std::max(bytes, LARGE_BYTES));
    Pool& pl = pool();
    {
        std::lock_guard lock(pl.mutex);
        if (untakenBytes(pl) + capacity > KEPT_BYTES)
            return;
    }
    char* base = mapBlock(capacity);
    if (!base)
        return;
    {
        std::lock_guard lock(pl.mutex);
        pl.blocks.push_back({ base, capacity, 0, false, true });
    }
    static const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    for (size_t at = 0; at < capacity; at += page)
        base[at] = 0;
    {
        std::lock_guard lock(pl.mutex);
        findBlock(pl, base)->pending = false;
    }
    pl.prepared.notify_all();
}

PixelMemory::Figures PixelMemory::figures() {
    Pool& pl = pool();
    std::lock_guard lock(pl.mutex);
    Figures f;
    f.blocks = pl.blocks.size();
    f.keptFreeBytes = untakenBytes(pl);
    for (const Block& b : pl.blocks)
        f.mappedBytes += b.capacity;
    return f;
}

} // namespace velunta
