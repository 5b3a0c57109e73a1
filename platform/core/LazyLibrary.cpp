/*
 * Opens a shared library at most once per object and looks up its functions, keeping a message
 * when either fails. Opening may first block on a single process-wide hold until the first frame
 * is shown. symbol() reads the handle without a lock, so open() must have returned before it.
 */
#include "platform/core/LazyLibrary.h"

#include <dlfcn.h>

#include <chrono>
#include <condition_variable>
#include <thread>

#include "platform/core/Log.h"

namespace velunta {

namespace {

struct FirstFrameHold {
    std::mutex mutex;
    std::condition_variable shown;
    bool holding { false };
    std::thread::id holder;
};

FirstFrameHold& firstFrameHold() {
    static FirstFrameHold hold;
    return hold;
}

void waitForFirstFrame() {
    FirstFrameHold& h = firstFrameHold();
    std::unique_lock lock(h.mutex);
    if (!h.holding || std::this_thread::get_id() == h.holder)
        return;
    // A timeout drops the hold for everyone, so libraries opened one after another lose the 500 ms
    // once, not each.
    if (!h.shown.wait_for(lock, std::chrono::milliseconds(LazyLibrary::FIRST_FRAME_WAIT_MS), [&] { return !h.holding; }))
        h.holding = false; // no frame came: do not hold anything longer
}

} // namespace

void LazyLibrary::holdOpeningUntilFirstFrame() {
    FirstFrameHold& h = firstFrameHold();
    std::lock_guard lock(h.mutex);
    h.holding = true;
    h.holder = std::this_thread::get_id();
}

void LazyLibrary::firstFrameShown() {
    FirstFrameHold& h = firstFrameHold();
    {
        std::lock_guard lock(h.mutex);
        h.holding = false;
    }
    h.shown.notify_all();
}

bool LazyLibrary::open() {
    std::call_once(m_once, [this] {
        if (m_start == Start::AfterFirstFrame)
            waitForFirstFrame();
        // A failed open is final: the lambda returns normally, so call_once never runs it again
        // and later calls return false.
        m_handle = dlopen(m_soname.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (m_handle) {
            trace("LIBRARY OPENED: ", m_soname);
        } else {
            const char* why = dlerror();
            m_error = "cannot open " + m_soname + ": " + (why ? why : "unknown error");
            trace("LIBRARY MISSING: ", m_error);
        }
    });
    return m_handle != nullptr;
}

void* LazyLibrary::symbol(const char* name) {
    void* fn = m_handle ? dlsym(m_handle, name) : nullptr;
    // With no handle, the message from open() stays in place.
    if (!fn && m_handle) {
        m_error = m_soname + " has no " + name;
        trace("LIBRARY FUNCTION MISSING: ", m_error);
    }
    return fn;
}

} // namespace velunta
