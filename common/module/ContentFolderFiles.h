#pragma once
#include <string>

#include "common/module/ContentFiles.h"

namespace velunta {

class Files;

// The run's content store as modules see it: a file counts as there when the store holds a
// regular file at the path, reached without a symbolic link, and opens by the same rule.
class ContentFolderFiles final : public ContentFiles {
public:
    // `files` outlives this.
    explicit ContentFolderFiles(const Files& files) : m_files(files) {}

    ContentFacts describe(const std::string& relativePath) const override;
    FileOpener opener(const std::string& relativePath) const override;

private:
    const Files& m_files;
};

} // namespace velunta
