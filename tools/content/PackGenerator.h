#pragma once
// Generates the stand-in content pack from a catalogue:
//   <out>/struktur/manifest.json      every catalogue path once
//   <out>/struktur/content/<path>     every file
//   <out>/pack-layout.json            what every picture says and where: each line and word drawn,
//                                     with its box in the picture's pixels (not served)
// Files are generated in parallel and each is written to a temporary name and renamed into
// place. A stamp of the catalogue, the design tables and the generator program makes a second run
// a quick no-op.

#include "Catalogue.h"
#include "PictureArt.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>

namespace velunta {

class PackGenerator {
  public:
    enum class Result { Generated, UpToDate };

    // Names the pack's format; the stamp also changes with the design tables and the program.
    static constexpr const char* GENERATOR_VERSION = "velunta-content 3";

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
    std::filesystem::path layoutFile() const { return m_out_dir / "pack-layout.json"; }

    // The bytes of one file of the pack (not for the video, which is written straight to a file).
    // For a picture, lines receives what it draws.
    std::string generateBytes(const CatalogueEntry& entry, size_t variant,
                              std::vector<DrawnLine>* lines = nullptr) const;

  private:
    void generateFile(const CatalogueEntry& entry, size_t variant, std::vector<DrawnLine>* lines) const;
    void writeManifest() const;
    void writeLayout(const std::map<std::string, std::vector<DrawnLine>>& lines) const;
    void report(const std::string& line) const;

    Catalogue m_catalogue;
    std::filesystem::path m_out_dir;
    int m_jobs{1};
    std::function<void(const std::string&)> m_progress;
};

} // namespace velunta
