#pragma once
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/core/Closeable.h"
#include "platform/core/EventLoop.h"
#include "platform/core/Liveness.h"
#include "shell/startup/DownloadPlan.h"

namespace velunta {

// Brings the content store up to date at start-up: the manifest request, the download plan, the
// boot download under the loading screen, the boot finish, the offline start and the background
// download with its indicator. One request at a time, in the plan's order, each going out once the
// reply before it has come whole (or failed), while that file is still flushed and renamed into
// place. In real time the next requests wait in line behind the one in flight (Services::
// requestsAhead), so the download does not stop while the main thread draws a frame; the screen
// still follows the files one by one, as their notices come. At most MAX_FILES_IN_FLIGHT files are
// asked for or being saved at once. Saves are reported ("SAVED: ", "SAVE ERROR: ") in request
// order, and the boot finish and the background finish wait for every save before them. A plan
// lists each path once, so a file still in flight is never the path of a later existence test.
// The manifest is read and planned off the main thread. A file's body goes straight into the store
// as it arrives and counts only when it is whole: of the entry's `bytes` when given, never above
// the limit of its kind.
//
// It talks to the network and the content store through `Services` and to the screen through
// `View`, which the shell's Main implements. The server is Platform::serverHost.
class ContentDownloader {
public:
    struct Request {
        using ProgressFn = std::function<void(int64_t received, int64_t expected)>;
        using CompleteFn = std::function<void(std::string body)>;
        // Why a request failed; `bodyRefused` when the reply was longer than allowed (or of
        // another length than expected) rather than not there at all.
        struct Failure {
            std::string reason;
            bool bodyRefused { false };
        };
        using FailFn = std::function<void(const Failure& failure)>;
        // What a content file's reply must be: exactly `exactBytes` long when that is 0 or more,
        // and never longer than `maxBytes`.
        struct Limits {
            int64_t exactBytes { -1 };
            int64_t maxBytes { 0 };
        };
        // The end of a content file's fetch. Not `received`: the request failed (`error` says
        // why) and nothing was written. Received: the reply was whole, and `error` is empty once
        // the file is in place, or says why saving it failed.
        struct FileResult {
            bool received { false };
            std::string error;
        };
        using FileDoneFn = std::function<void(const FileResult& result)>;
        // The whole reply of a content file has come and its saving has begun.
        using ReceivedFn = std::function<void()>;
    };
    struct Services {
        // A GET of `url` whose body, at most `maxBytes`, comes back whole as text; exactly one of
        // complete / fail runs, on the main thread, unless the returned handle is closed first.
        std::function<std::shared_ptr<Closeable>(const std::string& url, int64_t maxBytes, Request::ProgressFn,
                                                 Request::CompleteFn, Request::FailFn)>
            get;
        // A GET of `url` whose body is written into the content store at `relativePath` as it
        // arrives (folders made as needed) and put in place only once the whole reply has come
        // within `limits`; on any failure nothing is left at the path. `received` may run, on the
        // main thread, once the whole reply has come and its saving has begun: the request is over
        // then. `done` runs once, on the main thread, unless the returned handle is closed before
        // `received`; after `received` it carries the save's outcome. Files asked for while
        // another is in flight are fetched after it, one at a time, in the order asked; their
        // notices and the ends of their saves come in that order.
        std::function<std::shared_ptr<Closeable>(const std::string& url, const std::string& relativePath,
                                                 const Request::Limits& limits, Request::ProgressFn,
                                                 Request::ReceivedFn, Request::FileDoneFn)>
            fetchFile;
        // Whether the content store holds the relative path. Also called off the main thread.
        std::function<bool(const std::string& relativePath)> exists;
        // Runs `work` off the main thread, then `done` on it (unset: both at once, in turn).
        std::function<void(std::function<void()> work, std::function<void()> done)> runInBackground;
        // Wall-clock milliseconds since the epoch for the time query.
        std::function<int64_t()> wallMs;
        // How many more files may be asked for behind the one in flight (unset: none, each asked
        // for in the notice of the one before).
        std::function<int()> requestsAhead;
    };

    class View {
    public:
        virtual ~View() = default;
        // Loading screen; both writes are ignored once it is gone.
        virtual void setStatusText(const std::string& text) = 0;
        virtual void setBootProgress(double fraction) = 0;
        // Removes the loading screen, makes the download indicator (hidden) and opens the intro or
        // the main menu.
        virtual void openFirstScreen() = 0;
        // Download indicator: shows it with the text and raises it; hides it. Both do nothing
        // when there is no indicator.
        virtual void showDownloadIndicator(const std::string& text) = 0;
        virtual void hideDownloadIndicator() = 0;
    };

