#pragma once
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/EventLoop.h"
#include "platform/module/ModuleEntry.h"
#include "platform/module/ModuleHandle.h"

namespace velunta {

class Stage;

// Opens modules: the file `modules/<key>.so` under the install folder, and nothing else. The
// file is looked up and opened by the dynamic loader on a worker thread; the entry point is
// looked up and called on the main thread. Keys are plain [A-Za-z0-9_] (at most 64 characters).
class ModuleLoader {
public:
    ModuleLoader(EventLoop& loop, Stage* stage, std::filesystem::path installDir);
    // Unloads every module still open and closes their libraries before returning.
    ~ModuleLoader();
    ModuleLoader(const ModuleLoader&) = delete;
    ModuleLoader& operator=(const ModuleLoader&) = delete;

    const std::filesystem::path& installDir() const { return m_install_dir; }

    static bool isValidKey(const std::string& key);
    // "modules/<key>.so", as messages show it.
    static std::string relativePath(const std::string& key);
    std::filesystem::path pathOf(const std::string& key) const;

    // Starts loading. `root` is the container the module gets (a new one when null);
    // `makeContext` makes the context its entry is given (a load without one fails). Set the
    // handle's notices right after this call: none comes before the next loop turn.
    ModuleHandlePtr load(const std::string& key, ContainerPtr root, ModuleContextFactory makeContext);

    EventLoop& loop() { return m_loop; }
    Stage* stage() const { return m_stage; }

private:
    friend class ModuleHandle;
    struct Job {
        std::weak_ptr<ModuleHandle> handle;
        std::filesystem::path path;
        std::string relative;
    };
    void workerMain();
    void forget(ModuleHandle* h);

    EventLoop& m_loop;
    Stage* m_stage { nullptr };
    std::filesystem::path m_install_dir;
    std::vector<std::weak_ptr<ModuleHandle>> m_handles;

    std::mutex m_mutex;
    std::condition_variable m_cv;
    std::deque<Job> m_jobs;
    bool m_quit { false };
    std::thread m_worker;
};

} // namespace velunta
