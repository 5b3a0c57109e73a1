/*
 * Keeps scores, works and uploaded covers behind one SQLite connection and a folder of cover
 * files. Opening makes the folder, applies the schema and prepares the statements, in that order,
 * before a store is handed out. Later calls take the mutex, bind values to a prepared statement,
 * step it and reset it for the next caller. A cover takes the longest path: a row gives its
 * number, the file is written under that number, and the name is committed last. Reading a cover
 * back asks the table first and the disk second.
 */
#include "SchoolStore.h"

#include <cstdio>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velunta {

namespace fs = std::filesystem;

namespace {

// Written to user_version at each open. Raising it alters no existing table, because the schema's
// CREATE ... IF NOT EXISTS statements leave those as they are.
constexpr int SCHEMA_VERSION = 1;

constexpr const char* SCHEMA = R"(
CREATE TABLE IF NOT EXISTS scores (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    kind TEXT NOT NULL CHECK (kind IN ('diagnostik', 'evaluasi')),
    nis TEXT NOT NULL, nama TEXT NOT NULL, kelas TEXT NOT NULL, sekolah TEXT NOT NULL, nilai TEXT NOT NULL,
    received_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));
CREATE TABLE IF NOT EXISTS covers (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    stored_name TEXT UNIQUE,
    client_name TEXT NOT NULL, filename_field TEXT NOT NULL, size INTEGER NOT NULL,
    received_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));
CREATE TABLE IF NOT EXISTS works (
    id INTEGER PRIMARY KEY AUTOINCREMENT,
    user TEXT NOT NULL, nama_sekolah TEXT NOT NULL, nama_kelompok TEXT NOT NULL, nama_anggota TEXT NOT NULL,
    judul_cerita TEXT NOT NULL, isi_cerita TEXT NOT NULL, cover_url TEXT NOT NULL,
    status TEXT NOT NULL CHECK (status IN ('approved', 'pending')),
    received_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now')));
CREATE INDEX IF NOT EXISTS works_by_status ON works (status, id);
)";

// One prepared statement; bound values are copied into SQLite, so callers' buffers may go.
class Statement {
  public:
    ~Statement() { sqlite3_finalize(m_stmt); }
    bool prepare(sqlite3* db, const char* sql) {
        return sqlite3_prepare_v2(db, sql, -1, &m_stmt, nullptr) == SQLITE_OK;
    }
    // Indexes count from 1, as in ?1. A view whose data pointer is null is bound as NULL rather
    // than as empty text, and the NOT NULL columns refuse that.
    Statement& text(int index, std::string_view value) {
        sqlite3_bind_text64(m_stmt, index, value.data(), value.size(), SQLITE_TRANSIENT, SQLITE_UTF8);
        return *this;
    }
    Statement& integer(int index, int64_t value) {
        sqlite3_bind_int64(m_stmt, index, value);
        return *this;
    }
    // SQLITE_ROW, SQLITE_DONE or an error code.
    int step() { return sqlite3_step(m_stmt); }
    // Runs a statement that returns no rows and makes it ready for the next use.
    bool run() {
        // The reset also runs after a failure, so a refused insert leaves no old values bound for
        // the next caller.
        int code = step();
        reset();
        return code == SQLITE_DONE;
    }
    void reset() {
        sqlite3_reset(m_stmt);
        sqlite3_clear_bindings(m_stmt);
    }
    std::string column(int index) const {
        // SQLite gives a null pointer for a zero-length value, hence the "" fallback. Taking the
        // length from SQLite keeps text with embedded zero bytes whole.
        auto* data = static_cast<const char*>(sqlite3_column_blob(m_stmt, index));
        return std::string(data ? data : "", size_t(sqlite3_column_bytes(m_stmt, index)));
    }
    int64_t columnInteger(int index) const { return sqlite3_column_int64(m_stmt, index); }

  private:
    sqlite3_stmt* m_stmt{nullptr};
};

bool execute(sqlite3* db, const char* sql, std::string& error) {
    char* message = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK)
        return true;
    // The message belongs to SQLite, so it is copied before it is freed.
    error = message ? message : sqlite3_errmsg(db);
    sqlite3_free(message);
    return false;
}

