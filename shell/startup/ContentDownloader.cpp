#include "shell/startup/ContentDownloader.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <stdexcept>

#include "common/AppConstants.h"
#include "common/ContentPaths.h"
#include "platform/core/Log.h"
#include "shell/startup/DownloadPlan.h"

namespace velunta {

namespace {

// Wraps a notice so that it does nothing once the downloader is gone and lets no exception out.
template <typename F>
auto guarded(const Liveness& liveness, F fn) {
    return [alive = liveness.watch(), fn = std::move(fn)](auto&&... args) mutable {
        if (!alive)
            return;
        EventLoop::guard([&] { fn(std::forward<decltype(args)>(args)...); }, "DOWNLOAD NOTICE");
    };
}

} // namespace

ContentDownloader::ContentDownloader(EventLoop& loop, Services services, View& view)
    : m_loop(loop), m_services(std::move(services)), m_view(view) {}

ContentDownloader::~ContentDownloader() {
    m_alive.end();
    if (m_request)
        m_request->close();
    for (auto& file : m_files)
        if (file->request)
            file->request->close();
    if (m_hide_timer)
        m_loop.clearTimeout(m_hide_timer);
}

void ContentDownloader::loadManifest() {
    if (m_manifest_asked)
        return;
    m_manifest_asked = true;
    m_phase = Phase::CheckingManifest;
    m_view.setStatusText(std::string(TEXT_CHECKING));
    std::string url = manifestRequestUrl(m_services.wallMs());
    trace("MANIFEST REQUEST: ", url);
    Request::CompleteFn complete = guarded(m_alive, [this](std::string body) {
        retireRequest();
        manifestLoaded(std::move(body));
    });
    Request::FailFn fail = guarded(m_alive, [this](const Request::Failure& failure) {
        retireRequest();
        if (failure.bodyRefused) {
            // A reply too long to be a manifest is an unusable manifest, not a missing one.
            trace("MANIFEST REFUSED: ", failure.reason);
            stop(DownloadPlan::statusText(DownloadPlan::Outcome::Invalid));
            return;
        }
        manifestError(failure.reason);
    });
    m_request = startRequest(
        [&] {
            if (!m_services.get)
                throw std::runtime_error("no HTTP client");
            return m_services.get(url, DownloadPlan::MAX_TEXT_BYTES, nullptr, complete, fail);
        },
        [fail](std::string reason) { fail(Request::Failure { std::move(reason) }); });
}

void ContentDownloader::manifestLoaded(std::string text) {
    trace("MANIFEST LOADED: ", std::to_string(text.size()) + " bytes");
    // Parsing and the existence tests of up to MAX_ENTRIES paths take time: off the main thread.
    auto plan = std::make_shared<DownloadPlan::Result>();
    auto work = [plan, text = std::make_shared<std::string>(std::move(text)), exists = m_services.exists] {
        *plan = DownloadPlan::fromText(*text, exists);
    };
    std::function<void()> done = guarded(m_alive, [this, plan] {
        try {
            prepareDownloadList(std::move(*plan));
        } catch (const std::exception& e) {
            trace("MANIFEST ERROR: ", e.what());
            stop(DownloadPlan::statusText(DownloadPlan::Outcome::Invalid));
        } catch (...) {
            trace("MANIFEST ERROR: unknown");
            stop(DownloadPlan::statusText(DownloadPlan::Outcome::Invalid));
        }
    });
    if (m_services.runInBackground) {
        try {
            m_services.runInBackground(work, done);
            return;
        } catch (const std::exception& e) {
            trace("MANIFEST PLAN ON THE MAIN THREAD: ", e.what());
        }
    }
    work();
    done();
}

void ContentDownloader::manifestError(const std::string& reason) {
    trace("MANIFEST LOAD FAILED: ", reason);
    if (menuFilesExist()) {
        trace("OFFLINE START");
        m_boot_finished = true;
        m_phase = Phase::Running;
        m_view.openFirstScreen();
        return;
    }
    stop(TEXT_OFFLINE_MISSING);
}

bool ContentDownloader::menuFilesExist() const { return m_services.exists(std::string(OFFLINE_MARKER_PATH)); }

void ContentDownloader::stop(std::string_view statusText) {
    m_phase = Phase::Stopped;
    m_view.setStatusText(std::string(statusText));
    std::string line(statusText);
    std::replace(line.begin(), line.end(), '\n', ' ');
    trace("STARTUP STOPPED: ", line);
}

void ContentDownloader::prepareDownloadList(DownloadPlan::Result plan) {
    m_download_list.clear();
    m_background_list.clear();
    m_expected_bytes.clear();
    m_missing.clear();
    m_download_index = 0;
    m_background_index = 0;
    m_next_boot = 0;
    m_next_background = 0;
    if (!plan.versionText.empty())
        trace("MANIFEST VERSION: ", plan.versionText);
    if (plan.outcome != DownloadPlan::Outcome::Ready) {
        stop(DownloadPlan::statusText(plan.outcome));
        return;
    }
    if (plan.duplicates > 0)
        trace("MANIFEST DUPLICATES SKIPPED: ", std::to_string(plan.duplicates));
    if (plan.fileFolderClashes > 0)
        trace("MANIFEST PATHS SKIPPED AS BOTH FILE AND FOLDER: ", std::to_string(plan.fileFolderClashes));
    m_download_list = std::move(plan.downloadList);
    m_background_list = std::move(plan.backgroundList);
    m_expected_bytes = std::move(plan.expectedBytes);
    trace("DOWNLOAD PLAN: ", "app " + std::string(APP_VERSION) + ", boot " + std::to_string(m_download_list.size()) +
                                 ", background " + std::to_string(m_background_list.size()));
    m_phase = Phase::BootDownload;
    if (m_download_list.empty())
        finishBootDownload();
    else
        downloadNext();
}

void ContentDownloader::downloadNext() {
    if (m_download_index >= static_cast<int>(m_download_list.size())) {
        // The first screen opens on a store that holds every boot file that could be saved.
        if (!waitForSaves())
            finishBootDownload();
        return;
    }
    askAhead();
    if (!currentFile()) {
        m_waiting_for_saves = true; // as many files in flight as allowed
        return;
    }
    m_view.setStatusText(std::string(TEXT_BOOT_PREFIX) + std::to_string(m_download_index + 1) + " / " +
                         std::to_string(m_download_list.size()));
}

void ContentDownloader::finishBootDownload() {
    if (m_boot_finished)
        return;
    m_boot_finished = true;
    trace("BOOT DOWNLOAD FINISHED");
    // Without the main menu's background no first screen can show: say so, as an offline start
    // without it does, instead of opening a screen that stays blank.
    if (!menuFilesExist()) {
        stop(TEXT_OFFLINE_MISSING);
        return;
    }
    m_phase = Phase::Running;
    m_view.openFirstScreen();
    startBackgroundDownload();
}

void ContentDownloader::startBackgroundDownload() {
    if (m_background_downloading)
        return;
    m_background_index = 0;
    m_next_background = 0;
    if (m_background_list.empty()) {
        finishBackgroundDownload();
        return;
    }
    m_background_downloading = true;
    trace("BACKGROUND DOWNLOAD START: ", std::to_string(m_background_list.size()));
    updateDownloadIndicator(0);
    downloadNextBackground();
}

void ContentDownloader::downloadNextBackground() {
    if (!m_background_downloading)
        return;
    askAhead();
    if (const FileFetch* current = currentFile()) {
        // The paths passed over on the way were present: dealt with.
        m_background_index = current->listIndex;
        updateDownloadIndicator(0);
        return;
    }
    const int n = static_cast<int>(m_background_list.size());
    if (m_next_background < n) {
        m_waiting_for_saves = true; // as many files in flight as allowed
        return;
    }
    m_background_index = n;
    // The finish counts what is missing: every save has to have ended.
    if (!waitForSaves())
        finishBackgroundDownload();
}

void ContentDownloader::finishBackgroundDownload() {
    m_background_downloading = false;
    if (m_all_ready_shown)
        return;
    m_all_ready_shown = true;
    // A boot path listed twice may fail once and arrive the other time: count what is still absent.
    std::erase_if(m_missing, [this](const std::string& path) { return m_services.exists(path); });
    trace("BACKGROUND DOWNLOAD FINISHED: ", m_missing.empty() ? std::string("every file present")
                                                               : std::to_string(m_missing.size()) + " missing");
    m_view.showDownloadIndicator(finishText(missingCount()));
    m_hide_timer = m_loop.setTimeout(ALL_READY_MS, guarded(m_alive, [this] {
        m_hide_timer = 0;
        m_view.hideDownloadIndicator();
    }));
}

std::string ContentDownloader::indicatorText(int index, double fraction, int count) {
    double p = count <= 0 ? 1.0 : (index + fraction) / count;
    p = std::clamp(p, 0.0, 1.0);
    int percent = static_cast<int>(std::floor(p * 100));
    return std::string(TEXT_PREPARING_PREFIX) + std::to_string(percent) + "%";
}

std::string ContentDownloader::finishText(int missing) {
    if (missing <= 0)
        return std::string(TEXT_ALL_READY);
    return std::string(TEXT_NOT_DOWNLOADED_PREFIX) + std::to_string(missing) + std::string(TEXT_NOT_DOWNLOADED_SUFFIX);
}

void ContentDownloader::updateDownloadIndicator(double fraction) {
    m_view.showDownloadIndicator(
        indicatorText(m_background_index, fraction, static_cast<int>(m_background_list.size())));
}

void ContentDownloader::askAhead() {
    const int ahead = m_services.requestsAhead ? std::max(0, m_services.requestsAhead()) : 0;
    while (m_files.size() < MAX_FILES_IN_FLIGHT && requestsInLine() <= ahead) {
        if (m_phase == Phase::BootDownload) {
            if (m_next_boot >= static_cast<int>(m_download_list.size()))
                return;
            const int i = m_next_boot++;
            downloadFile(i, m_download_list[i], false);
        } else if (m_background_downloading) {
            // A boot path is fetched without a second existence test; a background path is passed
            // over when it is present by now.
            const int n = static_cast<int>(m_background_list.size());
            while (m_next_background < n && m_services.exists(m_background_list[m_next_background]))
                ++m_next_background;
            if (m_next_background >= n)
                return;
            const int i = m_next_background++;
            downloadFile(i, m_background_list[i], true);
        } else {
            return;
        }
    }
}

ContentDownloader::FileFetch* ContentDownloader::currentFile() const {
    for (const auto& f : m_files)
        if (!f->dealtWith)
            return f.get();
    return nullptr;
}

int ContentDownloader::requestsInLine() const {
    return static_cast<int>(
        std::count_if(m_files.begin(), m_files.end(), [](const auto& f) { return !f->dealtWith; }));
}

void ContentDownloader::downloadFile(int listIndex, const std::string& path, bool background) {
    std::string url = contentDownloadUrl(path, m_services.wallMs());
    trace("DOWNLOAD: ", url);
    Request::Limits limits;
    auto expected = m_expected_bytes.find(path);
    limits.exactBytes = expected == m_expected_bytes.end() ? -1 : expected->second;
    limits.maxBytes = DownloadPlan::byteLimit(path);
    auto file = std::make_shared<FileFetch>();
    file->listIndex = listIndex;
    file->path = path;
    file->background = background;
    m_files.push_back(file);
    // The notices hold the file weakly: its request holds them.
    std::weak_ptr<FileFetch> weak = file;
    Request::ProgressFn progress = guarded(m_alive, [this, weak](int64_t received, int64_t expected) {
        auto f = weak.lock();
        if (!f || f.get() != currentFile() || expected <= 0)
            return;
        double fraction = static_cast<double>(received) / static_cast<double>(expected);
        if (f->background) {
            updateDownloadIndicator(fraction);
        } else if (!m_download_list.empty()) {
            m_view.setBootProgress((m_download_index + fraction) / m_download_list.size());
        }
    });
    Request::ReceivedFn onReceived = guarded(m_alive, [this, weak] {
        if (auto f = weak.lock()) {
            f->ended = f->received = true;
            moveOn();
        }
    });
    Request::FileDoneFn done = guarded(m_alive, [this, weak](const Request::FileResult& result) {
        auto f = weak.lock();
        if (!f)
            return;
        if (!f->received) {
            f->ended = true;
            // Received without a notice of the whole reply: the store refused the bytes as they came.
            f->received = f->saveEnded = result.received;
        } else {
            f->saveEnded = true;
        }
        f->error = result.error;
        moveOn();
    });
    file->request = startRequest(
        [&] {
            if (!m_services.fetchFile)
                throw std::runtime_error("no HTTP client");
            return m_services.fetchFile(url, path, limits, progress, onReceived, done);
        },
        [done](std::string reason) {
            done(Request::FileResult { false, std::move(reason) });
        });
}

void ContentDownloader::moveOn() {
    // Files are dealt with in request order: an end noticed early waits for the files before it.
    while (FileFetch* current = currentFile()) {
        if (!current->ended)
            break;
        dealWith(*current);
    }
    reportSaves();
    if (m_waiting_for_saves) {
        m_waiting_for_saves = false;
        if (m_phase == Phase::BootDownload)
            downloadNext();
        else
            downloadNextBackground();
    } else {
        askAhead(); // a save that ended leaves room
    }
}

void ContentDownloader::dealWith(FileFetch& file) {
    file.dealtWith = true;
    if (file.request)
        m_loop.releaseAtEndOfTurn(std::move(file.request)); // its own notice may be running
    file.request = nullptr;
    const bool background = file.background;
    const bool received = file.received;
    const int next = file.listIndex + 1;
    if (!received) {
        trace("DOWNLOAD ERROR: ", file.path + " (" + file.error + ")");
        m_missing.insert(file.path);
        if (!background)
            m_view.setStatusText(std::string(TEXT_BOOT_FAILED) + "\n" + file.path + "\n" +
                                 std::string(TEXT_TRYING_NEXT));
    }
    reportSaves(); // may let go of `file`
    if (background) {
        m_background_index = next;
        downloadNextBackground();
        return;
    }
    m_download_index = next;
    // A failed file leaves the bar where it stood until the next file's progress.
    if (received && !m_download_list.empty())
        m_view.setBootProgress(static_cast<double>(m_download_index) / m_download_list.size());
    downloadNext();
}

void ContentDownloader::reportSaves() {
    while (!m_files.empty()) {
        const FileFetch& f = *m_files.front();
        if (!f.dealtWith || (f.received && !f.saveEnded))
            return;
        if (f.received) {
            // A failed save is absorbed: the download goes on as after a saved file.
            if (f.error.empty()) {
                trace("SAVED: ", f.path);
            } else {
                trace("SAVE ERROR: ", f.path + " (" + f.error + ")");
                m_missing.insert(f.path);
            }
        }
        m_files.pop_front();
    }
}

bool ContentDownloader::waitForSaves() {
    m_waiting_for_saves = !m_files.empty();
    return m_waiting_for_saves;
}

void ContentDownloader::retireRequest() {
    // Called from the request's own notice: the object goes at the end of the turn, not while its
    // handler is still running.
    if (auto old = std::move(m_request))
        m_loop.releaseAtEndOfTurn(old);
}

std::shared_ptr<Closeable> ContentDownloader::startRequest(const std::function<std::shared_ptr<Closeable>()>& start,
                                                           const std::function<void(std::string reason)>& failLater) {
    try {
        return start();
    } catch (const std::exception& e) {
        // A request refused at once fails like any other, in a later step of the loop.
        std::string reason = e.what();
        m_loop.post([failLater, reason] { failLater(reason); });
    }
    return nullptr;
}

} // namespace velunta
