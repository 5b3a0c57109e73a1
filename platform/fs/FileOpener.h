#pragma once
#include <functional>
#include <string>

#include "platform/fs/FileDescriptor.h"

namespace velunta {

// A file opened for reading by the thread that reads it, or why it could not be.
struct OpenedFile {
    FileDescriptor file;
    // Nothing that counts as a file is at the path (rather than a file that cannot be read).
    bool missing { false };
    std::string error;
};

// Opens one file when called, on whichever thread calls it. Made by whoever knows the rules of
// where the file lives (the content store's: Files::contentOpener), so that a reader on a worker
// thread needs no path rules of its own.
using FileOpener = std::function<OpenedFile()>;

// A file by its native path, opened without following a symbolic link at its last name and
// without waiting on a FIFO: `missing` when nothing is there. A folder or another special file
// opens; the reader checks what it got.
OpenedFile openWithoutLink(const std::string& nativePath);

} // namespace velunta
