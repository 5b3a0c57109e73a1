/*
 * Turns a key into an opened library on one worker thread and hands the result to its handle
 * through the event loop. load() queues a job; workerMain() checks the file, calls dlopen() and
 * posts the outcome, which either reaches a handle still loading or closes the library again.
 * m_mutex guards the queue and the quit flag. m_handles has no lock, so load() and the handles'
 * destructors must stay on one thread. Each queued job owes the loop one endAsync(), paid by the
 * worker or by the destructor.
 */
#include "platform/module/ModuleLoader.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>

#include <cstring>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/core/Log.h"

namespace velunta {

namespace {
constexpr size_t MAX_KEY_LENGTH = 64;

// The dynamic loader maps a library's segments straight from the file, and touching a mapped page
// beyond the end of a cut-short file kills the process (SIGBUS). So the file is read first and
// every table and segment the loader will map must lie inside it. Returns "" when it does.
std::string checkLibraryFile(const std::filesystem::path& path, const std::string& relative) {
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return relative + ": cannot be read";
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad())
        return relative + ": read error";
    const uint64_t size = bytes.size();
    ElfW(Ehdr) eh;
    // The size is tested first, so neither the comparison nor the copy below reads past a very
    // short file.
    if (size < sizeof eh || std::memcmp(bytes.data(), ELFMAG, SELFMAG) != 0)
        return relative + ": not a shared library (no ELF header)";
    std::memcpy(&eh, bytes.data(), sizeof eh);
    const int wantClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    if (eh.e_ident[EI_CLASS] != wantClass || eh.e_type != ET_DYN)
        return relative + ": not a shared library for this machine";
    auto truncated = [&](uint64_t needed) {
        return relative + ": file is truncated (" + std::to_string(size) + " bytes, needs " + std::to_string(needed) + ")";
    };
    if (eh.e_phentsize != sizeof(ElfW(Phdr)))
        return relative + ": damaged program header table";
    const uint64_t phEnd = uint64_t(eh.e_phoff) + uint64_t(eh.e_phnum) * eh.e_phentsize;
    // The offset is also tested alone because the sum can wrap: an offset near the top of 64 bits
    // plus the table size may come out small.
    if (eh.e_phoff > size || phEnd > size)
        return truncated(phEnd);
    for (int i = 0; i < eh.e_phnum; ++i) {
        ElfW(Phdr) ph;
        std::memcpy(&ph, bytes.data() + eh.e_phoff + uint64_t(i) * eh.e_phentsize, sizeof ph);
        // Uses the size in the file, not in memory, since zero-filled data takes no file bytes. A
        // segment at 4096 with 1000 bytes needs 5096, so a 5000-byte file is refused.
        const uint64_t end = uint64_t(ph.p_offset) + ph.p_filesz;
        if (ph.p_offset > size || end > size)
            return truncated(end);
    }
    // Section headers usually sit at the end of a library, so this catches a lost tail that the
    // segments do not reach. Having none is accepted.
    if (eh.e_shnum > 0) {
        const uint64_t shEnd = uint64_t(eh.e_shoff) + uint64_t(eh.e_shnum) * eh.e_shentsize;
        if (eh.e_shoff > size || shEnd > size)
            return truncated(shEnd);
    }
    return {};
}
} // namespace

ModuleLoader::ModuleLoader(EventLoop& loop, Stage* stage, std::filesystem::path installDir)
    : m_loop(loop), m_stage(stage), m_install_dir(std::move(installDir)) {
    // Started in the body, when every member that workerMain() uses has been built.
    m_worker = std::thread([this] { workerMain(); });
}

ModuleLoader::~ModuleLoader() {
    {
        std::lock_guard lock(m_mutex);
        m_quit = true;
        // Jobs not yet taken are dropped, so their async counts are given back here. A job already
        // taken ends its own before the join returns.
        for (size_t i = 0; i < m_jobs.size(); ++i)
            m_loop.endAsync();
        m_jobs.clear();
    }
    m_cv.notify_all();
    if (m_worker.joinable())
        m_worker.join();
    // A copy, because unloading one handle may destroy another, whose forget() changes m_handles.
    auto handles = m_handles;
    for (auto& w : handles) {
        if (auto h = w.lock()) {
            h->unload();
            // Does not wait for the end of the turn. The finish() that unload() may have queued
            // later finds m_released set and returns.
            h->finish();
            // A handle the host still holds must not call forget() on a destroyed loader.
            h->m_loader = nullptr;
        }
    }
    m_handles.clear();
}

