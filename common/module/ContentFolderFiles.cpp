#include "common/module/ContentFolderFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/Files.h"

namespace velunta {

ContentFacts ContentFolderFiles::describe(const std::string& relativePath) const {
    ContentFacts facts;
    // A refused path has no native path of its own: name it as it came, under the store.
    facts.nativePath = m_files.contentNativePath(relativePath);
    if (facts.nativePath.empty())
        facts.nativePath = m_files.contentDir() + "/" + relativePath;
    facts.url = m_files.contentUrl(relativePath);
    facts.exists = m_files.contentExists(relativePath);
    if (facts.exists) {
        std::error_code ec;
        auto size = std::filesystem::file_size(facts.nativePath, ec);
        facts.size = ec ? 0 : static_cast<int64_t>(size);
    }
    return facts;
}

FileOpener ContentFolderFiles::opener(const std::string& relativePath) const {
    return m_files.contentOpener(relativePath);
}

} // namespace velunta
