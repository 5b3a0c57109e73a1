#pragma once
#include <string>

#include "common/module/ContentFiles.h"

namespace velunta {

class Files;

// The content store as modules see it. On the run's store (Files): a file counts as there when
// the store holds a regular file at the path, reached without a symbolic link anywhere on the way,
// and it opens by the same rule. On a plain folder (tests): a regular file that is no link itself.
class ContentFolderFiles final : public ContentFiles {
public:
    // `files` outlives this.
    explicit ContentFolderFiles(const Files& files);
    explicit ContentFolderFiles(std::string folder) : m_folder(std::move(folder)) {}

    ContentFacts describe(const std::string& relativePath) const override;
    FileOpener opener(const std::string& relativePath) const override;

private:
    const Files* m_files { nullptr };
    std::string m_folder;
};

} // namespace velunta
