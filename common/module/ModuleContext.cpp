/*
 * Gives a module its content, sounds, pictures, files, requests and tweens, and ties what it hands
 * out to the module's scope. Each loading call first checks that the run has the service and that
 * the book is open, then passes the request on and tracks the returned handle in the book.
 * Otherwise it goes through one shared refusal path that posts a failure notice. The scope adopts
 * the book, so stopping the scope closes the tracked handles and makes later calls refuse.
 */
#include "common/module/ModuleContext.h"

#include <cerrno>
#include <stdexcept>

#include "common/module/CarriedSounds.h"
#include "common/module/PendingFailure.h"
#include "common/module/ServerPictures.h"
#include "platform/core/Log.h"
#include "platform/display/Container.h"
#include "platform/desktop/UrlOpener.h"
#include "platform/display/Event.h"
#include "platform/module/ModuleScope.h"
#include "platform/tween/TweenEngine.h"

namespace velunta {

namespace {

// A sound whose channels the module's book closes with the scope.
class TrackedSound final : public ContentSound {
public:
    TrackedSound(std::shared_ptr<ContentSound> sound, std::weak_ptr<HandleBook> book)
        : m_sound(std::move(sound)), m_book(std::move(book)) {}
    // The channel is tracked rather than the sound, so closing the book stops what is playing. The
    // module may keep this object longer than the book lives, so a book that is gone or closed
    // gives null, as a sound that cannot play might.
    std::shared_ptr<SoundChannel> play(double startMs, int loops, double volume) override {
        auto book = m_book.lock();
        if (!book || book->isClosed())
            return nullptr;
        return book->track(m_sound->play(startMs, loops, volume));
    }

private:
    std::shared_ptr<ContentSound> m_sound;
    std::weak_ptr<HandleBook> m_book;
};

} // namespace

// Members are set up in the order the class declares them: the book has to come before m_http,
// which is given a reference to it. ServerPictures receives this context while it is still being
// constructed, after the book and m_http are ready.
ModuleContext::ModuleContext(Container& root, ModuleScope& scope, const ModuleServices& services)
    : m_root(root), m_scope(scope), m_services(services), m_book(scope.adopt(std::make_shared<HandleBook>())),
      m_http(scope.loop(), services.http, services.serverHost, *m_book),
      m_server_pictures(std::make_unique<ServerPictures>(*this)) {}

ModuleContext::~ModuleContext() = default;

int64_t ModuleContext::nowMs() const { return m_scope.nowMs(); }

double ModuleContext::random() { return m_scope.random(); }

void ModuleContext::requestRedraw() {
    if (!isClosed())
        m_scope.loop().requestRedraw();
}

// Without a content store the facts are empty: not there, size 0, no path and no URL.
ContentFacts ModuleContext::fileFacts(const std::string& relativePath) const {
    return m_services.files ? m_services.files->describe(relativePath) : ContentFacts {};
}

// Posts `fail` on the loop, so the caller has its handle before the notice comes and can close it
// to cancel the notice.
std::shared_ptr<Closeable> ModuleContext::refused(const std::string& what, std::function<void()> fail) {
    // Closed at once by a closed book: the notice never comes.
    if (!isClosed())
        trace("MODULE CONTEXT: ", "no " + what + " in this run");
    return m_book->track(PendingFailure::post(m_scope.loop(), std::move(fail)));
}

std::shared_ptr<Closeable> ModuleContext::loadPicture(const std::string& relativePath, Done done,
                                                      Failed failed) {
    // A stopped scope takes the same path as a missing service, so the caller still gets a handle,
    // one the book has already closed.
    if (!m_services.pictures || isClosed())
        return refused("pictures", [failed] {
            if (failed)
                failed("no pictures in this run");
        });
    return m_book->track(m_services.pictures->loadPicture(relativePath, std::move(done), std::move(failed)));
}

std::shared_ptr<Closeable> ModuleContext::loadSound(const std::string& relativePath, SoundSource::Done done,
                                                    SoundSource::Failed failed) {
    if (!m_services.sounds || isClosed())
        return refused("sounds", [failed] {
            if (failed)
                failed("no sound in this run");
        });
    // Held weakly, so a load still under way does not keep the book alive.
    std::weak_ptr<HandleBook> book = m_book;
    return m_book->track(m_services.sounds->loadSound(
        relativePath,
        [book, done = std::move(done)](std::shared_ptr<ContentSound> sound) {
            // A null sound is passed on as null. Any other is wrapped first, so the channels the
            // module plays from it are tracked too.
            done(sound ? std::make_shared<TrackedSound>(std::move(sound), book) : nullptr);
        },
        std::move(failed)));
}

std::shared_ptr<ContentSound> ModuleContext::openSound(const std::string& relativePath, SoundSource::Failed failed) {
    std::shared_ptr<SoundSource::OpenSound> sound;
    // `failed` goes only to the source. When no sound comes back, this method returns null and
    // sends no notice itself.
    if (m_services.sounds && !isClosed())
        sound = m_services.sounds->openSound(relativePath, failed);
    if (!sound) {
        if (!isClosed())
            trace("MODULE CONTEXT: ", "no sound in this run");
        return nullptr;
    }
    // The sound itself is tracked here as well as its channels, since it may still be loading when
    // the scope stops. It enters the book before any channel it plays, and the book closes newest
    // first, so those channels close before it.
    m_book->track(std::static_pointer_cast<Closeable>(sound));
    return std::make_shared<TrackedSound>(std::move(sound), m_book);
}

// The sound comes back directly, with no handle and no notice; only the channels played from it
// enter the book.
std::shared_ptr<ContentSound> ModuleContext::carriedSound(std::span<const int16_t> mono, std::string_view name) {
    if (mono.empty() || !m_services.sounds || isClosed())
        return nullptr;
    auto sound = name.empty() ? m_services.sounds->fromSamples(mono, carried::CARRIED_SOUND_RATE)
                              : m_services.sounds->fromSamples(mono, carried::CARRIED_SOUND_RATE,
                                                               "carried:" + std::string(name));
    return sound ? std::make_shared<TrackedSound>(std::move(sound), m_book) : nullptr;
}

std::shared_ptr<Closeable> ModuleContext::decodePicture(std::shared_ptr<const std::vector<uint8_t>> bytes,
                                                        const std::string& sourceName, Done done, Failed failed) {
    if (!m_services.decoder || isClosed())
        return refused("picture decoding", [failed] {
            if (failed)
                failed("no picture decoding in this run");
        });
    return m_book->track(m_services.decoder->decodePicture(std::move(bytes), sourceName, std::move(done),
                                                           std::move(failed)));
}

PictureSource& ModuleContext::serverPictures() { return *m_server_pictures; }

std::shared_ptr<Closeable> ModuleContext::pickFile(const FilePickRequest& request, FilePickHandlers handlers) {
    // Only the error handler is moved out, and only on this branch, which returns; the pick below
    // still receives its handlers whole.
    if (!m_services.picker || isClosed())
        return refused("file picker", [failed = std::move(handlers.onError)] {
            if (failed)
                failed(FilePickError { ENODEV, "no file picker in this run" });
        });
    return m_book->track(m_services.picker->pick(request, std::move(handlers)));
}

std::shared_ptr<Closeable> ModuleContext::readPickedFile(const PickedFile& file, int64_t maxBytes,
                                                         FileReadHandlers handlers) {
    if (!m_services.picker || isClosed())
        return refused("file picker", [failed = std::move(handlers.onFailed)] {
            if (failed)
                failed("no file picker in this run");
        });
    return m_book->track(m_services.picker->read(file, maxBytes, std::move(handlers)));
}

bool ModuleContext::openUrl(const std::string& url) {
    // A stopped scope answers false without a trace line; a run without a browser leaves one.
    if (isClosed())
        return false;
    if (!m_services.urlOpener) {
        trace("MODULE CONTEXT: ", "no browser in this run");
        return false;
    }
    return m_services.urlOpener->open(url);
}

// Returns a reference, so a run without widgets cannot be answered with null and throws instead.
Widgets& ModuleContext::widgets() const {
    if (!m_services.widgets)
        throw std::logic_error("no widgets in this run");
    return *m_services.widgets;
}

TweenEngine& ModuleContext::tweens() const {
    // Made on first use, so a module without tweens has no frame handler for them.
    if (!m_tweens)
        m_tweens = TweenEngine::forScope(m_scope);
    // Later calls return the same engine, so the module's tweens share one frame handler.
    return *m_tweens;
}

// The mixer and roster are passed on as they are and may be null; the loop is a reference and is
// always there.
VideoPorts ModuleContext::video() const { return { m_scope.loop(), m_services.mixer, m_services.videos }; }

FileOpener ModuleContext::fileOpener(const std::string& relativePath) const {
    return m_services.files ? m_services.files->opener(relativePath) : ContentFiles::nothingAt(relativePath);
}

// The event lives on the stack and is dispatched inside this call. The module may be closed before
// dispatchEvent returns, so no member is used after it.
void ModuleContext::exit(ExitEvent event) {
    if (isClosed())
        return;
    Event e(exitEventType(event), true);
    m_root.dispatchEvent(e);
}

} // namespace velunta
