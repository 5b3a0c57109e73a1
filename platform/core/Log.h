#pragma once
#include <string_view>

namespace velunta {

// Debug trace: one line per notable step, upper-case words, to standard error. Never shown to the
// student; never carries a secret. Thread-safe.
void trace(std::string_view line);
void trace(std::string_view head, std::string_view value);

// Tests may capture the trace; a null sink restores standard error.
using TraceSink = void (*)(std::string_view line, void* user);
void setTraceSink(TraceSink sink, void* user);

} // namespace velunta
