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
    EXPECT_EQ(contentDownloadUrl("image/a b?c#d%e&f+g.png", 5),
              "http://127.0.0.1:9/struktur/content/image/a%20b%3Fc%23d%25e%26f%2Bg.png?t=5");
    EXPECT_EQ(contentDownloadUrl("gambar/\xC3\xA9t\xC3\xA9.png", 1), "http://127.0.0.1:9/struktur/content/gambar/%C3%A9t%C3%A9.png?t=1");
    Platform::get().serverHost = saved;
}
