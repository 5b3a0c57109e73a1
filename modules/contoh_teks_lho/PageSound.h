#pragma once
#include <memory>
#include <string>

#include "common/module/SoundSource.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::contoh {

// One sound of a page, with its load and channel: the backsound or the narration.
struct PageSound {
    std::shared_ptr<Closeable> load; // closing it cancels the load and stops what the sound plays
    std::shared_ptr<ContentSound> sound;
    std::shared_ptr<SoundChannel> channel;

    // Stops the channel at once, if one plays.
    void stopChannel();
    // Stops the channel and closes the sound (its load and error listener with it).
    void close();
};

// How a page starts one of its sounds.
struct SoundUse {
    const char* file;      // "audio/bg_motivasi.mp3"
    int loops;             // 9999 for the backsound, 1 for a narration
    double volume;         // 0.2 and 1
    const char* errorHead; // "bg_motivasi.mp3 gagal dimuat: "
};

// The pages' one sound start rule: a missing file is traced ("FILE TIDAK ADA: " and its native
// path) and left out; otherwise the sound loads and plays, and a load error is traced with the
// use's head. Nothing waits for it: the page goes on either way.
void startPageSound(ModuleContext& context, const SoundUse& use, PageSound& into);

} // namespace velunta::contoh
