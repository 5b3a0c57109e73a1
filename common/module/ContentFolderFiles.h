#pragma once
#include <string>

#include "common/module/ContentFiles.h"

namespace velunta {

// Content paths under one folder on disk (the content store): native path = folder + "/" + path.
class ContentFolderFiles final : public ContentFiles {
public:
    explicit ContentFolderFiles(std::string folder) : m_folder(std::move(folder)) {}

    ContentFacts describe(const std::string& relativePath) const override;

private:
    std::string m_folder;
};

} // namespace velunta
