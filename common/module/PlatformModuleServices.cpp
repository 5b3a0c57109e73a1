/*
 * Wraps what the run offers in the adapters modules use and gathers pointers to them in one
 * record, which the factory passes to new contexts. The adapters belong to this object, while the
 * mixer, HTTP client and the like stay the run's, so the record is good only while both live.
 */
#include "common/module/PlatformModuleServices.h"

#include "common/module/ContentFolderFiles.h"
#include "common/module/ModuleContext.h"
#include "common/module/PlatformSounds.h"
#include "common/widgets/PlatformPictures.h"
#include "common/widgets/PlatformWidgets.h"
#include "platform/fs/Files.h"

namespace velunta {

PlatformModuleServices::PlatformModuleServices(const Run& run)
    : m_widgets(std::make_unique<PlatformWidgets>()) {
    if (run.images)
        m_pictures = std::make_unique<PlatformPictures>(*run.images);
    // Sounds need both the file store and the mixer; with either absent the pointer stays null.
    if (run.files && run.mixer)
        m_sounds = std::make_unique<PlatformSounds>(*run.files, *run.mixer);
    if (run.files)
        m_files = std::make_unique<ContentFolderFiles>(*run.files);
    m_services.pictures = m_pictures.get();
    m_services.decoder = m_pictures.get();
    m_services.picker = run.picker;
    m_services.urlOpener = run.urlOpener;
    m_services.sounds = m_sounds.get();
    m_services.files = m_files.get();
    m_services.widgets = m_widgets.get();
    m_services.http = run.http;
    m_services.mixer = run.mixer;
    m_services.serverHost = run.serverHost;
    m_services.videos = run.videos;
}

PlatformModuleServices::~PlatformModuleServices() = default;

ModuleContextFactory PlatformModuleServices::contextFactory() const {
    // Captures the member's address, which stays fixed because this class cannot be copied.
    const ModuleServices* services = &m_services;
    return [services](Container& root, ModuleScope& scope) {
        return std::make_shared<ModuleContext>(root, scope, *services);
    };
}

} // namespace velunta
