/*
 * Answers where a content file is, whether it is there and how to open it, either through the
 * run's store or straight from a plain folder. A null store pointer selects the folder form in
 * both methods.
 */
#include "common/module/ContentFolderFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/fs/Files.h"

namespace velunta {

ContentFolderFiles::ContentFolderFiles(const Files& files) : m_files(&files), m_folder(files.contentDir()) {}

ContentFacts ContentFolderFiles::describe(const std::string& relativePath) const {
    ContentFacts facts;
    std::error_code ec;
    if (m_files) {
        // A refused path has no native path of its own: name it as it came, under the store.
        facts.nativePath = m_files->contentNativePath(relativePath);
        if (facts.nativePath.empty())
            facts.nativePath = m_folder + "/" + relativePath;
        facts.url = m_files->contentUrl(relativePath);
        facts.exists = m_files->contentExists(relativePath);
    } else {
        facts.nativePath = m_folder + "/" + relativePath;
        facts.url = Files::fileUrl(facts.nativePath);
        // symlink_status does not follow a link at the path itself, and with `ec` a missing file
        // gives false instead of throwing.
        facts.exists = std::filesystem::is_regular_file(std::filesystem::symlink_status(facts.nativePath, ec));
    }
    if (facts.exists) {
        auto size = std::filesystem::file_size(facts.nativePath, ec);
        // A file whose size cannot be read still counts as there, with size 0.
        facts.size = ec ? 0 : static_cast<int64_t>(size);
    }
    return facts;
}

FileOpener ContentFolderFiles::opener(const std::string& relativePath) const {
    if (m_files)
        return m_files->contentOpener(relativePath);
    // The opener holds its own copy of the path, so it does not depend on this object when called
    // later.
    return [path = m_folder + "/" + relativePath] { return openWithoutLink(path); };
}

} // namespace velunta
