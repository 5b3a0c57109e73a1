#include "PackGenerator.h"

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

// Sound formats, taken in turn across the sound files.
const Mp3Format SOUND_FORMATS[] = {
    { 22050, 1, false, false },
    { 44100, 2, false, true },
    { 48000, 1, true, false },
    { 44100, 1, true, true },
    { 48000, 2, false, false },
    { 22050, 2, true, true },
};

std::string tempName(const fs::path& file)
{
    return file.string() + ".tmp-" + std::to_string(getpid());
}

void writeAtomically(const fs::path& file, const std::string& bytes)
{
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

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string baseName(const std::string& path)
{
    std::string name = path.substr(path.rfind('/') + 1);
    return name.substr(0, name.rfind('.'));
}

// What a narration says: which file and page it narrates, in Indonesian.
std::string narrationText(const CatalogueEntry& e)
{
    std::string name = baseName(e.path);
    std::string spoken;
    for (char c : name)
        spoken += c == '_' ? ' ' : c;
    // Split a trailing page number from its word: "materi10" -> "materi 10".
    std::string out;
    for (size_t i = 0; i < spoken.size(); ++i) {
        if (i > 0 && std::isdigit(static_cast<unsigned char>(spoken[i])) && std::isalpha(static_cast<unsigned char>(spoken[i - 1])))
            out += ' ';
        out += spoken[i];
    }
    std::string module = e.modules.substr(0, e.modules.find(','));
    for (char& c : module)
        if (c == '_')
            c = ' ';
    return "Ini narasi " + out + ", untuk modul " + module + ". Dengarkan baik-baik, lalu amati halaman ini.";
}

PngFormat pictureFormat(const CatalogueEntry& e, size_t variant, bool& opaque)
{
    PictureStyle style = PictureArt::styleFor(e.path);
    PngFormat format;
    if (style == PictureStyle::CheckMark)
        format = PngFormat::Rgba;
    else if (style == PictureStyle::Background)
        format = variant % 8 == 4 ? PngFormat::Palette : variant % 8 == 5 ? PngFormat::Grey : PngFormat::Rgb;
    else {
        static const PngFormat CYCLE[] = { PngFormat::Rgba, PngFormat::Rgba, PngFormat::Rgba, PngFormat::Rgb, PngFormat::Palette,
            PngFormat::Grey, PngFormat::Rgba, PngFormat::Rgb };
        format = CYCLE[variant % 8];
    }
    opaque = format == PngFormat::Rgb || format == PngFormat::Grey;
    return format;
}

uint64_t fnv1a64(const std::string& s)
{
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s)
        h = (h ^ c) * 1099511628211ull;
    return h;
}

uint32_t hash32(const std::string& s) { return uint32_t(fnv1a64(s)); }

}

PackGenerator::PackGenerator(Catalogue catalogue, fs::path out_dir)
    : m_catalogue(std::move(catalogue))
    , m_out_dir(std::move(out_dir))
{
}

std::string PackGenerator::stamp() const
{
    char text[24];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(fnv1a64(std::string(GENERATOR_VERSION) + "\n" + m_catalogue.text())));
    return text;
}

bool PackGenerator::isUpToDate() const
{
    std::error_code ec;
    if (readFile(m_out_dir / STAMP_FILE) != stamp() || !fs::exists(manifestFile(), ec))
        return false;
    for (auto& e : m_catalogue.entries())
        if (!fs::exists(contentDir() / e.path, ec))
            return false;
    return true;
}

void PackGenerator::report(const std::string& line) const
{
    if (m_progress)
        m_progress(line);
}

