#pragma once
#include <cstdint>
#include <span>
#include <string_view>

// The sounds a module carries inside its own file (music, spoken narration, effects), made at
// build time from a table in the module's folder:
//
//   velunta_module_sounds(kuis_diagnostik sounds.tsv)      in the module's CMakeLists.txt
//   auto pengantar = context.carriedSound(carried::sound("pengantar"), "pengantar");   in its code
//
// (the name is optional: it names the sound's channels, "carried:pengantar", among the sounds
// playing, for the headless driver's checks).
//
// Each module file has its own definition of sound(), seen by no other file.
namespace velunta::carried {

// Mono 16-bit samples at this rate.
inline constexpr int CARRIED_SOUND_RATE = 22050;

// The samples of the sound of that name (empty when the module carries none of that name).
__attribute__((visibility("hidden"))) std::span<const int16_t> sound(std::string_view name);

} // namespace velunta::carried
