#pragma once
#include <memory>
#include <string>

#include "common/module/ModuleServices.h"
#include "platform/module/ModuleEntry.h"

namespace velunta {

class ContentFolderFiles;
class Files;
class ImageLoader;
class PlatformPictures;
class PlatformSounds;
class PlatformWidgets;

// The run's services as modules' contexts see them: pictures from the image loader, sounds through
// the mixer, file facts from the content store, the platform's widgets, HTTP to the run's server,
// the desktop's file picker and browser.
// Made once per run by the shell, which draws its own screens with the same pictures and widgets.
class PlatformModuleServices {
public:
    struct Run {
        Files* files { nullptr };
        ImageLoader* images { nullptr };
        Mixer* mixer { nullptr };
        HttpClient* http { nullptr };
        std::string serverHost;
        VideoRoster* videos { nullptr };
        FilePicker* picker { nullptr };
        UrlOpener* urlOpener { nullptr };
    };

    explicit PlatformModuleServices(const Run& run);
    ~PlatformModuleServices();
    PlatformModuleServices(const PlatformModuleServices&) = delete;
    PlatformModuleServices& operator=(const PlatformModuleServices&) = delete;

    const ModuleServices& services() const { return m_services; }
    // Each module's context on these services; they must outlive every module loaded with it.
    ModuleContextFactory contextFactory() const;

private:
    std::unique_ptr<PlatformPictures> m_pictures;
    std::unique_ptr<PlatformSounds> m_sounds;
    std::unique_ptr<ContentFolderFiles> m_files;
    std::unique_ptr<PlatformWidgets> m_widgets;
    ModuleServices m_services;
};

} // namespace velunta
