/*
 * Starts sounds for the quiz screens and reports problems through the trace and a null result.
 * playContentAtOnce sends a missing file, a refused start, a load failure, an exception and the
 * normal end through one shared finish step, so the caller's callback has a single path.
 * carriedSound only fetches a sound and leaves playing it to the caller.
 */
#include "modules/kuis/ContentSoundStart.h"

#include <exception>
#include <string>

#include "common/module/ModuleContext.h"
#include "platform/core/Log.h"

namespace velunta::kuis {

std::shared_ptr<SoundChannel> playContentAtOnce(ModuleContext& context, const ContentSoundLog& log, int loops,
                                                double volume, std::function<void()> onOver) {
    const std::string name = log.name;
    // Runs onOver once, whichever way the sound ends.
    auto over = std::make_shared<std::function<void()>>(std::move(onOver));
    // The callback is moved out and its slot emptied before the call, so a load failure followed
    // by an end event, or an exception thrown by the callback itself, cannot run it twice.
    auto finish = [over] {
        auto fn = std::move(*over);
        *over = nullptr;
        if (fn)
            fn();
    };
    try {
        const ContentFacts facts = context.fileFacts(log.path);
        trace(name + " PATH: ", facts.nativePath);
        trace(name + " EXISTS: ", facts.exists ? "true" : "false");
        if (!facts.exists) {
            trace(name + " TIDAK DITEMUKAN: ", facts.nativePath);
            finish();
            return nullptr;
        }
        // Copied because the load callback may run after this function has returned.
        const std::string failed = log.failed;
        auto sound = context.openSound(log.path, [failed, finish](const std::string& error) {
            trace(failed, error);
            finish();
        });
        auto channel = sound ? sound->play(0, loops, volume) : nullptr;
        if (!channel) {
            trace(failed, sound ? "the sound output refused to play it" : "no sound in this run");
            finish();
            return nullptr;
        }
        channel->setOnEnd(finish);
        trace(log.started);
        return channel;
    } catch (const std::exception& e) {
        trace(log.thrown ? std::string(log.thrown) : "ERROR " + name + ": ", e.what());
        finish();
        return nullptr;
    }
}

std::shared_ptr<ContentSound> carriedSound(ModuleContext& context, const CarriedSamples& samples, const char* name) {
    auto sound = context.carriedSound(samples(name), name);
    if (!sound)
        trace("LIBRARY SOUND MISSING: ", name);
    return sound;
}

} // namespace velunta::kuis
