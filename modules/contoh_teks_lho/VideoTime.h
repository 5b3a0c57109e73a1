#pragma once
#include <string>

namespace velunta::contoh {

// A time in seconds as minutes and seconds, "mm:ss": whole seconds only, each part at least two
// digits (minutes may take more: 6000 s is "100:00"); not a number or below 0 counts as 0.
std::string formatWaktuVideo(double seconds);

} // namespace velunta::contoh
