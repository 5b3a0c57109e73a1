#include "modules/pengertian/PengertianModule.h"

#include <stdexcept>

#include "platform/core/Platform.h"
#include "platform/fs/Files.h"
#include "platform/module/ModuleEntry.h"
#include "platform/module/ModuleScope.h"

namespace velunta::pengertian {

PengertianModule::PengertianModule(Container& root, ModuleScope& scope, const Platform& platform) {
    if (!platform.images || !platform.mixer || !platform.files)
        throw std::runtime_error("pengertian needs the run's picture loader, mixer and content store");
    m_ticker = std::make_unique<ScopePageTicker>(scope);
    m_pictures = std::make_unique<PlatformPagePictures>(*platform.images, platform.files->contentDir());
    m_sounds = std::make_unique<PlatformPageSounds>(*platform.mixer);
    m_files = std::make_unique<ContentFolderFiles>(platform.files->contentDir());
    LessonServices services { m_pictures.get(), m_sounds.get(), m_ticker.get(), m_files.get(), &m_visuals };
    m_lesson = std::make_unique<PengertianLesson>(services, root);
}

PengertianModule::~PengertianModule() {
    close();
    m_lesson.reset(); // before the services it runs on
}

void PengertianModule::close() {
    if (m_lesson)
        m_lesson->close();
    if (m_pictures)
        m_pictures->close();
    if (m_sounds)
        m_sounds->close();
}

} // namespace velunta::pengertian

namespace {

void startPengertian(velunta::Container& root, velunta::ModuleScope& scope) {
    auto module = std::make_shared<velunta::pengertian::PengertianModule>(root, scope, velunta::Platform::get());
    scope.adopt(module);
    module->lesson().start(); // page 1 at once
}

} // namespace

VELUNTA_MODULE_ENTRY(startPengertian)
