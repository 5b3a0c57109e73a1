#pragma once
// The stand-in school-data server's storage: one SQLite database (write-ahead log, one
// transaction per write) and the uploaded covers, in a data folder that outlives the server.
// Every statement is prepared once with placeholders; values only ever reach SQLite as bound
// parameters. Thread-safe: the server's worker threads share one connection under a mutex.

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velunta {

// The five fields of a score, and the seven texts of a work, in this order.
inline constexpr std::array<const char*, 5> SCORE_FIELDS{"nis", "nama", "kelas", "sekolah", "nilai"};
inline constexpr std::array<const char*, 7> WORK_FIELDS{
    "user", "nama_sekolah", "nama_kelompok", "nama_anggota", "judul_cerita", "isi_cerita", "cover_url"};

using ScoreValues = std::array<std::string, SCORE_FIELDS.size()>;
using WorkTexts = std::array<std::string, WORK_FIELDS.size()>;

struct StoredWork {
    int64_t id{0};
    WorkTexts texts;
};

class SchoolStore {
  public:
    static constexpr const char* DATABASE_FILE = "school.db";
    static constexpr const char* COVER_FOLDER = "uploads/cover";

    // Opens the data folder (made when missing), its database and its cover folder; null with
    // error set when any of them cannot be made or read.
    static std::unique_ptr<SchoolStore> open(const std::filesystem::path& dataDir, std::string& error);
    ~SchoolStore();
    SchoolStore(const SchoolStore&) = delete;
    SchoolStore& operator=(const SchoolStore&) = delete;

    // Each write returns what it stored, or nothing with lastError() set.
    std::optional<int64_t> addScore(std::string_view kind, const ScoreValues& values);
    // Stores the bytes as cover_<id><extension> (extension with its dot) and returns that name.
    std::optional<std::string> addCover(std::string_view bytes, std::string_view extension,
                                        std::string_view clientName, std::string_view filenameField);
    std::optional<int64_t> addWork(const WorkTexts& texts, std::string_view status);

    // A name the store gave a cover (exactly; never a path).
    bool hasCover(std::string_view storedName);
    std::optional<std::string> coverBytes(std::string_view storedName);
    // Works with status "approved", newest first.
    std::vector<StoredWork> approvedWorks();

    const std::filesystem::path& coverDir() const { return m_cover_dir; }
    std::string journalMode();
    std::string lastError();

  private:
    struct Statements;
    SchoolStore() = default;
    bool prepare(std::string& error);
    void fail(const std::string& what);

    std::mutex m_mutex;
    sqlite3* m_db{nullptr};
    std::unique_ptr<Statements> m_statements;
    std::filesystem::path m_cover_dir;
    std::string m_last_error;
};

} // namespace velunta
