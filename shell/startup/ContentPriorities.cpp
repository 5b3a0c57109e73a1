#include "shell/startup/ContentPriorities.h"

#include <algorithm>

#include "shell/startup/DownloadPlan.h"

namespace velunta {

namespace {

using enum PathTest::Kind;

constexpr PathTest BOOT_CONTENT[] = {
    { BeginsWith, "image/menu/" },           // the main menu's pictures
    { BeginsWith, "image/menu_penutup/" },   // the Penutup menu's pictures
    { BeginsWith, "image/penutup/" },        // the closing pages' pictures
    { Is, "audio/bg_bali_gamelan.mp3" },     // the menu music
    { Is, "audio/klik_button.mp3" },         // the menu click
    { Is, "audio/bg_intro.mp3" },            // the intro's music
    { Is, "audio/bg_motivasi.mp3" },         // the motivation page's music, also the sample text's
    { BeginsWith, "audio/diagnostik" },      // (no file of the content layout)
    { BeginsWith, "audio/bg_diagnostik" },   // the diagnostic quiz's music
    { BeginsWith, "image/pengantar_quiz/" }, // the interactive quiz's introduction pictures
};

constexpr PathTest MATERI_MENU[] = { { BeginsWith, "image/menu_materi/" } };
constexpr PathTest DEFINITION[] = {
    { BeginsWith, "audio/materi1.mp3" },
    { BeginsWith, "audio/materi2.mp3" },
    { BeginsWith, "audio/materi3.mp3" },
    { MateriFolder, {}, 1, 7 },
};
constexpr PathTest STRUCTURE[] = { { BeginsWith, "audio/struktur" }, { MateriFolder, {}, 8, 12 } };
constexpr PathTest RULES[] = { { BeginsWith, "audio/kaidah" }, { MateriFolder, {}, 13, 16 } };
constexpr PathTest SAMPLE_TEXT[] = {
    { Is, "audio/contoh1.mp3" },
    { Is, "audio/contoh2.mp3" },
    { BeginsWith, "image/materi17/" },
};
constexpr PathTest VIDEO[] = { { Is, "video/pedaq_api.mp4" } };
constexpr PathTest QUIZ_NARRATIONS[] = { { BeginsWith, "audio/asesmen_formatif_" } };
constexpr PathTest WORKSHEET[] = { { BeginsWith, "audio/lkpd" } };

constexpr PriorityRow PRIORITIES[] = {
    { 0, BOOT_CONTENT }, { 5, MATERI_MENU }, { 10, DEFINITION },      { 20, STRUCTURE }, { 30, RULES },
    { 40, SAMPLE_TEXT }, { 45, VIDEO },      { 50, QUIZ_NARRATIONS }, { 60, WORKSHEET },
};

bool anyMatches(std::span<const PathTest> tests, std::string_view path) {
    return std::any_of(tests.begin(), tests.end(), [&](const PathTest& t) { return t.matches(path); });
}

// "image/materiN/" for N in [from, to]: a folder test, so materi10 is not under materi1.
bool inMateriFolder(std::string_view path, int from, int to) {
    static constexpr std::string_view HEAD = "image/materi";
    if (!path.starts_with(HEAD))
        return false;
    std::string_view rest = path.substr(HEAD.size());
    size_t slash = rest.find('/');
    if (slash == std::string_view::npos || slash == 0 || slash > 2)
        return false;
    int n = 0;
    for (size_t i = 0; i < slash; ++i) {
        if (rest[i] < '0' || rest[i] > '9')
            return false;
        n = n * 10 + (rest[i] - '0');
    }
    // "image/materi01/" is not one of the named folders.
    if (rest[0] == '0')
        return false;
    return n >= from && n <= to;
}

} // namespace

bool PathTest::matches(std::string_view path) const {
    switch (kind) {
    case BeginsWith:
        return path.starts_with(text);
    case Is:
        return path == text;
    case MateriFolder:
        return inMateriFolder(path, from, to);
    }
    return false;
}

std::span<const PathTest> bootContent() { return BOOT_CONTENT; }

std::span<const PriorityRow> contentPriorities() { return PRIORITIES; }

bool DownloadPlan::isBootContent(std::string_view path) { return anyMatches(BOOT_CONTENT, path); }

int DownloadPlan::contentPriority(std::string_view path) {
    for (const PriorityRow& row : PRIORITIES)
        if (anyMatches(row.tests, path))
            return row.priority;
    return LAST_PRIORITY;
}

} // namespace velunta
