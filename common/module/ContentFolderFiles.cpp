#include "common/module/ContentFolderFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/Files.h"

namespace velunta {

ContentFolderFiles::ContentFolderFiles(const Files& files) : m_folder(files.contentDir()), m_files(&files) {}

ContentFacts ContentFolderFiles::describe(const std::string& relativePath) const {
    ContentFacts facts;
    facts.nativePath = m_folder + "/" + relativePath;
    std::error_code ec;
    facts.exists = m_files ? m_files->contentExists(relativePath)
                           : std::filesystem::is_regular_file(facts.nativePath, ec);
    if (facts.exists) {
        auto size = std::filesystem::file_size(facts.nativePath, ec);
        facts.size = ec ? 0 : static_cast<int64_t>(size);
    }
    return facts;
}

} // namespace velunta
