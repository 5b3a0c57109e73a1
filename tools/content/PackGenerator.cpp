#include "PackGenerator.h"

#include "Design.h"

#include "PictureArt.h"
#include "PngWriter.h"
#include "SoundMaker.h"
#include "VideoMaker.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace velunta {

namespace fs = std::filesystem;

namespace {

// The one picture written interlaced, so the loader's interlaced path is exercised at start-up.
constexpr const char* INTERLACED_PICTURE = "image/menu/icon_bantuan.png";
constexpr const char* STAMP_FILE = ".pack-stamp";
// How far past its catalogue length a narration may run before it is spoken faster (pages and
// their checks count on a narration ending soon after its length); a short one may always take a
// few sentences.
constexpr int NARRATION_SLACK_MS = 400;
constexpr int SHORT_NARRATION_MS = 11500;

// Sound formats, taken in turn across the sound files.
const Mp3Format SOUND_FORMATS[] = {
    {22050, 1, false, false}, {44100, 2, false, true},  {48000, 1, true, false},
    {44100, 1, true, true},   {48000, 2, false, false}, {22050, 2, true, true},
};

std::string tempName(const fs::path& file) {
    return file.string() + ".tmp-" + std::to_string(getpid());
}

void writeAtomically(const fs::path& file, const std::string& bytes) {
    fs::create_directories(file.parent_path());
    std::string temp = tempName(file);
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out)
            throw std::runtime_error("cannot write " + temp);
    }
    fs::rename(temp, file);
}

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string baseName(const std::string& path) {
    std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// The narrator's reading of a few written forms: the abbreviation is spoken letter by letter.
std::string speakable(std::string words) {
    for (size_t at; (at = words.find("\u2022")) != std::string::npos;)
        words.erase(at, std::string("\u2022").size());
    for (size_t at; (at = words.find("LHO")) != std::string::npos;)
        words.replace(at, 3, "el ha o");
    return words;
}

// What a narration says when: its script's pieces, or, for a narration without a script, one
// plain sentence of the lesson.
std::vector<SpokenPiece> narrationPieces(const CatalogueEntry& e) {
    std::vector<SpokenPiece> pieces;
    if (const NarrationScript* script = findNarration(e.path)) {
        for (auto& cue : script->cues) {
            std::string words;
            if (cue.say)
                words = cue.say;
            else if (const PictureDesign* d = cue.picture ? findDesign(cue.picture) : nullptr)
                words = spokenWords(*d);
            if (!words.empty())
                pieces.push_back({cue.ms, speakable(words)});
        }
    }
    if (pieces.empty())
        pieces.push_back({300, "Mari belajar teks laporan hasil observasi."});
    return pieces;
}

// The colour type a picture is written in follows its art: opaque scenes as RGB, the printed page
// as grey, flat cut-outs (arrows, labels) as a palette with transparency, every other cut-out as
// RGBA. So the pack carries each colour type real content comes in, and no cut-out loses its alpha.
PngFormat pictureFormat(const CatalogueEntry& e) {
    switch (PictureArt::artFor(e.path)) {
    case Art::Scene:
        return PngFormat::Rgb;
    case Art::Paper:
        return PngFormat::Grey;
    case Art::Arrow:
    case Art::Label:
        return PngFormat::Palette;
    default:
        return PngFormat::Rgba;
    }
}

uint64_t fnv1a64(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

uint32_t hash32(const std::string& s) {
    return uint32_t(fnv1a64(s));
}

// Every word and choice of the design tables, so that a corrected text makes the pack stale.
std::string designFingerprint() {
    std::string all;
    for (auto table : {designs::menus(), designs::pengertian(), designs::struktur(), designs::kaidah(),
                       designs::quiz(), designs::penutup()})
        for (auto& d : table)
            all += std::string(d.path) + '\t' + std::to_string(int(d.art)) + '\t' + d.motif + '\t' + d.title +
                   '\t' + d.body + '\n';
    for (auto& script : designs::narrations())
        for (auto& cue : script.cues)
            all += std::string(script.path) + '\t' + std::to_string(cue.ms) + '\t' +
                   (cue.picture ? cue.picture : "") + '\t' + (cue.say ? cue.say : "") + '\n';
    for (auto& word : designs::sentence())
        all +=
            std::string(word.word) + '\t' + std::to_string(word.line) + '\t' + std::to_string(word.fx) + '\n';
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fnv1a64(all)));
    return text;
}

} // namespace

