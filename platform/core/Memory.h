#pragma once

namespace velunta {

// The allocator's settings for a long run. Pictures and sounds are large blocks that come and go
// with pages and modules. Left alone, the allocator raises its threshold for a block of its own
// mapping to the largest block ever freed, after which such blocks stay in the heaps of the threads
// that made them, and a long class session grows. Fixed thresholds keep every large block in a
// mapping of its own, given back when freed, and give back free space above 1 MB at a heap's top.
// Once per process, before the run's threads start.
void configureAllocator();

// Gives what the keepers hold and the free pages of every heap back to the system: after a
// module's close. Main thread.
void returnFreedMemory();

// Something that keeps freed memory a while for reuse (the renderer's texture pool) and lets go of
// it when returnFreedMemory() runs. Main thread; a keeper removes itself before it goes.
class FreedMemoryKeeper {
public:
    FreedMemoryKeeper();
    virtual ~FreedMemoryKeeper();
    FreedMemoryKeeper(const FreedMemoryKeeper&) = delete;
    FreedMemoryKeeper& operator=(const FreedMemoryKeeper&) = delete;
    virtual void letGo() = 0;
};

} // namespace velunta