// Writes the bytes under a temporary name in the folder and renames them into place, so a cover
// on disk is always whole. A leftover of an interrupted run under the same name is replaced.
bool writeWhole(const fs::path& file, std::string_view bytes) {
    // For cover_7.png this is .cover_7.png.part. Staying in the same folder keeps the rename
    // within one file system, where it replaces the target in one step.
    fs::path temporary = file.parent_path() / ("." + file.filename().string() + ".part");
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    size_t written = 0;
    while (written < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
        if (n <= 0)
            break;
        written += size_t(n);
    }
    // The close comes first in the condition so that the descriptor is released even after a short
    // write, and an error reported only at close still counts as a failure.
    bool ok = ::close(fd) == 0 && written == bytes.size();
    std::error_code ec;
    if (ok)
        fs::rename(temporary, file, ec);
    if (!ok || ec) {
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}

// The bytes of a regular file inside the folder, never through a link.
std::optional<std::string> readRegular(const fs::path& file) {
    // O_NONBLOCK keeps the open from waiting for a writer if the name turns out to be a pipe; the
    // type is then checked on the open descriptor, so it describes the very file being read.
    int fd = ::open(file.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return std::nullopt;
    struct stat info {};
    std::optional<std::string> bytes;
    if (::fstat(fd, &info) == 0 && S_ISREG(info.st_mode)) {
        std::string data(size_t(info.st_size), '\0');
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = ::read(fd, data.data() + done, data.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        data.resize(done);
        bytes = std::move(data);
    }
    ::close(fd);
    return bytes;
}

} // namespace

// Defined here so that the header needs only a forward declaration. The destructor of the store
// must stay below this point, where the type is complete.
struct SchoolStore::Statements {
    Statement addScore, addCover, nameCover, findCover, addWork, listWorks, begin, commit, rollback;
};

std::unique_ptr<SchoolStore> SchoolStore::open(const fs::path& dataDir, std::string& error) {
    // Each early return below destroys this store, so the destructor has to cope with a missing
    // connection and with statements that were not prepared yet.
    std::unique_ptr<SchoolStore> store(new SchoolStore);
    std::error_code ec;
    store->m_cover_dir = dataDir / COVER_FOLDER;
    fs::create_directories(store->m_cover_dir, ec);
    if (ec || !fs::is_directory(store->m_cover_dir)) {
        error = "cannot make " + store->m_cover_dir.string() + (ec ? ": " + ec.message() : "");
        return nullptr;
    }
    fs::path database = dataDir / DATABASE_FILE;
    if (sqlite3_open_v2(database.c_str(), &store->m_db,
                        SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                        nullptr) != SQLITE_OK) {
        error = "cannot open " + database.string() + ": " + sqlite3_errmsg(store->m_db);
        return nullptr;
    }
    // Another connection holding the lock makes a call wait up to 5 seconds before it fails as
    // busy.
    sqlite3_busy_timeout(store->m_db, 5000);
    // The log survives a crash of the server; only a power cut may lose the last commits.
    if (!execute(store->m_db, "PRAGMA journal_mode = WAL; PRAGMA synchronous = NORMAL;", error) ||
        !execute(store->m_db, SCHEMA, error) ||
        !execute(store->m_db, ("PRAGMA user_version = " + std::to_string(SCHEMA_VERSION)).c_str(), error) ||
        !store->prepare(error)) {
        error = database.string() + ": " + error;
        return nullptr;
    }
    return store;
}

SchoolStore::~SchoolStore() {
    // The statements must be finalized before the close, since sqlite3_close refuses a connection
    // that still has some. Closing a null handle does nothing.
    m_statements.reset();
    sqlite3_close(m_db);
}

bool SchoolStore::prepare(std::string& error) {
    m_statements = std::make_unique<Statements>();
    Statements& s = *m_statements;
    // The placeholder numbers follow the field order of the header: a score has its kind at ?1 and
    // its fields at ?2 to ?6, a work its texts at ?1 to ?7 and its status at ?8. Reordering either
    // side alone would store values in the wrong columns.
    const std::pair<Statement*, const char*> ALL[] = {
        {&s.addScore,
         "INSERT INTO scores (kind, nis, nama, kelas, sekolah, nilai) VALUES (?1, ?2, ?3, ?4, ?5, ?6)"},
        {&s.addCover, "INSERT INTO covers (client_name, filename_field, size) VALUES (?1, ?2, ?3)"},
        {&s.nameCover, "UPDATE covers SET stored_name = ?1 WHERE id = ?2"},
        {&s.findCover, "SELECT 1 FROM covers WHERE stored_name = ?1"},
        {&s.addWork,
         "INSERT INTO works (user, nama_sekolah, nama_kelompok, nama_anggota, judul_cerita, isi_cerita, "
         "cover_url, status) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)"},
        {&s.listWorks,
         "SELECT id, user, nama_sekolah, nama_kelompok, nama_anggota, judul_cerita, isi_cerita, cover_url "
         "FROM works WHERE status = 'approved' ORDER BY id DESC"},
        {&s.begin, "BEGIN IMMEDIATE"},
        {&s.commit, "COMMIT"},
        {&s.rollback, "ROLLBACK"},
    };
    for (auto& [statement, sql] : ALL) {
        if (!statement->prepare(m_db, sql)) {
            error = sqlite3_errmsg(m_db);
            return false;
        }
    }
    return true;
}

// Call it with the mutex held and before any further SQLite call on the connection, which could
// replace the message it reads.
void SchoolStore::fail(const std::string& what) {
    m_last_error = what + ": " + sqlite3_errmsg(m_db);
    std::fprintf(stderr, "SCHOOL DATA ERROR: %s\n", m_last_error.c_str());
}

std::optional<int64_t> SchoolStore::addScore(std::string_view kind, const ScoreValues& values) {
    std::lock_guard lock(m_mutex);
    Statement& insert = m_statements->addScore;
    insert.text(1, kind);
    for (size_t i = 0; i < values.size(); ++i)
        insert.text(int(i) + 2, values[i]);
    if (!insert.run()) {
        fail("cannot store the score");
        return std::nullopt;
    }
    // The id is read while the mutex is still held; otherwise another thread's insert on the
    // shared connection could change it.
    return sqlite3_last_insert_rowid(m_db);
}

std::optional<std::string> SchoolStore::addCover(std::string_view bytes, std::string_view extension,
                                                 std::string_view clientName,
                                                 std::string_view filenameField) {
    std::lock_guard lock(m_mutex);
    Statements& s = *m_statements;
    // IMMEDIATE takes the write lock at once, so a busy database is noticed here, before a row or
    // a file exists.
    if (!s.begin.run()) {
        fail("cannot start storing the cover");
        return std::nullopt;
    }
    // The row gives the number; the file is in place before the name is committed, so a name
    // the store hands out always has its file.
    std::optional<std::string> name;
    if (s.addCover.text(1, clientName).text(2, filenameField).integer(3, int64_t(bytes.size())).run()) {
        int64_t id = sqlite3_last_insert_rowid(m_db);
        // Row 12 with extension ".png" gives cover_12.png.
        std::string candidate = "cover_" + std::to_string(id) + std::string(extension);
        fs::path file = m_cover_dir / candidate;
        if (writeWhole(file, bytes)) {
            // If naming or committing fails, the file is removed again. Should the process die
            // between the rename and the commit, the file has no committed row, so hasCover does
            // not find it.
            if (s.nameCover.text(1, candidate).integer(2, id).run() && s.commit.run())
                name = candidate;
            else
                std::remove(file.c_str());
        }
    }
    if (!name) {
        fail("cannot store the cover");
        // A failed step, even a failed COMMIT, can leave the transaction open, and the next BEGIN
        // would then be refused. The error is recorded first because the rollback would overwrite
        // it.
        s.rollback.run();
    }
    return name;
}

std::optional<int64_t> SchoolStore::addWork(const WorkTexts& texts, std::string_view status) {
    std::lock_guard lock(m_mutex);
    Statement& insert = m_statements->addWork;
    for (size_t i = 0; i < texts.size(); ++i)
        insert.text(int(i) + 1, texts[i]);
    insert.text(int(texts.size()) + 1, status);
    if (!insert.run()) {
        fail("cannot store the work");
        return std::nullopt;
    }
    return sqlite3_last_insert_rowid(m_db);
}

bool SchoolStore::hasCover(std::string_view storedName) {
    std::lock_guard lock(m_mutex);
    Statement& find = m_statements->findCover;
    find.text(1, storedName);
    // A step that fails counts as not found, without setting the last error.
    bool found = find.step() == SQLITE_ROW;
    find.reset();
    return found;
}

std::optional<std::string> SchoolStore::coverBytes(std::string_view storedName) {
    // Only a name found in the table is joined to the folder. hasCover locks the mutex itself and
    // it is not recursive, so this method must not hold it; the disk read then runs without
    // blocking other callers.
    if (!hasCover(storedName))
        return std::nullopt;
    return readRegular(m_cover_dir / std::string(storedName));
}

std::vector<StoredWork> SchoolStore::approvedWorks() {
    std::lock_guard lock(m_mutex);
    Statement& list = m_statements->listWorks;
    std::vector<StoredWork> works;
    int code = SQLITE_ROW;
    while ((code = list.step()) == SQLITE_ROW) {
        StoredWork work;
        work.id = list.columnInteger(0);
        for (size_t i = 0; i < work.texts.size(); ++i)
            work.texts[i] = list.column(int(i) + 1);
        works.push_back(std::move(work));
    }
    // After an error the works read so far are still returned, and only the last error tells that
    // the list is incomplete.
    if (code != SQLITE_DONE)
        fail("cannot list the works");
    list.reset();
    return works;
}

std::string SchoolStore::journalMode() {
    std::lock_guard lock(m_mutex);
    // Declared after the lock, so it is finalized while the mutex is still held.
    Statement mode;
    if (!mode.prepare(m_db, "PRAGMA journal_mode") || mode.step() != SQLITE_ROW)
        return "";
    return mode.column(0);
}

std::string SchoolStore::lastError() {
    std::lock_guard lock(m_mutex);
    // Returned as a copy made under the lock. A later success does not clear it, so it has meaning
    // only after a call that reported failure.
    return m_last_error;
}

} // namespace velunta