std::string PackGenerator::generateBytes(const CatalogueEntry& e, size_t variant) const
{
    switch (e.kind) {
    case ContentKind::Picture: {
        bool opaque = false;
        PngFormat format = pictureFormat(e, variant, opaque);
        return PngWriter::encode(e.width, e.height, PictureArt::draw(e, opaque), format, e.path == INTERLACED_PICTURE);
    }
    case ContentKind::Narration: {
        const Mp3Format& format = SOUND_FORMATS[variant % std::size(SOUND_FORMATS)];
        // A margin past the least length covers the encoder's frame rounding.
        return SoundMaker::encodeMp3(SoundMaker::narration(narrationText(e), e.targetMs() + 400, format.rate), format, baseName(e.path));
    }
    case ContentKind::Music: {
        const Mp3Format& format = SOUND_FORMATS[variant % std::size(SOUND_FORMATS)];
        int ms = std::max(e.targetMs() + 400, 6000);
        return SoundMaker::encodeMp3(SoundMaker::music(hash32(e.path), ms, format.rate), format, baseName(e.path));
    }
    case ContentKind::Sound: {
        const Mp3Format& format = SOUND_FORMATS[variant % std::size(SOUND_FORMATS)];
        std::string name = baseName(e.path);
        std::string effect = name.find("klik") != std::string::npos ? "click" : name.find("tring") != std::string::npos ? "chime" : "closing";
        return SoundMaker::encodeMp3(SoundMaker::effect(effect, format.rate), format, name);
    }
    case ContentKind::Video:
        break;
    }
    throw std::logic_error("no bytes for a video");
}

void PackGenerator::generateFile(const CatalogueEntry& e, size_t variant) const
{
    fs::path file = contentDir() / e.path;
    if (e.kind == ContentKind::Video) {
        fs::create_directories(file.parent_path());
        std::string temp = tempName(file);
        VideoMaker::make(e, temp);
        fs::rename(temp, file);
        return;
    }
    writeAtomically(file, generateBytes(e, variant));
}

void PackGenerator::writeManifest() const
{
    std::vector<const CatalogueEntry*> sorted;
    for (auto& e : m_catalogue.entries())
        sorted.push_back(&e);
    std::sort(sorted.begin(), sorted.end(), [](auto* a, auto* b) { return a->path < b->path; });
    nlohmann::json files = nlohmann::json::array();
    for (auto* e : sorted)
        files.push_back({ { "path", e->path }, { "bytes", fs::file_size(contentDir() / e->path) } });
    nlohmann::json manifest = { { "version", stamp() }, { "files", files } };
    writeAtomically(manifestFile(), manifest.dump(1) + "\n");
}

PackGenerator::Result PackGenerator::run()
{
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
        Item item { &e, e.kind == ContentKind::Picture ? pictures++ : sounds++ };
        if (e.kind == ContentKind::Video)
            jobs[0].push_back(item);
        else if (e.kind == ContentKind::Narration)
            jobs[1].push_back(item);
        else
            jobs.push_back({ item });
    }
    size_t total = m_catalogue.entries().size();

    std::error_code ec;
    fs::remove(m_out_dir / STAMP_FILE, ec);
    fs::create_directories(contentDir());
    report("generating " + std::to_string(total) + " files into " + m_out_dir.string() + " with " + std::to_string(m_jobs) + " jobs");

    std::atomic<size_t> next { 0 }, done { 0 };
    std::mutex errorMutex;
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
                    generateFile(*item.entry, item.variant);
                    report("[" + std::to_string(++done) + "/" + std::to_string(total) + "] " + item.entry->path);
                } catch (const std::exception& ex) {
                    std::lock_guard lock(errorMutex);
                    if (firstError.empty())
                        firstError = item.entry->path + ": " + ex.what();
                }
            }
        }
    };
    std::vector<std::thread> threads;
    for (int t = 0; t < std::min<int>(m_jobs, int(jobs.size())); ++t)
        threads.emplace_back(worker);
    for (auto& t : threads)
        t.join();
    if (!firstError.empty())
        throw std::runtime_error("generation failed: " + firstError);

    writeManifest();
    writeAtomically(m_out_dir / STAMP_FILE, stamp());
    report("pack ready: " + m_out_dir.string());
    return Result::Generated;
}

}
