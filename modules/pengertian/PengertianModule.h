#pragma once
#include <memory>

#include "common/module/ContentFolderFiles.h"
#include "common/widgets/PlatformPictures.h"
#include "common/module/PlatformSounds.h"
#include "common/lesson/PlatformPageVisuals.h"
#include "common/lesson/ScopePageTicker.h"
#include "common/lesson/LessonSequence.h"
#include "platform/core/Closeable.h"

namespace velunta {
class Container;
class ModuleScope;
struct Platform;
} // namespace velunta

namespace velunta::pengertian {

// The module as the host runs it: the lesson on the run's pictures, sounds and content store,
// ticking through the module's scope. The scope holds it and closes it on unload.
class PengertianModule final : public Closeable {
public:
    // Throws std::runtime_error when the run lacks a picture loader, mixer or content store.
    PengertianModule(Container& root, ModuleScope& scope, const Platform& platform);
    ~PengertianModule() override;

    PengertianLesson& lesson() { return *m_lesson; }
    void close() override;

private:
    std::unique_ptr<ScopePageTicker> m_ticker;
    std::unique_ptr<PlatformPagePictures> m_pictures;
    std::unique_ptr<PlatformPageSounds> m_sounds;
    std::unique_ptr<ContentFolderFiles> m_files;
    PlatformPageVisuals m_visuals;
    std::unique_ptr<PengertianLesson> m_lesson;
};

} // namespace velunta::pengertian
