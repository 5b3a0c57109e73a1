/*
 * Answers HTTP endpoints that take scores, cover pictures and works as posts and serve works,
 * covers and a gallery page. routes registers a handler for each path; a request passes a fault
 * check, then a method here validates it, calls the store and returns a SchoolReply for
 * DevServer::reply. A refused post is a JSON reply with success false, and the store is asked to
 * save only after the checks have passed. A work needs its cover uploaded first, since saveWork
 * looks it up in the store.
 */
#include "SchoolApi.h"

#include "FormBody.h"
#include "GalleryPage.h"

#include <cstdio>
#include <functional>
#include <httplib.h>
#include <nlohmann/json.hpp>

namespace velunta {

namespace {

constexpr const char* FORM_TYPE = "application/x-www-form-urlencoded";
constexpr const char* MULTIPART_TYPE = "multipart/form-data";

// Invalid UTF-8 is replaced with U+FFFD instead of making dump throw, so a reply can be built from
// any bytes. The -1 gives compact output.
std::string dump(const nlohmann::json& value) {
    return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

SchoolReply json(const nlohmann::json& value) {
    return {dump(value), SchoolApi::JSON_TYPE};
}

SchoolReply refusal(const std::string& error) {
    std::fprintf(stderr, "SCHOOL DATA REFUSED: %s\n", error.c_str());
    return json({{"success", false}, {"error", error}});
}

// Reads the named fields of a form in order; the refusal text of the first field that is
// repeated, missing, blank or not UTF-8, or "" with every value filled in.
template <size_t N>
std::string readFields(const FormFields& form, const std::array<const char*, N>& names,
                       std::array<std::string, N>& values) {
    // Names are checked in array order, not form order, so with several bad fields the first in
    // names decides the message. Form fields that are not in names are ignored.
    for (size_t i = 0; i < N; ++i) {
        const std::string name = names[i];
        int count = 0;
        for (const auto& [n, value] : form)
            if (n == name && count++ == 0)
                values[i] = value;
        if (count > 1)
            return "Kolom " + name + " dikirim lebih dari sekali.";
        if (count == 0 || FormBody::isBlank(values[i]))
            return "Kolom " + name + " wajib diisi.";
        if (!FormBody::isUtf8(values[i]))
            return "Kolom " + name + " bukan teks UTF-8 yang sah.";
    }
    return "";
}

std::optional<std::string> coverExtension(std::string_view bytes) {
    // substr clamps to the available bytes, so a file shorter than the signature simply fails to
    // match. Only the leading bytes decide, not the file name or declared type.
    if (bytes.substr(0, 8) == std::string_view("\x89PNG\r\n\x1a\n", 8))
        return ".png";
    if (bytes.substr(0, 3) == "\xFF\xD8\xFF")
        return ".jpg";
    return std::nullopt;
}

// Faults that replace the reply leave the request unhandled; those that degrade the real reply
// come after it was handled.
bool handlesRequest(const std::optional<Fault>& fault) {
    if (!fault)
        return true;
    switch (fault->mode) {
    case FaultMode::None:
    case FaultMode::Chunked:
    case FaultMode::DropMidBody:
    case FaultMode::Slow:
        return true;
    // A mode not listed above counts as replacing the reply, so a new FaultMode whose request
    // should still be handled has to be added to the list.
    default:
        return false;
    }
}

// A route pattern that matches the path itself and nothing else.
std::string exactly(std::string_view path) {
    std::string pattern;
    for (char c : path) {
        // Routes are regular expressions, where a bare "." would match any character: "a.php"
        // becomes "a\.php". Only dots are escaped, so a path given here must hold no other special
        // character.
        if (c == '.')
            pattern += '\\';
        pattern += c;
    }
    return pattern;
}

// Reads the body into the request as the server's own reading would: a multipart body into its
// parts, any other into its body. False when it is cut short, too big or not well-formed.
bool readBody(httplib::Request& request, const httplib::ContentReader& reader) {
    if (!request.is_multipart_form_data())
        return reader([&](const char* data, size_t size) {
            request.body.append(data, size);
            return true;
        });
    // Points at the part being filled. The header callback comes before that part's content, which
    // may come in several pieces, and inserting into a multimap does not move existing elements,
    // so the pointer stays valid.
    httplib::MultipartFormData* part = nullptr;
    return reader(
        [&](const httplib::MultipartFormData& header) {
            part = &request.files.emplace(header.name, header)->second;
            return true;
        },
        [&](const char* data, size_t size) {
            part->content.append(data, size);
            return true;
        });
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

} // namespace

SchoolApi::SchoolApi(SchoolStore& store, Options options)
    : m_store(store), m_options(options), m_no_image(GalleryPage::noImagePng()) {}

// Checks the shape first and the range last. With two decimals "85.50" is read as 8550 and may not
// exceed 10000; without them "85" is compared with 100. Leading zeros, signs and blanks are
// refused: "0.50" passes, "00.50" and "+5" do not.
bool SchoolApi::isScoreText(std::string_view text, bool twoDecimals) {
    std::string_view whole = text;
    if (twoDecimals) {
        if (text.size() < 4 || text[text.size() - 3] != '.')
            return false;
        whole = text.substr(0, text.size() - 3);
    }
    if (whole.empty() || whole.size() > 3 || (whole.size() > 1 && whole[0] == '0'))
        return false;
    // The value in hundredths (whole numbers: in units), digits only on either side of the point.
    int value = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (twoDecimals && i == text.size() - 3)
            continue;
        if (text[i] < '0' || text[i] > '9')
            return false;
        value = value * 10 + (text[i] - '0');
    }
    return value <= (twoDecimals ? 10000 : 100);
}

SchoolReply SchoolApi::saveScore(std::string_view kind, std::string_view contentType, std::string_view body) {
    if (FormBody::mediaType(contentType) != FORM_TYPE)
        return refusal("Nilai harus dikirim sebagai formulir (application/x-www-form-urlencoded).");
    ScoreValues values;
    std::string problem = readFields(FormBody::decode(body), SCORE_FIELDS, values);
    if (!problem.empty())
        return refusal(problem);
    const bool evaluasi = kind == "evaluasi";
    // Index 4 is the score in the order of SCORE_FIELDS; reordering that list would move the check
    // to another field. Only "evaluasi" needs two decimals, every other kind takes a whole number.
    if (!isScoreText(values[4], evaluasi))
        return refusal(evaluasi ? "Nilai harus angka dengan dua desimal dari 0.00 sampai 100.00."
                                : "Nilai harus bilangan bulat dari 0 sampai 100.");
    auto id = m_store.addScore(kind, values);
    if (!id)
        return refusal("Server gagal menyimpan nilai.");
    std::fprintf(stderr, "SCHOOL DATA SCORE STORED: %s %lld\n", std::string(kind).c_str(),
                 static_cast<long long>(*id));
    return json({{"success", true}, {"id", *id}});
}

SchoolReply SchoolApi::uploadCover(const httplib::Request& request) {
    if (FormBody::mediaType(request.get_header_value("Content-Type")) != MULTIPART_TYPE)
        return refusal("Cover harus dikirim sebagai multipart/form-data.");
    auto [first, end] = request.files.equal_range("file");
    if (first == end)
        return refusal("File cover tidak ditemukan dalam kiriman.");
    // Same-named parts lie side by side in request.files, so a second "file" part shows as a range
    // longer than one.
    if (std::next(first) != end)
        return refusal("Kirim satu file cover saja.");
    const httplib::MultipartFormData& file = first->second;
    if (file.content.empty())
        return refusal("File cover kosong.");
    if (file.content.size() > MAX_COVER_BYTES)
        return refusal("Ukuran cover maksimal 5 MB.");
    auto extension = coverExtension(file.content);
    if (!extension)
        return refusal("File cover harus berupa gambar PNG atau JPEG.");
    auto field = request.files.find("filename");
    // The field is optional: when it is missing, an empty string goes to the store. The reply
    // reports the name the store returned, not one taken from the request.
    std::string filenameField = field == request.files.end() ? "" : field->second.content;
    auto name = m_store.addCover(file.content, *extension, file.filename, filenameField);
    if (!name)
        return refusal("Server gagal menyimpan cover.");
    std::fprintf(stderr, "SCHOOL DATA COVER STORED: %s (%zu bytes)\n", name->c_str(), file.content.size());
    return json({{"success", true}, {"filename", *name}});
}

SchoolReply SchoolApi::saveWork(std::string_view contentType, std::string_view body) {
    if (FormBody::mediaType(contentType) != FORM_TYPE)
        return refusal("Karya harus dikirim sebagai formulir (application/x-www-form-urlencoded).");
    // WORK_FIELDS fixes the order of the texts, which the cover check below and GalleryPage::html
    // index by position.
    WorkTexts texts;
    std::string problem = readFields(FormBody::decode(body), WORK_FIELDS, texts);
    if (!problem.empty())
        return refusal(problem);
    // Must come before addWork: otherwise a work could be stored that points at a cover the store
    // does not have.
    if (!m_store.hasCover(texts[6]))
        return refusal("Cover tidak ditemukan di server. Unggah cover terlebih dahulu.");
    const char* status = m_options.moderate ? "pending" : "approved";
    auto id = m_store.addWork(texts, status);
    if (!id)
        return refusal("Server gagal menyimpan karya.");
    std::fprintf(stderr, "SCHOOL DATA WORK STORED: %lld %s\n", static_cast<long long>(*id), status);
    return json({{"success", true}, {"id", *id}, {"status", status}});
}

SchoolReply SchoolApi::listWorks() {
    // Starting from an explicit array makes an empty list come out as [] rather than null.
    nlohmann::json list = nlohmann::json::array();
    for (const StoredWork& work : m_store.approvedWorks()) {
        nlohmann::json item = {{"id", work.id}};
        for (size_t i = 0; i < WORK_FIELDS.size(); ++i)
            item[WORK_FIELDS[i]] = work.texts[i];
        list.push_back(std::move(item));
    }
    return json(list);
}

// nullopt means that the store gave no bytes for the name. The type follows from the name's
// ending, and anything but ".png" is declared JPEG, matching the two extensions that uploadCover
// hands to addCover.
std::optional<SchoolReply> SchoolApi::cover(std::string_view name) {
    if (name == NO_IMAGE)
        return SchoolReply{m_no_image, "image/png"};
    auto bytes = m_store.coverBytes(name);
    if (!bytes)
        return std::nullopt;
    return SchoolReply{std::move(*bytes), endsWith(name, ".png") ? "image/png" : "image/jpeg"};
}

SchoolReply SchoolApi::gallery() {
    return {GalleryPage::html(m_store.approvedWorks(), COVER_PREFIX), "text/html; charset=utf-8"};
}

DevServer::Routes SchoolApi::routes() {
    // The handlers capture this, so the SchoolApi must outlive the server they are registered on.
    return [this](httplib::Server& server, DevServer& dev) {
        using Handle = std::function<std::optional<SchoolReply>(const httplib::Request&)>;
        auto respond = [&dev](const Handle& handle, const httplib::Request& request,
                              httplib::Response& response) {
            std::optional<SchoolReply> reply;
            // When a fault replaces the reply, handle is not called, so the request saves nothing.
            // dev.reply still runs, with nullopt as the body, just as it does for a cover that was
            // not found.
            if (handlesRequest(dev.faultFor(request.path)))
                reply = handle(request);
            dev.reply(request, response,
                      reply ? std::optional<std::string>(std::move(reply->body)) : std::nullopt,
                      reply ? reply->contentType : JSON_TYPE);
        };
        auto getEndpoint = [respond](Handle handle) {
            return [respond, handle](const httplib::Request& request, httplib::Response& response) {
                respond(handle, request, response);
            };
        };
        // Posts read their own bodies: the server's built-in reading refuses form bodies above 8 KB,
        // far below a worksheet's text. The request body limit holds all the same.
        auto postEndpoint = [respond](Handle handle) {
            return [respond, handle](const httplib::Request& request, httplib::Response& response,
                                     const httplib::ContentReader& reader) {
                // The request is const and its body is still unread, so a copy is filled by
                // readBody and given to the handler.
                httplib::Request whole = request;
                if (!readBody(whole, reader)) {
                    // -1 is the library's mark for a status not yet set: one chosen while reading
                    // is kept, and only an unset one becomes 400.
                    if (response.status == -1)
                        response.status = 400;
                    return;
                }
                respond(handle, whole, response);
            };
        };
        auto notAllowed = [](const char* allowed) {
            return [allowed](const httplib::Request&, httplib::Response& response) {
                response.status = 405;
                response.set_header("Allow", allowed);
                response.set_content("Method Not Allowed", "text/plain");
            };
        };
        // Returns an owned string; the temporary lives until the end of the calling expression,
        // long enough for the string_view parameters of saveScore and saveWork.
        auto contentType = [](const httplib::Request& request) {
            return request.get_header_value("Content-Type");
        };
        const std::pair<std::string, Handle> POSTS[] = {
            {exactly(SAVE_DIAGNOSTIK),
             [this, contentType](auto& r) { return saveScore("diagnostik", contentType(r), r.body); }},
            {exactly(SAVE_EVALUASI),
             [this, contentType](auto& r) { return saveScore("evaluasi", contentType(r), r.body); }},
            {exactly(UPLOAD_COVER), [this](auto& r) { return uploadCover(r); }},
            {exactly(SAVE_LHO), [this, contentType](auto& r) { return saveWork(contentType(r), r.body); }},
        };
        // The group (.+) takes one or more characters after the prefix, slashes included, and
        // passes them to cover() as the name; the bare prefix does not match that pattern.
        const std::pair<std::string, Handle> GETS[] = {
            {exactly(GET_LHO), [this](auto&) { return listWorks(); }},
            {exactly(COVER_PREFIX) + "(.+)", [this](auto& r) { return cover(r.matches[1].str()); }},
            {exactly(GALLERY), [this](auto&) { return gallery(); }},
        };
        for (const auto& [pattern, handle] : POSTS) {
            server.Post(pattern, postEndpoint(handle));
            // The library also sends HEAD requests to Get handlers, so HEAD is answered with 405
            // here too; for the same reason the paths in GETS allow "GET, HEAD".
            server.Get(pattern, notAllowed("POST"));
            server.Put(pattern, notAllowed("POST"));
            server.Patch(pattern, notAllowed("POST"));
            server.Delete(pattern, notAllowed("POST"));
        }
        for (const auto& [pattern, handle] : GETS) {
            server.Get(pattern, getEndpoint(handle));
            server.Post(pattern, notAllowed("GET, HEAD"));
            server.Put(pattern, notAllowed("GET, HEAD"));
            server.Patch(pattern, notAllowed("GET, HEAD"));
            server.Delete(pattern, notAllowed("GET, HEAD"));
        }
    };
}

} // namespace velunta
