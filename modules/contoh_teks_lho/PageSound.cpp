#include "modules/contoh_teks_lho/PageSound.h"

#include "common/module/ModuleContext.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"

namespace velunta::contoh {

void PageSound::stopChannel() {
    if (channel)
        channel->stop();
    channel.reset();
}

void PageSound::close() {
    stopChannel();
    if (load)
        EventLoop::guard([&] { load->close(); }, "SOUND CLOSE"); // a close that fails is ignored
    load.reset();
    sound.reset();
}

void startPageSound(ModuleContext& context, const SoundUse& use, PageSound& into) {
    const ContentFacts facts = context.fileFacts(use.file);
    if (!facts.exists) {
        trace("FILE TIDAK ADA: ", facts.nativePath);
        return;
    }
    PageSound* sound = &into;
    const int loops = use.loops;
    const double volume = use.volume;
    const std::string head = use.errorHead;
    // The page closes the load at its clean-up, so neither notice reaches a page that is gone.
    into.load = context.loadSound(
        use.file,
        [sound, loops, volume](std::shared_ptr<ContentSound> loaded) {
            sound->sound = std::move(loaded);
            if (sound->sound)
                sound->channel = sound->sound->play(0, loops, volume);
        },
        [head](const std::string& message) { trace(head, message); });
}

} // namespace velunta::contoh
