#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Closeable.h"

namespace velunta {

// One filter of a picker: what the student reads ("Gambar (*.jpg, *.jpeg, *.png)") and the name
// patterns it lets through, ";"-separated ("*.jpg;*.jpeg;*.png").
struct FileFilter {
    std::string description;
    std::string patterns;
};

struct FilePickRequest {
    std::string title;
    FileFilter filter;
};

// The file the student picked. `name` is its base name as valid UTF-8 (a byte that is not is
// shown as U+FFFD); `size` is 0 for anything but a regular file.
struct PickedFile {
    std::string name;
    int64_t size { 0 };
    std::string nativePath;
    std::string url; // file://, each segment percent-encoded
};

// Why the picker could not open: an errno-style number and a message for the trace.
struct FilePickError {
    int number { 0 };
    std::string message;
};

struct FilePickHandlers {
    std::function<void(const PickedFile& file)> onSelected;
    std::function<void()> onCancelled;
    std::function<void(const FilePickError& error)> onError;
};

struct FileReadHandlers {
    std::function<void(std::vector<uint8_t> bytes)> onRead;
    std::function<void(const std::string& error)> onFailed;
};

// The desktop's own dialog for choosing one file, and reading the chosen file. Every call answers
// with exactly one of its notices, on the main thread in a later turn (never inside the call),
// unless its handle is closed first: then none follows, and an open dialog is closed.
class FilePicker {
public:
    virtual ~FilePicker() = default;

    // Opens the dialog for one file, titled and filtered as asked.
    virtual std::shared_ptr<Closeable> pick(const FilePickRequest& request, FilePickHandlers handlers) = 0;
    // Reads the picked file whole, off the main thread. A file that is no longer a regular file,
    // or that now holds more than maxBytes, fails.
    virtual std::shared_ptr<Closeable> read(const PickedFile& file, int64_t maxBytes, FileReadHandlers handlers) = 0;
};

} // namespace velunta
