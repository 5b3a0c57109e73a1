#pragma once
// The rows of a table of the stand-in school-data server's database, read beside the server as any
// SQLite client would.
#include <sqlite3.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "SchoolStore.h"

namespace velunta::test {

// -1 when the database or the table cannot be read.
inline int64_t schoolRows(const std::filesystem::path& dataDir, const std::string& table) {
    sqlite3* db = nullptr;
    int64_t count = -1;
    if (sqlite3_open_v2((dataDir / SchoolStore::DATABASE_FILE).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) ==
        SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        std::string sql = "SELECT COUNT(*) FROM " + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &statement, nullptr) == SQLITE_OK &&
            sqlite3_step(statement) == SQLITE_ROW)
            count = sqlite3_column_int64(statement, 0);
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return count;
}

} // namespace velunta::test
