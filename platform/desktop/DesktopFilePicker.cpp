/*
 * Runs zenity or kdialog as a child process to pick a file, and reads the picked file on the files
 * worker. pick() finds a program, builds its arguments and turns the child's exit code and output
 * into one call on PickInFlight: select, cancel or fail. read() leaves the blocking work to
 * readWhole() and hands the outcome to ReadInFlight. In both, the completion has a weak pointer to
 * the handle the caller got, and does nothing if that handle is gone.
 */
#include "platform/desktop/DesktopFilePicker.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/EventLoop.h"
#include "platform/core/Log.h"
#include "platform/desktop/ChildProcess.h"
#include "platform/desktop/PickInFlight.h"
#include "platform/fs/Files.h"
#include "platform/net/UrlEncoding.h"
#include "platform/text/Utf8.h"

namespace velunta {

namespace {

// The request's patterns, trimmed, each also in upper case when that differs.
std::vector<std::string> patternsOf(const FileFilter& filter) {
    // For "*.jpg; *.png;*.jpg" the result is *.jpg, *.png, *.JPG, *.PNG: blanks go, a repeat is
    // skipped, and a pattern already in capitals is not added twice.
    std::vector<std::string> out;
    size_t start = 0;
    while (start <= filter.patterns.size()) {
        size_t end = filter.patterns.find(';', start);
        if (end == std::string::npos)
            end = filter.patterns.size();
        std::string p = filter.patterns.substr(start, end - start);
        // For an all-blank entry this erase empties p; in the next one npos + 1 is 0, so p stays
        // empty and is dropped.
        p.erase(0, p.find_first_not_of(" \t"));
        p.erase(p.find_last_not_of(" \t") + 1);
        if (!p.empty() && std::find(out.begin(), out.end(), p) == out.end())
            out.push_back(p);
        start = end + 1;
    }
    // The count is fixed before the loop, which appends to out and would otherwise also visit the
    // capitals it adds.
    const size_t given = out.size();
    for (size_t i = 0; i < given; ++i) {
        std::string upper = out[i];
        std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
        if (std::find(out.begin(), out.end(), upper) == out.end())
            out.push_back(upper);
    }
    return out;
}

std::string joined(const std::vector<std::string>& words, const char* between) {
    std::string out;
    for (const auto& w : words)
        out += (out.empty() ? "" : between) + w;
    return out;
}

// A description holding the programs' own separator would split the filter.
std::string plainDescription(std::string text) {
    std::replace(text.begin(), text.end(), '|', '/');
    return text;
}

// A variable set to nothing counts as unset; either display system is enough.
bool hasDisplay() {
    const char* x = std::getenv("DISPLAY");
    const char* w = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (w && *w);
}

std::string firstLine(const std::string& text) {
    std::string line = text.substr(0, text.find('\n'));
    return line.empty() ? std::string("no message") : line;
}

} // namespace

DesktopFilePicker::DesktopFilePicker(EventLoop& loop, Files& files)
    : m_loop(loop), m_files(files), m_search_path(ChildProcess::environmentPath()) {}

DesktopFilePicker::~DesktopFilePicker() = default;

std::vector<std::string> DesktopFilePicker::zenityArguments(const FilePickRequest& request) {
    // For "Gambar" and "*.jpg" the filter reads "Gambar | *.jpg *.JPG".
    return { "--file-selection", "--title=" + request.title,
             "--file-filter=" + plainDescription(request.filter.description) + " | " +
                 joined(patternsOf(request.filter), " ") };
}

std::vector<std::string> DesktopFilePicker::kdialogArguments(const FilePickRequest& request,
                                                             const std::string& startFolder) {
    // kdialog takes the same parts the other way round: "*.jpg *.JPG|Gambar".
    return { "--title", request.title, "--getopenfilename", startFolder,
             joined(patternsOf(request.filter), " ") + "|" + plainDescription(request.filter.description) };
}

PickedFile DesktopFilePicker::describe(const std::string& nativePath) {
    PickedFile file;
    file.nativePath = nativePath;
    // Without a slash rfind() gives npos, and npos + 1 is 0, so the whole string is the base name.
    std::string base = nativePath.substr(nativePath.rfind('/') + 1);
    // The name is for display and may differ from the bytes on disk; nativePath keeps those, and
    // is what read() opens.
    file.name = Utf8::encode(Utf8::decode(base));
    struct stat st {};
    if (::stat(nativePath.c_str(), &st) == 0 && S_ISREG(st.st_mode))
        file.size = static_cast<int64_t>(st.st_size);
    file.url = "file://" + UrlEncoding::encodePath(nativePath);
    return file;
}

std::shared_ptr<Closeable> DesktopFilePicker::pick(const FilePickRequest& request, FilePickHandlers handlers) {
    auto pending = std::make_shared<PickInFlight>(m_loop, std::move(handlers));
    std::string program = ChildProcess::findProgram("zenity", m_search_path);
    const bool zenity = !program.empty();
    if (!zenity)
        program = ChildProcess::findProgram("kdialog", m_search_path);
    if (program.empty()) {
        trace("FILE PICKER: ", "neither zenity nor kdialog is installed");
        pending->fail({ ENOENT, "no desktop file picker: neither zenity nor kdialog is installed" });
        return pending;
    }
    // Checked before the start, so that a missing display gets its own number, ENXIO, and not a
    // dialog program's exit code.
    if (!hasDisplay()) {
        trace("FILE PICKER: ", "no desktop display");
        pending->fail({ ENXIO, "no desktop display to show the file picker on" });
        return pending;
    }
    const char* home = std::getenv("HOME");
    auto args = zenity ? zenityArguments(request) : kdialogArguments(request, home && *home ? home : "/");
    // The child's notice must not keep alive a pick that its caller has dropped.
    std::weak_ptr<PickInFlight> weak = pending;
    std::string error;
    int number = 0;
    auto child = ChildProcess::start(
        m_loop, program, args, ChildProcess::Output::Collect,
        [weak, program](const ChildProcess::Result& r) {
            auto p = weak.lock();
            if (!p)
                return;
            std::string path = r.output;
            // The programs end the path with a line break that is not part of the name.
            while (!path.empty() && (path.back() == '\n' || path.back() == '\r'))
                path.pop_back();
            // Both programs end with 0 and the path on a pick, with 1 when the dialog is closed.
            // A dialog that could not show (GTK without a display) also ends with 1, and says so.
            if (r.exited && r.exitCode == 0 && !path.empty()) {
                trace("FILE PICKER CHOSE: ", path);
                p->select(describe(path));
            } else if (r.exited && (r.exitCode == 1 || r.exitCode == 0) &&
                       r.errors.find("cannot open display") == std::string::npos) {
                // Exit code 0 with no path also counts as a cancel.
                trace("FILE PICKER CANCELLED");
                p->cancel();
            } else {
                std::string why = r.exited ? "ended with " + std::to_string(r.exitCode)
                                           : "ended by signal " + std::to_string(r.signal);
                trace("FILE PICKER FAILED: ", program + " " + why + ": " + firstLine(r.errors));
                // A signal is given as a negative number, so signal 9 becomes -9 and does not look
                // like exit code 9.
                p->fail({ r.exited ? r.exitCode : -r.signal, why + ": " + firstLine(r.errors) });
            }
        },
        &error, &number);
    // start() does not call the notice when it fails, so the failure is reported here.
    if (!child) {
        trace("FILE PICKER: ", error);
        pending->fail({ number, error });
        return pending;
    }
    // Without this the last handle to the child would go at the return, and its destructor would
    // kill the dialog.
    pending->keep(child);
    trace("FILE PICKER OPEN: ", program);
    return pending;
}

namespace {

// A read whose notice reaches its caller once, unless it was closed first.
class ReadInFlight final : public Closeable {
public:
    explicit ReadInFlight(FileReadHandlers handlers) : m_handlers(std::move(handlers)) {}
    void close() override {
        m_closed = true;
        m_handlers = {};
    }
    void finish(std::vector<uint8_t>& bytes, const std::string& error) {
        if (m_closed)
            return;
        // The state is settled before the call, so a handler that closes this handle finds nothing
        // left to undo and cannot destroy the function that is running.
        auto h = std::move(m_handlers);
        m_handlers = {};
        m_closed = true;
        if (error.empty()) {
            if (h.onRead)
                h.onRead(std::move(bytes));
        } else if (h.onFailed) {
            h.onFailed(error);
        }
    }

private:
    FileReadHandlers m_handlers;
    bool m_closed { false };
};

// Reads a regular file whole, refusing one above maxBytes (also one that grew past it).
std::string readWhole(const std::string& path, int64_t maxBytes, std::vector<uint8_t>& out) {
    // O_NONBLOCK keeps open() from waiting for a writer when the path is now a FIFO; the type
    // check below then refuses it. O_NOCTTY keeps a terminal from becoming the controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return std::string("cannot open: ") + std::strerror(errno);
    std::string error;
    struct stat st {};
    // Asks the open descriptor, not the path, so the file checked is the file read.
    if (::fstat(fd, &st) != 0) {
        error = std::string("cannot read its size: ") + std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
    } else if (st.st_size > maxBytes) {
        error = "larger than " + std::to_string(maxBytes) + " bytes";
    } else {
        out.reserve(static_cast<size_t>(st.st_size));
        uint8_t buf[65536];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = std::string("cannot read: ") + std::strerror(errno);
                break;
            }
            if (n == 0)
                break;
            // The file may have grown since fstat(). With maxBytes 100000, reads of 65536 and
            // 34464 bytes just fit; one more byte fails.
            if (static_cast<int64_t>(out.size()) + n > maxBytes) {
                error = "larger than " + std::to_string(maxBytes) + " bytes";
                break;
            }
            out.insert(out.end(), buf, buf + n);
        }
    }
    ::close(fd);
    // A failure part of the way through leaves no partial content behind.
    if (!error.empty())
        out.clear();
    return error;
}

} // namespace

std::shared_ptr<Closeable> DesktopFilePicker::read(const PickedFile& file, int64_t maxBytes,
                                                   FileReadHandlers handlers) {
    auto pending = std::make_shared<ReadInFlight>(std::move(handlers));
    struct Job {
        std::vector<uint8_t> bytes;
        std::string error;
    };
    // Both functions below share the job, so it outlives a dropped handle; the second reads it
    // after the first has filled it.
    auto job = std::make_shared<Job>();
    std::weak_ptr<ReadInFlight> weak = pending;
    trace("FILE READ: ", file.nativePath);
    // The worker gets the job and a copy of the path, not the handle, so ReadInFlight needs no
    // lock.
    m_files.runOnWorker([job, path = file.nativePath, maxBytes] { job->error = readWhole(path, maxBytes, job->bytes); },
                        [job, weak, path = file.nativePath] {
                            auto p = weak.lock();
                            if (!p)
                                return;
                            trace(job->error.empty() ? "FILE READ DONE: " : "FILE READ ERROR: ",
                                  path + (job->error.empty() ? "" : ": " + job->error));
                            p->finish(job->bytes, job->error);
                        });
    return pending;
}

} // namespace velunta
