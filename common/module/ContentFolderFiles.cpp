#include "common/module/ContentFolderFiles.h"

#include <filesystem>
#include <system_error>

namespace velunta {

ContentFacts ContentFolderFiles::describe(const std::string& relativePath) const {
    ContentFacts facts;
    facts.nativePath = m_folder + "/" + relativePath;
    std::error_code ec;
    facts.exists = std::filesystem::is_regular_file(facts.nativePath, ec);
    if (facts.exists) {
        auto size = std::filesystem::file_size(facts.nativePath, ec);
        facts.size = ec ? 0 : static_cast<int64_t>(size);
    }
    return facts;
}

} // namespace velunta