    static constexpr std::string_view TEXT_CHECKING = "Memeriksa konten pembelajaran...";
    static constexpr std::string_view TEXT_BOOT_PREFIX = "Menyiapkan konten awal ";
    static constexpr std::string_view TEXT_OFFLINE_MISSING = "Konten awal belum tersedia.\nPeriksa koneksi internet.";
    static constexpr std::string_view TEXT_BOOT_FAILED = "Gagal mengunduh konten awal:";
    static constexpr std::string_view TEXT_TRYING_NEXT = "Mencoba konten berikutnya...";
    static constexpr std::string_view TEXT_ALL_READY = "\u2713 Semua materi siap";
    // The finish notice when files of this run's plan could not be fetched or saved: "⚠ N materi
    // belum terunduh", in the same place and for the same time as the all-ready notice.
    static constexpr std::string_view TEXT_NOT_DOWNLOADED_PREFIX = "\u26A0 ";
    static constexpr std::string_view TEXT_NOT_DOWNLOADED_SUFFIX = " materi belum terunduh";
    static constexpr std::string_view TEXT_PREPARING_PREFIX = "\u2193 Menyiapkan materi... ";
    static constexpr int64_t ALL_READY_MS = 1500;
    // Files asked for, or received and still being flushed and renamed: while this many are in
    // flight no further file is asked for (a slow disk holds the download back instead of open
    // files piling up).
    static constexpr size_t MAX_FILES_IN_FLIGHT = 64;

    ContentDownloader(EventLoop& loop, Services services, View& view);
    ~ContentDownloader();
    ContentDownloader(const ContentDownloader&) = delete;
    ContentDownloader& operator=(const ContentDownloader&) = delete;

    // The manifest request; runs once per run.
    void loadManifest();
    // Plans from the manifest's text off the main thread, then starts the boot download.
    void manifestLoaded(std::string text);
    void manifestError(const std::string& reason);
    bool menuFilesExist() const;

    void downloadNext();
    void finishBootDownload();
    void startBackgroundDownload();
    void downloadNextBackground();
    void finishBackgroundDownload();
    void updateDownloadIndicator(double fraction);

    // "↓ Menyiapkan materi... NN%" for `index` files dealt with of `count` and `fraction` of the
    // current one: the percentage is cut, not rounded, and reaches 100 only at the end.
    static std::string indicatorText(int index, double fraction, int count);
    // The finish notice for `missing` files of this run's plan still not in the store.
    static std::string finishText(int missing);

    enum class Phase { Idle, CheckingManifest, BootDownload, Stopped, Running };
    Phase phase() const { return m_phase; }
    bool bootFinished() const { return m_boot_finished; }
    bool backgroundDownloading() const { return m_background_downloading; }
    const std::vector<std::string>& downloadList() const { return m_download_list; }
    const std::vector<std::string>& backgroundList() const { return m_background_list; }
    int downloadIndex() const { return m_download_index; }
    int backgroundIndex() const { return m_background_index; }
    // Files of this run's plan (boot and background) that failed to arrive or to be saved; each
    // is planned again at the next start.
    int missingCount() const { return static_cast<int>(m_missing.size()); }
    // Files asked for whose request or save has not been reported yet.
    size_t filesInFlight() const { return m_files.size(); }

private:
    void prepareDownloadList(DownloadPlan::Result plan);
    // One file asked for, from its request to the report of its save.
    struct FileFetch {
        int listIndex { 0 };
        std::string path;
        bool background { false };
        std::shared_ptr<Closeable> request;
        bool ended { false };     // the request's end has been noticed
        bool received { false };  // ... with the whole reply, whose save then runs
        bool saveEnded { false };
        bool dealtWith { false }; // the download has moved past it
        std::string error;        // the request's failure, or the save's
    };
    // Asks for the next files of the current list while there is room in line.
    void askAhead();
    // The first file not yet dealt with: the one the screen reports on.
    FileFetch* currentFile() const;
    int requestsInLine() const;
    void downloadFile(int listIndex, const std::string& path, bool background);
    // After any notice of a file: deals with the ended files in order, reports the saves.
    void moveOn();
    void dealWith(FileFetch& file);
    // Reports the files at the front whose request failed or whose save has ended, in order.
    void reportSaves();
    // Whether files are in flight; if so the current step runs again when one of them ends.
    bool waitForSaves();
    std::shared_ptr<Closeable> startRequest(const std::function<std::shared_ptr<Closeable>()>& start,
                                            const std::function<void(std::string reason)>& failLater);
    void stop(std::string_view statusText);
    void retireRequest();

    EventLoop& m_loop;
    Services m_services;
    View& m_view;
    Phase m_phase { Phase::Idle };
    std::vector<std::string> m_download_list;
    std::vector<std::string> m_background_list;
    std::unordered_map<std::string, int64_t> m_expected_bytes;
    std::unordered_set<std::string> m_missing;
    int m_download_index { 0 };
    int m_background_index { 0 };
    bool m_boot_finished { false };
    bool m_background_downloading { false };
    bool m_manifest_asked { false };
    bool m_all_ready_shown { false };
    // The files asked for, in request order, until their outcome has been reported.
    std::deque<std::shared_ptr<FileFetch>> m_files;
    int m_next_boot { 0 };       // the boot list's next file to ask for
    int m_next_background { 0 }; // the background list's next path to test
    bool m_waiting_for_saves { false };
    std::shared_ptr<Closeable> m_request;
    EventLoop::Id m_hide_timer { 0 };
    // Ends on destruction: completions of saves still in flight check it.
    Liveness m_alive;
};

} // namespace velunta
