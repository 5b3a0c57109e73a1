/*
 * Writes each trace line to the sink when one is set, else to standard error, under one mutex so
 * that lines from several threads do not mix.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <string>

namespace velunta {

namespace {
std::mutex g_mutex;
TraceSink g_sink = nullptr;
void* g_user = nullptr;
} // namespace

void trace(std::string_view line) {
    std::lock_guard lock(g_mutex);
    if (g_sink) {
        // A sink must not call trace(): the mutex is held here and is not recursive.
        g_sink(line, g_user);
        return;
    }
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fputc('\n', stderr);
}

void trace(std::string_view head, std::string_view value) {
    std::string s(head);
    s += value;
    trace(std::string_view(s));
}

void setTraceSink(TraceSink sink, void* user) {
    std::lock_guard lock(g_mutex);
    g_sink = sink;
    g_user = user;
}

} // namespace velunta
