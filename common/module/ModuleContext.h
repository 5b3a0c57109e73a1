#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "common/ExitEvents.h"
#include "common/module/ContentFiles.h"
#include "common/module/HandleBook.h"
#include "common/module/ModuleHttp.h"
#include "common/module/ModuleServices.h"
#include "common/module/SoundSource.h"
#include "common/widgets/PictureSource.h"
#include "platform/desktop/FilePicker.h"

namespace velunta {

class Container;
class EventLoop;
class Mixer;
class ModuleScope;
class ServerPictures;
class TweenEngine;
class VideoRoster;
class Widgets;

// What a module builds a player of its own on (the video player lives in its own library, which
// only the module that plays video links, so that its codecs load with that module alone): the
// run's loop, mixer and video roster. The module's scope adopts what it builds:
//
//   VideoPorts ports = context.video();
//   auto player = context.scope().adopt(VideoPlayer::create(ports.loop, ports.mixer, ports.roster));
struct VideoPorts {
    EventLoop& loop;
    Mixer* mixer { nullptr };
    VideoRoster* roster { nullptr };
};

// What a module receives at its entry, and all it uses of the run: its root container (module
// coordinates are stage coordinates), its scope (timers, per-frame handlers, stage-wide listeners,
// adopted objects), the clocks and random source, content by relative path, requests to the
// school-data server, the shared widgets and its exit events. Everything it hands out is closed
// with the scope when the module is unloaded, so a module does no clean-up of its own for it;
// after that, whatever the module still asks for is refused without a notice.
class ModuleContext final : public PictureSource {
public:
    ModuleContext(Container& root, ModuleScope& scope, const ModuleServices& services);
    ~ModuleContext() override;
    ModuleContext(const ModuleContext&) = delete;
    ModuleContext& operator=(const ModuleContext&) = delete;

    Container& root() const { return m_root; }
    ModuleScope& scope() const { return m_scope; }
    // The run's millisecond clock (the manual one in tests) and its seedable random source, [0, 1).
    int64_t nowMs() const;
    double random();

    // The content store by relative path ("image/materi1/m1_title.png"), resolved here once.
    ContentFacts fileFacts(const std::string& relativePath) const;
    bool fileExists(const std::string& relativePath) const { return fileFacts(relativePath).exists; }
    int64_t fileSize(const std::string& relativePath) const { return fileFacts(relativePath).size; }
    std::string nativePath(const std::string& relativePath) const {
        return fileFacts(relativePath).nativePath;
    }
    // Opens the file by the store's rules when a reader on another thread calls it (the video
    // player's worker): no link anywhere on the way, regular files only.
    FileOpener fileOpener(const std::string& relativePath) const;
    // A picture (PictureSource's contract); PictureHolder::load takes the context as its source.
    std::shared_ptr<Closeable> loadPicture(const std::string& relativePath, Done done,
                                           Failed failed) override;
    // A sound: one notice in a later turn; the channels it plays close with the scope too.
    std::shared_ptr<Closeable> loadSound(const std::string& relativePath, SoundSource::Done done,
                                         SoundSource::Failed failed);

    // A content-store sound that plays at once, while it still loads (SoundSource::openSound): a
    // missing or unreadable file sends `failed` in a later turn, after play may have begun, and
    // stops what it played. Null, and no notice, where the run has no sound or the scope has stopped.
    std::shared_ptr<ContentSound> openSound(const std::string& relativePath, SoundSource::Failed failed);

    // A sound the module carries in its own file (common/module/CarriedSounds.h), ready at once;
    // null when there are no samples or no sound output. Its channels close with the scope too,
    // and are known by "carried:" + name among the sounds playing.
    std::shared_ptr<ContentSound> carriedSound(std::span<const int16_t> mono, std::string_view name = {});

    // A picture from bytes in memory (PictureSource's notices), `sourceName` as its content path.
    std::shared_ptr<Closeable> decodePicture(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                             const std::string& sourceName, Done done, Failed failed);
    // Pictures of the school-data server by a path from its root ("server_api/lho/uploads/cover/
    // cover_1.png"): fetched, then decoded; the picture's content path is that path. A picture
    // holder loads from it as from the content store.
    PictureSource& serverPictures();

    // The desktop's file picker: one file, titled and filtered; then the picked file's bytes.
    std::shared_ptr<Closeable> pickFile(const FilePickRequest& request, FilePickHandlers handlers);
    std::shared_ptr<Closeable> readPickedFile(const PickedFile& file, int64_t maxBytes, FileReadHandlers handlers);
    // Shows the address in the desktop's browser; false when that could not start.
    bool openUrl(const std::string& url);

    // A pointer handler's change (a dragged card following the pointer) is drawn at once, without
    // waiting for the next frame. Nothing once the scope has stopped.
    void requestRedraw();

    ModuleHttp& http() { return m_http; }
    // The drawn widgets the shell uses too (buttons, text boxes, panels, shadows).
    Widgets& widgets() const;
    VideoPorts video() const;

    // The module's tweens: driven once per frame by a handler of its scope and closed with it
    // (every running tween stops without its finish notice when the module is unloaded).
    TweenEngine& tweens() const;

    // Something the module built itself on the run (a video player): closed with the scope.
    template <class T>
    std::shared_ptr<T> track(std::shared_ptr<T> handle) {
        return m_book->track(std::move(handle));
    }

    // Sends the exit event from the module's root. The shell closes the module inside this call,
    // so it is the module's last statement.
    void exit(ExitEvent event);

    // The module's scope has stopped: nothing more is handed out.
    bool isClosed() const { return m_book->isClosed(); }

private:
    std::shared_ptr<Closeable> refused(const std::string& what, std::function<void()> fail);

    Container& m_root;
    ModuleScope& m_scope;
    ModuleServices m_services;
    std::shared_ptr<HandleBook> m_book;
    ModuleHttp m_http;
    std::unique_ptr<ServerPictures> m_server_pictures;
    mutable std::shared_ptr<TweenEngine> m_tweens; // made on first use
};

} // namespace velunta
