#pragma once
// The stand-in school-data server: the endpoints the quizzes and the worksheet talk to, on the
// same server as the content routes, over a SchoolStore.
//
// Every application outcome, a refusal included, is status 200 with a JSON object (or, for the
// list, an array); an unknown path is 404 and a known path asked with another method 405. A fault
// set for an endpoint's path that replaces the reply (an error status, a fixed body, a drop
// before the reply, a hang) leaves the request unprocessed: nothing is stored. A fault that only
// degrades the real reply (slow, cut mid-reply, chunked) comes after the request was handled.

#include "DevServer.h"
#include "SchoolStore.h"

#include <optional>
#include <string>
#include <string_view>

namespace velunta {

struct SchoolReply {
    std::string body;
    std::string contentType;
};

class SchoolApi {
  public:
    static constexpr const char* SAVE_DIAGNOSTIK = "/server_api/nilai_lho/save_diagnostik.php";
    static constexpr const char* SAVE_EVALUASI = "/server_api/nilai_lho/save_evaluasi.php";
    static constexpr const char* UPLOAD_COVER = "/server_api/lho/upload_cover.php";
    static constexpr const char* SAVE_LHO = "/server_api/lho/save_lho.php";
    static constexpr const char* GET_LHO = "/server_api/lho/get_lho.php";
    static constexpr const char* COVER_PREFIX = "/server_api/lho/uploads/cover/";
    static constexpr const char* GALLERY = "/";
    static constexpr const char* NO_IMAGE = "no-image.png";
    static constexpr const char* JSON_TYPE = "application/json; charset=utf-8";
    static constexpr size_t MAX_COVER_BYTES = 5 * 1024 * 1024;

    struct Options {
        // New works wait as "pending" (not listed), standing in for a teacher's approval.
        bool moderate{false};
    };

    SchoolApi(SchoolStore& store, Options options);

    // The route set to hand to DevServer::addRoutes.
    DevServer::Routes routes();

    // The endpoints, from what the client sent.
    SchoolReply saveScore(std::string_view kind, std::string_view contentType, std::string_view body);
    SchoolReply uploadCover(const httplib::Request& request);
    SchoolReply saveWork(std::string_view contentType, std::string_view body);
    SchoolReply listWorks();
    std::optional<SchoolReply> cover(std::string_view name);
    SchoolReply gallery();

    // A score's text as the quizzes send it: the diagnostic score as a whole number 0 to 100
    // ("0", "70", "100"), the evaluation average with two decimals 0.00 to 100.00 ("66.67").
    static bool isScoreText(std::string_view text, bool twoDecimals);

  private:
    SchoolStore& m_store;
    Options m_options;
    std::string m_no_image;
};

} // namespace velunta
