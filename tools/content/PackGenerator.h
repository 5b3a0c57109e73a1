#pragma once
// Generates the stand-in content pack from a catalogue:
//   <out>/struktur/manifest.json      every catalogue path once
//   <out>/struktur/content/<path>     every file
// Files are generated in parallel and each is written to a temporary name and renamed into
// place. A stamp of the catalogue and the generator version makes a second run a quick no-op.

#include "Catalogue.h"

#include <filesystem>
#include <functional>
#include <string>

namespace velunta {

class PackGenerator {
public:
    enum class Result { Generated, UpToDate };

    // Bumped whenever a change to the generator changes what it writes.
    static constexpr const char* GENERATOR_VERSION = "velunta-content 1";

    PackGenerator(Catalogue catalogue, std::filesystem::path out_dir);

    int jobs() const { return m_jobs; }
    void setJobs(int jobs) { m_jobs = jobs < 1 ? 1 : jobs; }

    // Receives one line per finished file and per notable step.
    void setProgress(std::function<void(const std::string&)> progress) { m_progress = std::move(progress); }

    // Throws std::runtime_error naming the file that failed; the stamp is then not written, so the
    // next run tries again.
    Result run();

    // Whether the pack already matches the catalogue and generator version.
    bool isUpToDate() const;
    std::string stamp() const;

    std::filesystem::path contentDir() const { return m_out_dir / "struktur" / "content"; }
    std::filesystem::path manifestFile() const { return m_out_dir / "struktur" / "manifest.json"; }

    // The bytes of one file of the pack (not for the video, which is written straight to a file).
    std::string generateBytes(const CatalogueEntry& entry, size_t variant) const;

private:
    void generateFile(const CatalogueEntry& entry, size_t variant) const;
    void writeManifest() const;
    void report(const std::string& line) const;

    Catalogue m_catalogue;
    std::filesystem::path m_out_dir;
    int m_jobs { 1 };
    std::function<void(const std::string&)> m_progress;
};

}
