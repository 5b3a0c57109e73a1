/*
 * Checks how JSON text becomes a result and how the typed getters read members from it. Bad input
 * is reported in the result's own fields, and a member of another type gives nullopt, not a
 * converted value.
 */
#include <gtest/gtest.h>

#include "platform/net/Json.h"

using namespace velunta;

TEST(Json, UnusableTextIsAFailureValueNotAnException) {
    // The last two are not valid UTF-8: 0xff can start no character, and 0xc3 needs a continuation
    // byte but meets the closing quote.
    for (const char* text : { "", "   ", "{", "[1,", "nul", "{\"a\":1} trailing", "{'a':1}", "\xff\xfe", "{\"a\":\"\xc3\"}" }) {
        SCOPED_TRACE(text);
        JsonResult r;
        EXPECT_NO_THROW(r = Json::parse(text));
        EXPECT_FALSE(r.ok);
        EXPECT_FALSE(r.error.empty());
        EXPECT_TRUE(r.value.is_null());
    }
}

TEST(Json, ExactTypesAndAbsentMembers) {
    // "big" is 2^64 - 1, above the signed 64-bit maximum of 9223372036854775807.
    auto r = Json::parse(R"({"n":null,"f":false,"z":0,"d":0.0,"s":"","one":"1","big":18446744073709551615,"files":[]})");
    ASSERT_TRUE(r.ok) << r.error;
    const auto& v = r.value;

    ASSERT_NE(Json::member(v, "n"), nullptr);
    EXPECT_TRUE(Json::member(v, "n")->is_null());
    EXPECT_EQ(Json::member(v, "absent"), nullptr);
    EXPECT_EQ(Json::member(v["files"], "x"), nullptr); // not an object

    EXPECT_EQ(Json::boolean(v, "f"), false);
    EXPECT_EQ(Json::boolean(v, "z"), std::nullopt); // 0 is not false
    EXPECT_EQ(Json::integer(v, "z"), 0);
    EXPECT_EQ(Json::integer(v, "d"), std::nullopt); // 0.0 is not an integer
    EXPECT_EQ(Json::number(v, "d"), 0.0);
    EXPECT_EQ(Json::string(v, "s"), "");
    EXPECT_EQ(Json::string(v, "n"), std::nullopt); // null is not ""
    EXPECT_EQ(Json::string(v, "absent"), std::nullopt);
    EXPECT_EQ(Json::integer(v, "one"), std::nullopt); // no text-to-number conversion
    EXPECT_EQ(Json::integer(v, "big"), std::nullopt); // does not fit
    EXPECT_TRUE(Json::member(v, "files")->is_array());

    // nlohmann's own dump() throws on invalid UTF-8 by default, and this wrapper must not pass
    // that on.
    EXPECT_NO_THROW(Json::dump(nlohmann::json(std::string("bad \xc3"))));
}