PackGenerator::PackGenerator(Catalogue catalogue, fs::path out_dir)
    : m_catalogue(std::move(catalogue)), m_out_dir(std::move(out_dir)) {}

std::string PackGenerator::stamp() const {
    // The program that draws the pack is part of what it writes: a rebuilt generator whose
    // drawing changed makes the pack stale without anyone bumping the version.
    static const std::string PROGRAM = std::to_string(fnv1a64(readFile("/proc/self/exe")));
    char text[24];
    std::snprintf(
        text, sizeof text, "%016llx",
        static_cast<unsigned long long>(fnv1a64(std::string(GENERATOR_VERSION) + "\n" + PROGRAM + "\n" +
                                                designFingerprint() + "\n" + m_catalogue.text())));
    return text;
}

bool PackGenerator::isUpToDate() const {
    std::error_code ec;
    if (readFile(m_out_dir / STAMP_FILE) != stamp() || !fs::exists(manifestFile(), ec) ||
        !fs::exists(layoutFile(), ec))
        return false;
    for (auto& e : m_catalogue.entries())
        if (!fs::exists(contentDir() / e.path, ec))
            return false;
    return true;
}

void PackGenerator::report(const std::string& line) const {
    if (m_progress)
        m_progress(line);
}

std::string PackGenerator::generateBytes(const CatalogueEntry& e, size_t variant,
                                         std::vector<DrawnLine>* lines) const {
    switch (e.kind) {
    case ContentKind::Picture: {
        DrawnPicture picture = PictureArt::draw(e);
        if (lines)
            *lines = picture.lines;
        return PngWriter::encode(e.width, e.height, picture.rgba, pictureFormat(e),
                                 e.path == INTERLACED_PICTURE);
    }
    case ContentKind::Narration: {
        const Mp3Format& format = SOUND_FORMATS[variant % std::size(SOUND_FORMATS)];
        // A margin past the least length covers the encoder's frame rounding; speech that would
        // run past it is spoken faster.
        auto samples = SoundMaker::narration(narrationPieces(e), e.targetMs() + 400,
                                             std::max(e.targetMs() + NARRATION_SLACK_MS, SHORT_NARRATION_MS),
                                             format.rate);
        return SoundMaker::encodeMp3(samples, format, baseName(e.path));
    }
    case ContentKind::Music: {
        const Mp3Format& format = SOUND_FORMATS[variant % std::size(SOUND_FORMATS)];
        int ms = std::max(e.targetMs() + 400, 6000);
        return SoundMaker::encodeMp3(SoundMaker::music(hash32(e.path), ms, format.rate), format,
                                     baseName(e.path));
    }
    case ContentKind::Sound: {
        const Mp3Format& format = SOUND_FORMATS[variant % std::size(SOUND_FORMATS)];
        std::string name = baseName(e.path);
        std::string effect = name.find("klik") != std::string::npos    ? "click"
                             : name.find("tring") != std::string::npos ? "chime"
                                                                       : "closing";
        return SoundMaker::encodeMp3(SoundMaker::effect(effect, format.rate), format, name);
    }
    case ContentKind::Video:
        break;
    }
    throw std::logic_error("no bytes for a video");
}

void PackGenerator::generateFile(const CatalogueEntry& e, size_t variant,
                                 std::vector<DrawnLine>* lines) const {
    fs::path file = contentDir() / e.path;
    if (e.kind == ContentKind::Video) {
        fs::create_directories(file.parent_path());
        std::string temp = tempName(file);
        VideoMaker::make(e, temp);
        fs::rename(temp, file);
        return;
    }
    writeAtomically(file, generateBytes(e, variant, lines));
}

