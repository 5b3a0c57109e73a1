/*
 * Sets fixed allocator thresholds on glibc and keeps a list of the live keepers.
 */
#include "platform/core/Memory.h"

#include <cstdlib> // defines __GLIBC__ on glibc
#include <vector>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace velunta {

namespace {
constexpr int OWN_MAPPING_BYTES = 512 * 1024;
constexpr int HEAP_TOP_KEPT_BYTES = 1024 * 1024;

std::vector<FreedMemoryKeeper*>& keepers() {
    // Made on first use, so a keeper with static storage can register at any time.
    static std::vector<FreedMemoryKeeper*> all;
    return all;
}
} // namespace

FreedMemoryKeeper::FreedMemoryKeeper() { keepers().push_back(this); }

FreedMemoryKeeper::~FreedMemoryKeeper() { std::erase(keepers(), this); }

void configureAllocator() {
#if defined(__GLIBC__)
    mallopt(M_MMAP_THRESHOLD, OWN_MAPPING_BYTES);
    mallopt(M_TRIM_THRESHOLD, HEAP_TOP_KEPT_BYTES);
#endif
}

void returnFreedMemory() {
    for (FreedMemoryKeeper* k : std::vector<FreedMemoryKeeper*>(keepers()))
        k->letGo();
#if defined(__GLIBC__)
    // Runs after the keepers, so that what they have just freed is trimmed too.
    malloc_trim(0);
#endif
}

} // namespace velunta
