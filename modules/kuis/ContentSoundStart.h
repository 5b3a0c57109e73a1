#pragma once
#include <functional>
#include <memory>

#include "common/module/SoundSource.h"
#include "modules/kuis/QuizTypes.h"

namespace velunta {
class ModuleContext;
}

namespace velunta::kuis {

// The trace words of one content-store sound that a quiz screen starts without waiting for it.
struct ContentSoundLog {
    const char* path;    // relative content path ("audio/bg_diagnostik.mp3")
    const char* name;    // "BG DIAGNOSTIK": its " PATH: ", " EXISTS: " and " TIDAK DITEMUKAN: " lines
    const char* started; // written once it plays ("BG DIAGNOSTIK START - VOLUME 20%")
    const char* failed;  // its load failure, before the error text ("GAGAL LOAD bg_diagnostik.mp3: ")
    const char* thrown;  // an error on the way, before its message (null: "ERROR " + name + ": ")
};

// Resolves the sound in the content store and traces its native path and whether it exists; if it
// exists, starts loading it and plays it at once, while it still loads, `loops` times at
// `volume`. A missing file is traced and plays nothing; a load failure, which may come after play
// began, is traced and stops it. `onOver` (if any) runs once when the sound will play no more: at
// once for a missing file, on its load failure or at the end of its last loop. Returns the channel
// (null when nothing plays).
std::shared_ptr<SoundChannel> playContentAtOnce(ModuleContext& context, const ContentSoundLog& log, int loops,
                                                double volume, std::function<void()> onOver = {});

// The module's carried sound of that name, its channels known as "carried:" + name; null (traced)
// when the module carries no such sound or the run has no sound output.
std::shared_ptr<ContentSound> carriedSound(ModuleContext& context, const CarriedSamples& samples, const char* name);

} // namespace velunta::kuis
