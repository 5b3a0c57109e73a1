#pragma once
#include <array>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

// The worksheet's rules apart from its display and its requests: what the form checks, how the
// server's replies read, what the popups say, where the gallery's cards and pages lie, and how
// the detail's scrollbar and text follow each other.
namespace velunta::lkpd {

// The school-data server's worksheet paths, from its root.
inline constexpr const char* API_BASE = "server_api/lho/";
inline constexpr const char* UPLOAD_PATH = "server_api/lho/upload_cover.php";
inline constexpr const char* SAVE_PATH = "server_api/lho/save_lho.php";
inline constexpr const char* LIST_PATH = "server_api/lho/get_lho.php";
inline constexpr const char* COVER_FOLDER = "server_api/lho/uploads/cover/";
inline constexpr const char* NO_IMAGE = "no-image.png";
// The gallery web page: the server's root page at this fragment.
inline constexpr const char* GALLERY_PAGE = "#karya";

inline constexpr int64_t MAX_COVER_BYTES = 5LL * 1024 * 1024;

// The six texts of the form, in the order they are checked: the field's name, the work record's
// key it is sent as, and the message shown when it is empty.
struct FormText {
    const char* field;
    const char* key;
    const char* emptyMessage;
};
inline constexpr std::array<FormText, 6> FORM_TEXTS { {
    { "txtUser", "user", "Silakan isi nama terlebih dahulu." },
    { "txtNamaSekolah", "nama_sekolah", "Silakan isi nama sekolah terlebih dahulu." },
    { "txtNamaKelompok", "nama_kelompok", "Silakan isi nama kelompok terlebih dahulu." },
    { "txtAnggota", "nama_anggota", "Silakan isi nama anggota kelompok terlebih dahulu." },
    { "txtJudul", "judul_cerita", "Silakan isi judul teks lho terlebih dahulu." },
    { "txtIsi", "isi_cerita", "Silakan isi teks lho terlebih dahulu." },
} };
using FormTexts = std::array<std::string, 6>;

// A popup's title and message.
struct Message {
    std::string title;
    std::string text;
    bool operator==(const Message&) const = default;
};

// Nothing is left of the text once every white-space character (spaces, tabs, line breaks, and
// Unicode's other spaces) is taken out.
bool isBlank(std::string_view text);
// The first check the form fails, in order: each text, then the cover.
std::optional<Message> validate(const FormTexts& texts, bool coverChosen);

// The picked file's size: too small, too large (5,242,880 bytes pass), or fine.
std::optional<Message> sizeRefusal(int64_t bytes);

// `success` counts when it equals true loosely: the JSON value true, the number 1, or a text whose
// numeric value is 1 ("1", " 1.0 "). Anything else fails, the text "true" too.
bool countsAsTrue(const nlohmann::json* success);
// A value as the student reads it: a text as it is, a number or true/false as written, null or
// absent as "".
std::string textOf(const nlohmann::json* value);
// The member `key` of a record as text ("" when the record is no object).
std::string fieldText(const nlohmann::json& record, const char* key);

// What a reply of the server means.
struct Reply {
    bool ok { false };
    Message failure;           // when not ok
    std::string trace;         // the trace line's words for a failure
    bool unreadable { false }; // the body was not JSON
};
// The cover upload's: ok with the stored name.
struct UploadReply : Reply {
    std::string filename;
};
UploadReply readUploadReply(std::string_view body);
// The save's: ok with the work's number and status ("" when the reply has none).
struct SaveReply : Reply {
    std::string id;
    std::string status;
    Message success;
};
SaveReply readSaveReply(std::string_view body);

// The popups of a send, as they are shown.
Message sendingMessage();
std::string savingText();
Message uploadIoFailure();
Message saveIoFailure();
Message uploadStartFailure();
Message saveStartFailure();

// The cover of a record as a path from the server's root: the stored name as one path segment
// (percent-encoded, so that "/", "?", "#" or "%" in it stay part of the name), or the folder's
// no-image.png when there is none ("", null, absent or the text "null").
std::string coverPath(const nlohmann::json& record);

// The gallery: four cards a page, two by two.
inline constexpr float MARGIN_X = 100, MARGIN_Y = 40, GAP_X = 40, GAP_Y = 40;
inline constexpr int COLUMNS = 2, ROWS = 2, PER_PAGE = COLUMNS * ROWS;
inline constexpr float CARD_W = 450, CARD_H = 140, PAGE_WIDTH = 1280;
inline constexpr float SWIPE_THRESHOLD = 120;
// A press that moved the strip further than this was a swipe, not a click on a card.
inline constexpr float CLICK_SLOP = 10;
inline constexpr float DOT_SPACING = 25;
inline constexpr float DOT_DIM = 0.3f;

struct CardPlace {
    int page { 0 };
    float x { 0 };
    float y { 0 };
};
// Where card i (from 0) stands in the strip.
CardPlace cardPlace(int index, float pageWidth = PAGE_WIDTH);
int pageCount(int works);
// The page a release shows after the strip moved `moved` px from where the press found it.
int pageAfterSwipe(int page, int pages, float moved);

// The detail's scrollbar: the text's top line for the thumb `offset` px down its travel, and the
// thumb's offset for a top line. Lines count from 1; lastLine is the text's last top line.
int lineForThumb(float offset, float travel, int lastLine);
float thumbForLine(int line, int lastLine, float travel);

// A picture of w x h fitted whole into a box, centred: its scale and top-left corner.
struct Fit {
    float scale { 1 };
    float x { 0 };
    float y { 0 };
};
Fit fitInBox(float w, float h, float boxW, float boxH);

} // namespace velunta::lkpd
