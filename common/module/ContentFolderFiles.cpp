#include "common/module/ContentFolderFiles.h"

#include <filesystem>
#include <system_error>

namespace velunta {

PageFiles::Info ContentFolderFiles::describe(const std::string& relativePath) const {
    Info info;
    info.location = m_folder + "/" + relativePath;
    std::error_code ec;
    info.exists = std::filesystem::is_regular_file(info.location, ec);
    if (info.exists) {
        auto size = std::filesystem::file_size(info.location, ec);
        info.size = ec ? 0 : static_cast<int64_t>(size);
    }
    return info;
}

} // namespace velunta
