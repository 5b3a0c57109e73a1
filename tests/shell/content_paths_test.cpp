/*
 * Checks that the manifest, content and school-data URLs all follow the current Platform
 * serverHost, with the time as the t query where one is given and file paths escaped segment by
 * segment.
 */
#include <gtest/gtest.h>

#include <string>

#include "common/AppConstants.h"
#include "common/ContentPaths.h"
#include "platform/core/Platform.h"

using namespace velunta;

TEST(ContentPaths, UrlsEncodeEachSegmentAndCarryTheTimeQuery) {
    std::string saved = Platform::get().serverHost;
    Platform::get().serverHost = "http://127.0.0.1:9";
    EXPECT_EQ(manifestRequestUrl(1700000000123), "http://127.0.0.1:9/struktur/manifest.json?t=1700000000123");
    EXPECT_EQ(contentDownloadUrl("image/menu/bg_menu_clean.png", 5),
              "http://127.0.0.1:9/struktur/content/image/menu/bg_menu_clean.png?t=5");
    EXPECT_EQ(contentDownloadUrl("audio/asesmen_formatif_1-b.mp3", 5),
              "http://127.0.0.1:9/struktur/content/audio/asesmen_formatif_1-b.mp3?t=5");
    // An unescaped ? or # would end the path, so both are escaped, while the slashes between
    // segments stay.
    EXPECT_EQ(contentDownloadUrl("image/a b?c#d%e&f+g.png", 5),
              "http://127.0.0.1:9/struktur/content/image/a%20b%3Fc%23d%25e%26f%2Bg.png?t=5");
    EXPECT_EQ(contentDownloadUrl("gambar/\xC3\xA9t\xC3\xA9.png", 1), "http://127.0.0.1:9/struktur/content/gambar/%C3%A9t%C3%A9.png?t=1");
    // The school-data server is the same scheme and host.
    EXPECT_EQ(SCHOOL_DATA_BASE() + "server_api/lho/get_lho.php",
              "http://127.0.0.1:9/server_api/lho/get_lho.php");
    Platform::get().serverHost = "https://sekolah.example:8443";
    EXPECT_EQ(SCHOOL_DATA_BASE(), "https://sekolah.example:8443/");
    EXPECT_EQ(MANIFEST_URL(), "https://sekolah.example:8443/struktur/manifest.json");
    // The host is shared state, so later tests need the old value back. EXPECT, unlike ASSERT,
    // lets a failed comparison above still reach this line.
    Platform::get().serverHost = saved;
}