void PackGenerator::writeManifest() const {
    std::vector<const CatalogueEntry*> sorted;
    for (auto& e : m_catalogue.entries())
        sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->path < b->path; });
    nlohmann::json files = nlohmann::json::array();
    for (auto* e : sorted)
        files.push_back({{"path", e->path}, {"bytes", fs::file_size(contentDir() / e->path)}});
    nlohmann::json manifest = {{"version", stamp()}, {"files", files}};
    writeAtomically(manifestFile(), manifest.dump(1) + "\n");
}

namespace {

nlohmann::json boxJson(const DrawnText& box) {
    return {{"text", box.text}, {"x", box.x}, {"y", box.y}, {"w", box.w}, {"h", box.h}};
}

} // namespace

void PackGenerator::writeLayout(const std::map<std::string, std::vector<DrawnLine>>& lines) const {
    nlohmann::json pictures = nlohmann::json::object();
    for (auto& [path, drawn] : lines) {
        nlohmann::json list = nlohmann::json::array();
        for (auto& line : drawn) {
            nlohmann::json item = boxJson(line);
            item["words"] = nlohmann::json::array();
            for (auto& word : line.words)
                item["words"].push_back(boxJson(word));
            list.push_back(item);
        }
        pictures[path] = list;
    }
    writeAtomically(layoutFile(),
                    nlohmann::json{{"version", stamp()}, {"pictures", pictures}}.dump(1) + "\n");
}

PackGenerator::Result PackGenerator::run() {
    if (isUpToDate()) {
        report("pack up to date: " + m_out_dir.string());
        return Result::UpToDate;
    }
    // Each kind takes its formats in turn, in catalogue order. The speech synthesiser's output
    // depends on what it spoke before, so the narrations are made one after another in catalogue
    // order by one job; the video and that chain, the longest jobs, start first.
    struct Item {
        const CatalogueEntry* entry;
        size_t variant;
    };
    std::vector<std::vector<Item>> jobs(2);
    size_t pictures = 0, sounds = 0;
    for (auto& e : m_catalogue.entries()) {
        Item item{&e, e.kind == ContentKind::Picture ? pictures++ : sounds++};
        if (e.kind == ContentKind::Video)
            jobs[0].push_back(item);
        else if (e.kind == ContentKind::Narration)
            jobs[1].push_back(item);
        else
            jobs.push_back({item});
    }
    size_t total = m_catalogue.entries().size();

    std::error_code ec;
    fs::remove(m_out_dir / STAMP_FILE, ec);
    fs::create_directories(contentDir());
    report("generating " + std::to_string(total) + " files into " + m_out_dir.string() + " with " +
           std::to_string(m_jobs) + " jobs");

    std::atomic<size_t> next{0}, done{0};
    std::mutex errorMutex, linesMutex;
    std::map<std::string, std::vector<DrawnLine>> drawnLines;
    std::string firstError;
    auto failed = [&] {
        std::lock_guard lock(errorMutex);
        return !firstError.empty();
    };
    auto worker = [&] {
        for (size_t i; (i = next++) < jobs.size();) {
            for (auto& item : jobs[i]) {
                if (failed())
                    return;
                try {
                    std::vector<DrawnLine> lines;
                    generateFile(*item.entry, item.variant, &lines);
                    if (item.entry->kind == ContentKind::Picture) {
                        std::lock_guard lock(linesMutex);
                        drawnLines[item.entry->path] = std::move(lines);
                    }
                    report("[" + std::to_string(++done) + "/" + std::to_string(total) + "] " +
                           item.entry->path);
                } catch (const std::exception& ex) {
                    std::lock_guard lock(errorMutex);
                    if (firstError.empty())
                        firstError = item.entry->path + ": " + ex.what();
                }
            }
        }
    };
    PictureArt::prepareFonts();
    std::vector<std::thread> threads;
    for (int t = 0; t < std::min<int>(m_jobs, int(jobs.size())); ++t)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    if (!firstError.empty())
        throw std::runtime_error("generation failed: " + firstError);

    writeManifest();
    writeLayout(drawnLines);
    writeAtomically(m_out_dir / STAMP_FILE, stamp());
    report("pack ready: " + m_out_dir.string());
    return Result::Generated;
}

} // namespace velunta
