#include "platform/core/LazyLibrary.h"

#include <dlfcn.h>

#include "platform/core/Log.h"

namespace velunta {

bool LazyLibrary::open() {
    std::call_once(m_once, [this] {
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
    if (!fn && m_handle) {
        m_error = m_soname + " has no " + name;
        trace("LIBRARY FUNCTION MISSING: ", m_error);
    }
    return fn;
}

} // namespace velunta