// With no dots or slashes allowed, a key such as "../x" cannot lead out of the modules folder.
bool ModuleLoader::isValidKey(const std::string& key) {
    if (key.empty() || key.size() > MAX_KEY_LENGTH)
        return false;
    for (unsigned char c : key) {
        bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_';
        if (!ok)
            return false;
    }
    return true;
}

std::string ModuleLoader::relativePath(const std::string& key) { return "modules/" + key + ".so"; }

std::filesystem::path ModuleLoader::pathOf(const std::string& key) const {
    return m_install_dir / "modules" / (key + ".so");
}

// When a handle's destructor calls this, its weak pointer no longer locks, so its entry goes as an
// expired one.
void ModuleLoader::forget(ModuleHandle* h) {
    std::erase_if(m_handles, [h](const std::weak_ptr<ModuleHandle>& w) {
        auto p = w.lock();
        return !p || p.get() == h;
    });
}

// The loader keeps only a weak pointer: the caller must hold the returned handle, or the load is
// cancelled.
ModuleHandlePtr ModuleLoader::load(const std::string& key, ContainerPtr root,
                                   ModuleContextFactory makeContext) {
    ModuleHandlePtr h(new ModuleHandle(*this, key, std::move(root), std::move(makeContext)));
    forget(nullptr); // drop expired entries
    m_handles.push_back(h);
    std::weak_ptr<ModuleHandle> weak = h;
    if (!isValidKey(key)) {
        trace("MODULE BAD KEY: ", key);
        m_loop.post([weak] {
            if (auto p = weak.lock(); p && p->m_state == ModuleHandle::State::Loading)
                p->libraryOpened(nullptr, ModuleError::Kind::BadKey, "invalid module key");
        });
        return h;
    }
    trace("MODULE LOAD: ", relativePath(key));
    // Counted before the job is visible to the worker, so its endAsync() cannot come first.
    m_loop.beginAsync();
    {
        std::lock_guard lock(m_mutex);
        m_jobs.push_back(Job { weak, pathOf(key), relativePath(key) });
    }
    m_cv.notify_all();
    return h;
}

void ModuleLoader::workerMain() {
    for (;;) {
        Job job;
        {
            std::unique_lock lock(m_mutex);
            m_cv.wait(lock, [&] { return m_quit || !m_jobs.empty(); });
            if (m_quit)
                return;
            job = std::move(m_jobs.front());
            m_jobs.pop_front();
        }
        void* lib = nullptr;
        ModuleError::Kind kind = ModuleError::Kind::LoadFailed;
        std::string error;
        std::error_code ec;
        // The error_code form does not throw; an exception leaving this thread would end the
        // process.
        auto status = std::filesystem::status(job.path, ec);
        if (!std::filesystem::exists(status)) {
            kind = ModuleError::Kind::Missing;
            error = "file missing: " + job.relative;
        } else if (!std::filesystem::is_regular_file(status)) {
            error = "not a regular file: " + job.relative;
        } else if (std::string bad = checkLibraryFile(job.path, job.relative); !bad.empty()) {
            error = bad;
        } else {
            // RTLD_NOW makes an unresolved function fail here and not at its first call.
            // RTLD_LOCAL keeps the modules' equally named entry points apart.
            lib = dlopen(job.path.c_str(), RTLD_NOW | RTLD_LOCAL);
            if (!lib) {
                const char* err = dlerror();
                error = err ? err : "the dynamic loader refused the file";
            }
        }
        auto weak = job.handle;
        m_loop.post([weak, lib, kind, error] {
            auto h = weak.lock();
            if (!h || h->m_state != ModuleHandle::State::Loading) {
                if (lib)
                    dlclose(lib); // cancelled: nothing of it ever runs
                return;
            }
            h->libraryOpened(lib, kind, error);
        });
        // Comes after the post, so the result is queued before the job stops counting as pending.
        m_loop.endAsync();
    }
}

} // namespace velunta
