// The shared text pieces: splitting with empty pieces kept, replacing every
// occurrence, trimming white space, and reading a text as a number.

#include <limits>
#include <optional>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "platform/text/TextPieces.h"

namespace {

using Pieces = std::vector<std::string>;

TEST(TextPieces, SplittingKeepsEveryEmptyPiece) {
    struct Case {
        const char* text;
        const char* separator;
        Pieces expected;
    };
    const Case cases[] = {
        {"", ",", {""}},
        {"a", ",", {"a"}},
        {"a,b", ",", {"a", "b"}},
        {"a,,b", ",", {"a", "", "b"}},
        {",a,", ",", {"", "a", ""}},
        {",a,,b,", ",", {"", "a", "", "b", ""}},
        {"a@$@b@$@", "@$@", {"a", "b", ""}},
        {"a$,$b$,$", "$,$", {"a", "b", ""}},
        // Separators are matched from the left, without overlap.
        {"a$$$$$b", "$$", {"a", "", "$b"}},
        {"one@@@$$$two@@@$$$@@@$$$", "@@@$$$", {"one", "two", "", ""}},
        {"a,b", "", {"a,b"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::splitFields(c.text, c.separator), c.expected);
        auto views = platform::splitKeepingEmpty(c.text, c.separator);
        EXPECT_EQ(Pieces(views.begin(), views.end()), c.expected);
    }
}

TEST(TextPieces, ReplacingEveryOccurrence) {
    EXPECT_EQ(platform::replaceAll("a-b-c", "-", "+"), "a+b+c");
    EXPECT_EQ(platform::replaceAll("aaa", "aa", "a"), "aa");  // no rescan of what was put in
    EXPECT_EQ(platform::replaceAll("abc", "", "x"), "abc");
    EXPECT_EQ(platform::replaceAll("", "", ""), "");
    EXPECT_EQ(platform::replaceAll("x%2Cy", "%2C", ","), "x,y");
}

TEST(TextPieces, TrimmingTakesAsciiWhiteSpaceFromBothEndsOnly) {
    struct Case {
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"", ""},          {" \t\r\n\f\v", ""}, {"  a b  ", "a b"},
        {"\na\n", "a"},    {"a", "a"},          {"\xC2\xA0" "a", "\xC2\xA0" "a"},  // a no-break space is not ASCII
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(platform::trimmed(c.text), c.expected);
    }
}

}  // namespace

TEST(TextPieces, BlanksJoinedAndWordsInAList) {
    const std::pair<std::string, std::string> joined[] = {
        {"", ""}, {" \t\n", ""}, {"  Part\n   One  ", "Part One"}, {"a\t\tb c", "a b c"}, {"\xC2\xA0x", "\xC2\xA0x"}};
    for (const auto& [text, expected] : joined) EXPECT_EQ(platform::blanksJoined(text), expected) << text;

    EXPECT_TRUE(platform::holdsWord("nav", "nav"));
    EXPECT_TRUE(platform::holdsWord("scripted\tnav\n", "nav"));
    EXPECT_FALSE(platform::holdsWord("navigation cover-image", "nav"));
    EXPECT_FALSE(platform::holdsWord("", "nav"));
    EXPECT_FALSE(platform::holdsWord("a  b", ""));
}

// A number is the whole text: the host's scenario lines and the settings read
// numbers so. Infinities are numbers (a range holds them); NaN is none.
TEST(TextPieces, ANumberIsTheWholeText) {
    const double inf = std::numeric_limits<double>::infinity();
    const std::pair<std::string, std::optional<double>> cases[] = {
        {"12.5", 12.5}, {"-3", -3},         {"1e10", 1e10},      {"0x10", 16},        {" 5", 5},
        {"inf", inf},   {"-inf", -inf},     {"", std::nullopt},  {"abc", std::nullopt}, {"5s", std::nullopt},
        {"5 ", std::nullopt}, {"nan", std::nullopt}, {"-nan", std::nullopt}, {"1e", std::nullopt},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(platform::parseNumber(text), expected) << "'" << text << "'";
}
