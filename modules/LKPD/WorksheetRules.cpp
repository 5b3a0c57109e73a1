/*
 * Plain functions that keep no state between calls. Both server replies go through one template,
 * readReply, which parses the body, tests `success` and hands the value to a small lambda that
 * takes out its own fields; the result then carries either those fields or a ready popup and trace
 * text. JSON values become text through textOf, which the reply fields and the cover path share.
 * The rest is arithmetic for cards, swipes, the scrollbar and picture fitting, with pages counted
 * from 0.
 */
#include "modules/LKPD/WorksheetRules.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "platform/net/Json.h"
#include "platform/net/UrlEncoding.h"
#include "platform/text/Utf8.h"

namespace velunta::lkpd {

namespace {

// Replies nest a level or two; anything far deeper is no reply of this server.
constexpr int MAX_REPLY_DEPTH = 64;

const char* const TRY_AGAIN = "\n\nSilakan coba kembali.";
const char* const UNREADABLE = "Respons server tidak dapat diproses.\n\nSilakan coba kembali.";

// The byte order mark 0xFEFF counts as space too, so a pasted text holding nothing else is blank.
bool isSpace(char32_t c) {
    switch (c) {
    case U'\t': case U'\n': case U'\v': case U'\f': case U'\r': case U' ':
    case 0x85: case 0xA0: case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
    case 0xFEFF:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

// Treats a JSON null like an absent member, so callers have one null pointer to test.
const nlohmann::json* present(const nlohmann::json& object, const char* key) {
    const nlohmann::json* v = Json::member(object, key);
    return v && !v->is_null() ? v : nullptr;
}

} // namespace

bool isBlank(std::string_view text) {
    const std::u32string chars = Utf8::decode(text);
    // all_of is true for an empty range, so an empty text is blank without a case of its own.
    return std::all_of(chars.begin(), chars.end(), isSpace);
}

std::optional<Message> validate(const FormTexts& texts, bool coverChosen) {
    for (size_t i = 0; i < FORM_TEXTS.size(); ++i)
        if (isBlank(texts[i]))
            return Message { "DATA BELUM LENGKAP", FORM_TEXTS[i].emptyMessage };
    if (!coverChosen)
        return Message { "COVER BELUM DIPILIH", "Silakan pilih gambar cover karya terlebih dahulu." };
    return std::nullopt;
}

std::optional<Message> sizeRefusal(int64_t bytes) {
    // Zero and negative sizes are refused here, before the upper limit is looked at.
    if (bytes <= 0)
        return Message { "FILE TIDAK VALID", "File cover tidak dapat digunakan.\n\nSilakan pilih gambar lain." };
    if (bytes > MAX_COVER_BYTES)
        return Message { "FILE TERLALU BESAR",
                         "Ukuran cover maksimal 5 MB.\n\nSilakan pilih gambar yang lebih kecil." };
    return std::nullopt;
}

bool countsAsTrue(const nlohmann::json* success) {
    if (!success)
        return false;
    if (success->is_boolean())
        return success->get<bool>();
    if (success->is_number())
        return success->get<double>() == 1.0;
    if (!success->is_string())
        return false;
    // A text counts by its numeric value, white space around it ignored; an empty one is 0.
    std::string text = success->get<std::string>();
    const size_t begin = text.find_first_not_of(" \t\n\r\v\f");
    if (begin == std::string::npos)
        return false;
    text = text.substr(begin, text.find_last_not_of(" \t\n\r\v\f") - begin + 1);
    char* end = nullptr;
    const double value = std::strtod(text.c_str(), &end);
    // The whole text must be used up by the number: "1abc" stops at the "a" and fails, while "1.0"
    // and "1e0" both pass.
    return end && *end == 0 && value == 1.0;
}

std::string textOf(const nlohmann::json* value) {
    if (!value || value->is_null())
        return {};
    if (value->is_string())
        return value->get<std::string>();
    if (value->is_boolean())
        return value->get<bool>() ? "true" : "false";
    if (value->is_number_float()) {
        const double d = value->get<double>();
        // A whole float loses its fraction, so 12.0 reads "12" and not "12.0". Below 1e15 the cast
        // to int64_t is in range and exact; larger, fractional and non-finite values go to dump.
        if (std::isfinite(d) && d == std::floor(d) && std::abs(d) < 1e15)
            return std::to_string(static_cast<int64_t>(d));
    }
    return Json::dump(*value);
}

std::string fieldText(const nlohmann::json& record, const char* key) { return textOf(Json::member(record, key)); }

namespace {

// Both replies: a body that is not JSON cannot be read; one that `accepts` is a success; any other
// fails with its `error` when it has one, else with `fallback`.
template <class R, class Accept>
R readReply(std::string_view body, const char* unreadableTitle, const char* failureTitle, const char* fallback,
            Accept accepts) {
    R r;
    JsonResult parsed = Json::parse(body, MAX_REPLY_DEPTH);
    if (!parsed.ok) {
        r.unreadable = true;
        r.failure = { unreadableTitle, UNREADABLE };
        // The parser's own words go to the trace alone; the student sees the fixed text.
        r.trace = parsed.error;
        return r;
    }
    const nlohmann::json& v = parsed.value;
    // The order matters: `accepts` runs only once `success` has counted as true, so a refused
    // reply leaves its fields at their defaults.
    if (!v.is_null() && countsAsTrue(Json::member(v, "success")) && accepts(v, r)) {
        r.ok = true;
        return r;
    }
    const nlohmann::json* error = present(v, "error");
    // The same words serve the trace and the popup, which adds the line asking to try again.
    r.trace = error ? textOf(error) : fallback;
    r.failure = { failureTitle, r.trace + TRY_AGAIN };
    return r;
}

} // namespace

UploadReply readUploadReply(std::string_view body) {
    return readReply<UploadReply>(body, "UPLOAD GAGAL", "UPLOAD COVER GAGAL", "Cover gagal dikirim ke server.",
                                  [](const nlohmann::json& v, UploadReply& r) {
                                      const nlohmann::json* filename = present(v, "filename");
                                      r.filename = textOf(filename);
                                      // A reply without a stored name fails even when `success` is
                                      // true, and shows its `error` or the fallback.
                                      return filename != nullptr;
                                  });
}

SaveReply readSaveReply(std::string_view body) {
    return readReply<SaveReply>(body, "PENGIRIMAN GAGAL", "PENGIRIMAN GAGAL", "Karya belum berhasil disimpan.",
                                [](const nlohmann::json& v, SaveReply& r) {
                                    r.id = textOf(present(v, "id"));
                                    r.status = textOf(present(v, "status"));
                                    std::string text = "Karya Anda telah berhasil dikirim.";
                                    // The number line is left out when the reply has no id; the
                                    // save still counts as done, as this lambda accepts every
                                    // reply it is given.
                                    if (present(v, "id"))
                                        text += "\n\nNomor karya: " + r.id;
                                    text += "\n\nKarya akan ditampilkan di Galeri Karya ";
                                    text += "setelah proses moderasi.";
                                    text += "\n\nTekan OK untuk melihat galeri.";
                                    r.success = { "KARYA BERHASIL DIKIRIM", text };
                                    return true;
                                });
}

Message sendingMessage() { return { "MENGIRIM KARYA", "Mohon tunggu...\n\nCover dan karya sedang dikirim ke server." }; }

std::string savingText() { return std::string("Cover berhasil dikirim.\n\n") + "Sekarang karya sedang disimpan..."; }

Message uploadIoFailure() {
    return { "UPLOAD COVER GAGAL", "Cover belum berhasil dikirim.\n\nPeriksa koneksi internet lalu coba kembali." };
}

Message saveIoFailure() {
    return { "PENYIMPANAN GAGAL",
             std::string("Karya belum berhasil disimpan.\n\n") + "Periksa koneksi internet lalu coba kembali." };
}

Message uploadStartFailure() { return { "UPLOAD GAGAL", "Proses upload tidak dapat dimulai.\n\nSilakan coba kembali." }; }

Message saveStartFailure() {
    return { "PENYIMPANAN GAGAL", "Proses penyimpanan tidak dapat dimulai.\n\nSilakan coba kembali." };
}

std::string coverPath(const nlohmann::json& record) {
    const std::string name = fieldText(record, "cover_url");
    // The text "null" is tested apart, since textOf passes a string through unchanged; a real null
    // has already become "".
    if (name.empty() || name == "null")
        return std::string(COVER_FOLDER) + NO_IMAGE;
    return COVER_FOLDER + UrlEncoding::encodeComponent(name);
}

// Cards fill a page row by row. Index 5 gives page 1, place 1, so column 1, row 0: x = 1280 + 100
// + 490 = 1870 and y = 40.
CardPlace cardPlace(int index, float pageWidth) {
    const int page = index / PER_PAGE, place = index % PER_PAGE;
    const int column = place % COLUMNS, row = place / COLUMNS;
    return { page, page * pageWidth + MARGIN_X + column * (CARD_W + GAP_X), MARGIN_Y + row * (CARD_H + GAP_Y) };
}

// Rounds up, so 5 works need (5 + 3) / 4 = 2 pages.
int pageCount(int works) { return works <= 0 ? 0 : (works + PER_PAGE - 1) / PER_PAGE; }

// A move to the left is negative and shows the next page. Exactly 120 px either way is not enough,
// and the first and last pages hold at their ends. However long the swipe, it turns one page.
int pageAfterSwipe(int page, int pages, float moved) {
    if (moved < -SWIPE_THRESHOLD && page < pages - 1)
        return page + 1;
    if (moved > SWIPE_THRESHOLD && page > 0)
        return page - 1;
    return page;
}

// Rounds down to a line: offset 50 of 200 with a last line of 9 gives 1 + floor(0.25 * 8) = 3. The
// clamp keeps a thumb dragged past either end within 1 to lastLine.
int lineForThumb(float offset, float travel, int lastLine) {
    const float p = std::clamp(offset / travel, 0.0f, 1.0f);
    return 1 + static_cast<int>(std::floor(p * static_cast<float>(lastLine - 1)));
}

float thumbForLine(int line, int lastLine, float travel) {
    if (lastLine <= 1)
        return 0;
    const float p = std::clamp(static_cast<float>(line - 1) / static_cast<float>(lastLine - 1), 0.0f, 1.0f);
    return p * travel;
}

Fit fitInBox(float w, float h, float boxW, float boxH) {
    if (w <= 0 || h <= 0)
        return {};
    // The smaller ratio lets both sides fit: 400 x 200 in 120 x 90 takes 0.3, giving 120 x 60 at
    // (0, 15). A picture smaller than the box is scaled up.
    const float r = std::min(boxW / w, boxH / h);
    return { r, (boxW - w * r) / 2, (boxH - h * r) / 2 };
}

} // namespace velunta::lkpd
