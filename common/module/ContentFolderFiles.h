#pragma once
#include <string>

#include "common/module/ContentFiles.h"

namespace velunta {

// Content paths under one folder on disk (the content store): location = folder + "/" + path.
// The pages' paths are fixed in their tables.
class ContentFolderFiles final : public PageFiles {
public:
    explicit ContentFolderFiles(std::string folder) : m_folder(std::move(folder)) {}

    Info describe(const std::string& relativePath) const override;
    const std::string& folder() const { return m_folder; }

private:
    std::string m_folder;
};

} // namespace velunta
