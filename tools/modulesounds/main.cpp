// velunta-module-sounds SPEC OUT_DIR
// Makes the sounds a module carries inside its own file, at build time: each line of SPEC (a
// tab-separated table; # starts a comment) names one sound and how to make it:
//
//   NAME  speech  MS  WORDS        spoken Indonesian, padded with quiet to at least MS
//   NAME  music   MS  SEED         a calm loop of exactly MS, its tune chosen by SEED
//   NAME  piece   MS  SEED         a calm piece of exactly MS to be heard once (a start and an end)
//   NAME  effect  0   click|chime|right|wrong|fanfare|closing
//
// Writes OUT_DIR/NAME.pcm (mono 16-bit samples at CARRIED_SOUND_RATE) for each sound and
// OUT_DIR/CarriedSounds.cpp, which links the samples into the module and defines
// velunta::carried::sound(NAME) (common/module/CarriedSounds.h).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "SoundMaker.h"
#include "common/module/CarriedSounds.h"

namespace {

using velunta::SoundMaker;

struct Line {
    std::string name, kind, arg;
    int ms { 0 };
};

std::vector<std::string> splitTabs(const std::string& line) {
    std::vector<std::string> out;
    std::string cell;
    std::istringstream in(line);
    while (std::getline(in, cell, '\t'))
        out.push_back(cell);
    return out;
}

bool plainName(const std::string& name) {
    return !name.empty() && std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
    });
}

int fail(const std::string& why) {
    std::cerr << "velunta-module-sounds: " << why << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3)
        return fail("usage: velunta-module-sounds SPEC OUT_DIR");
    const std::string specPath = argv[1], outDir = argv[2];
    std::ifstream spec(specPath);
    if (!spec)
        return fail("cannot read " + specPath);
    std::vector<Line> lines;
    int n = 0;
    for (std::string text; std::getline(spec, text);) {
        ++n;
        if (text.empty() || text[0] == '#')
            continue;
        auto cells = splitTabs(text);
        if (cells.size() != 4 || !plainName(cells[0]))
            return fail(specPath + ":" + std::to_string(n) + ": want NAME<TAB>KIND<TAB>MS<TAB>ARG");
        Line l { cells[0], cells[1], cells[3], std::atoi(cells[2].c_str()) };
        if (l.kind != "speech" && l.kind != "music" && l.kind != "piece" && l.kind != "effect")
            return fail(specPath + ":" + std::to_string(n) + ": unknown kind " + l.kind);
        lines.push_back(l);
    }
    const int rate = velunta::carried::CARRIED_SOUND_RATE;
    std::ostringstream cpp;
    cpp << "// Made by velunta-module-sounds from " << specPath << "; do not edit.\n"
        << "#include \"common/module/CarriedSounds.h\"\n\n";
    for (const Line& l : lines) {
        std::vector<float> mono;
        if (l.kind == "speech")
            mono = SoundMaker::narration({ { 0, l.arg } }, l.ms, l.ms + 60000, rate);
        else if (l.kind == "music" || l.kind == "piece")
            mono = (l.kind == "music" ? SoundMaker::music : SoundMaker::piece)(
                static_cast<uint32_t>(std::strtoul(l.arg.c_str(), nullptr, 10)), l.ms, rate);
        else
            mono = SoundMaker::effect(l.arg, rate);
        if (mono.empty())
            return fail("no samples for " + l.name);
        std::vector<int16_t> pcm(mono.size());
        for (size_t i = 0; i < mono.size(); ++i)
            pcm[i] = static_cast<int16_t>(std::lround(std::clamp(mono[i], -1.0f, 1.0f) * 32767.0f));
        const std::string file = outDir + "/" + l.name + ".pcm";
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(pcm.data()), static_cast<std::streamsize>(pcm.size() * 2));
        if (!out)
            return fail("cannot write " + file);
        // The samples go into the module's read-only data, under names no other file sees.
        cpp << "asm(\".section .rodata\\n.balign 2\\n"
            << "velunta_carried_" << l.name << "_begin:\\n.incbin \\\"" << file << "\\\"\\n"
            << "velunta_carried_" << l.name << "_end:\\n.previous\\n\");\n"
            << "extern \"C\" const int16_t velunta_carried_" << l.name << "_begin[] __attribute__((visibility(\"hidden\")));\n"
            << "extern \"C\" const int16_t velunta_carried_" << l.name << "_end[] __attribute__((visibility(\"hidden\")));\n"
            << "// " << l.name << ": " << pcm.size() << " samples\n\n";
    }
    cpp << "namespace velunta::carried {\n\nstd::span<const int16_t> sound(std::string_view name) {\n";
    for (const Line& l : lines)
        cpp << "    if (name == \"" << l.name << "\")\n        return { velunta_carried_" << l.name
            << "_begin, velunta_carried_" << l.name << "_end };\n";
    cpp << "    return {};\n}\n\n} // namespace velunta::carried\n";
    const std::string source = outDir + "/CarriedSounds.cpp";
    std::ofstream out(source, std::ios::trunc);
    out << cpp.str();
    if (!out)
        return fail("cannot write " + source);
    return 0;
}
