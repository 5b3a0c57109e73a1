#pragma once
#include <cstdint>
#include <mutex>
#include <string>

#include "platform/fs/FileDescriptor.h"
#include "platform/fs/StoreFolders.h"

namespace velunta {

// One file being written into the content store. The bytes go to a temporary file in the file's
// own folder (made with any missing folder on the first append, or by commit for an empty file);
// commit flushes it and renames it into place, so the path only ever holds a whole file. A writer
// that is discarded, fails, or goes without a commit removes its temporary. The temporary stays
// locked while its writer holds it, so the start-up sweep of another running instance leaves it
// alone. Folders are walked without following links (StoreFolders). Any thread, one at a time.
class ContentWriter {
public:
    // `relativePath` must already have passed ContentPath::check.
    ContentWriter(StoreFolders folders, std::string relativePath);
    ~ContentWriter();
    ContentWriter(const ContentWriter&) = delete;
    ContentWriter& operator=(const ContentWriter&) = delete;

    const std::string& relativePath() const { return m_relative_path; }
    int64_t bytesWritten() const;
    // Whether an append or the commit has failed (the store refused the file).
    bool hasFailed() const;

    // Adds bytes at the end of the temporary file. False (error set) once anything has failed.
    bool append(const uint8_t* data, size_t size, std::string* error);
    // Flushes the temporary file and renames it to the path (blocking). On failure nothing is left
    // at the path beyond what was there before.
    bool commit(std::string* error);
    // Drops what was written; the path is untouched.
    void discard();

private:
    bool openTemporary(std::string* error);
    void removeTemporary();

    mutable std::mutex m_mutex;
    StoreFolders m_folders;
    std::string m_relative_path;
    FileDescriptor m_folder;
    FileDescriptor m_file;
    std::string m_temp_name;
    int64_t m_written { 0 };
    bool m_finished { false };
    bool m_failed { false };
};

} // namespace velunta
