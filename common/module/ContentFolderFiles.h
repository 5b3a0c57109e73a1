#pragma once
#include <string>

#include "common/module/ContentFiles.h"

namespace velunta {

class Files;

// Content paths under one folder on disk (the content store): native path = folder + "/" + path.
// Built on the run's Files, a path counts as there only as the store reads it: a regular file
// reached without symbolic links under a path the store accepts.
class ContentFolderFiles final : public ContentFiles {
public:
    explicit ContentFolderFiles(std::string folder) : m_folder(std::move(folder)) {}
    explicit ContentFolderFiles(const Files& files);

    ContentFacts describe(const std::string& relativePath) const override;

private:
    std::string m_folder;
    const Files* m_files { nullptr };
};

} // namespace velunta
