// The payload helpers every command shares: the marker cut, the split that
// keeps empty pieces, the four decodings (a failed decoding gives no value), and
// number fields read as 32-bit values.

#include <gtest/gtest.h>

#include <utility>

#include "router/Payload.h"

namespace tovimar::router {
namespace {

// A null payload expects markerPayload to return no value at all, which differs from an empty
// string.
struct MarkerCase {
    const char* text;
    const char* marker;
    const char* payload;  // nullptr: no value
};

class MarkerCut : public ::testing::TestWithParam<MarkerCase> {};

// In "coloringbooksu:AAAbooksuBBB" the first "booksu" ends inside the scheme, so the payload is
// ":AAA". A missing marker or empty text gives no value, while a marker at the very end gives "".
TEST_P(MarkerCut, TakesTheTextAfterTheFirstMarkerUpToASecond) {
    const auto& c = GetParam();
    auto payload = markerPayload(c.text, c.marker);
    if (!c.payload) {
        EXPECT_FALSE(payload) << *payload;
    } else {
        ASSERT_TRUE(payload);
        EXPECT_EQ(*payload, c.payload);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MarkerCut,
    ::testing::Values(MarkerCase{"scheme:example.com", "eme:", "example.com"},
                      MarkerCase{"scheme:a.com/eme:b.com", "eme:", "a.com/"},
                      MarkerCase{"scheme:a eme: b eme: c", "eme:", "a "}, MarkerCase{"scheme:", "eme:", ""},
                      MarkerCase{"mail:123", "mailto:", nullptr}, MarkerCase{"mail:mailto:123", "mailto:", "123"},
                      MarkerCase{"coloringbooksu:AAAbooksuBBB", "booksu", ":AAA"}, MarkerCase{"", "x:", nullptr}));

// utf8 and ascii are optional because full decodings can fail. blanks and hashes are plain text
// because the partial decoders always return something, leaving what they don't handle untouched.
struct DecodeCase {
    const char* text;
    std::optional<std::string> utf8;
    std::optional<std::string> ascii;
    const char* blanks;
    const char* hashes;
};

class Decodings : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Decodings, EachDecodesOnlyWhatItNamesAndFailuresGiveNoValue) {
    const auto& c = GetParam();
    EXPECT_EQ(decodedUtf8(c.text), c.utf8);
    EXPECT_EQ(decodedAscii(c.text), c.ascii);
    EXPECT_EQ(blankDecoded(c.text), c.blanks);
    EXPECT_EQ(hashDecoded(c.text), c.hashes);
}

// blankDecoded turns only %20 and hashDecoded only %23, which the first row separates. Every
// decoder runs one pass, so "%2520" becomes "%20". Incomplete escapes such as "100%" or "%2" make
// both full decodings fail.
INSTANTIATE_TEST_SUITE_P(
    Texts, Decodings,
    ::testing::Values(DecodeCase{"a%20b%23c", "a b#c", "a b#c", "a b%23c", "a%20b#c"},
                      DecodeCase{"caf%C3%A9", "caf\xC3\xA9", std::nullopt, "caf%C3%A9", "caf%C3%A9"},
                      // A lone continuation byte is not UTF-8; a bad escape is no escape at all.
                      DecodeCase{"%E9t%E9", std::nullopt, std::nullopt, "%E9t%E9", "%E9t%E9"},
                      DecodeCase{"100%", std::nullopt, std::nullopt, "100%", "100%"},
                      DecodeCase{"%2", std::nullopt, std::nullopt, "%2", "%2"},
                      DecodeCase{"%2520", "%20", "%20", "%2520", "%2520"}, DecodeCase{"", "", "", "", ""}));

// Only %3A and %23 are turned here; "%20" is kept.
TEST(Decodings, ProtectedSiteAddressesTurnHashAndColonEscapes) {
    EXPECT_EQ(hashAndColonDecoded("https%3A//site.test/a%23b%20c"), "https://site.test/a#b%20c");
}

// A failed decoding becomes "", while a good one is decoded as usual.
TEST(Decodings, AFailedDecodingReadsAsEmptyTextWhereACommandNeedsText) {
    EXPECT_EQ(decodedUtf8OrEmpty("%FF"), "");
    EXPECT_EQ(decodedUtf8OrEmpty("a%2Cb"), "a,b");
}

// Leading blanks are skipped and trailing junk ends the number. Text with no digits reads as 0,
// and out-of-range values stick at INT32_MAX or INT32_MIN. The minimum is written as -2147483647 -
// 1 because the literal 2147483648 does not fit an int.
TEST(NumberFields, HoldAtTheEndsOfThe32BitRangeInsteadOfWrapping) {
    const std::pair<const char*, std::int32_t> cases[] = {
        {"7", 7},
        {" -3x", -3},
        {"", 0},
        {"abc", 0},
        {"2147483647", 2147483647},
        {"4294967295", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-4294967297", -2147483647 - 1},
        {"99999999999999999999999", 2147483647},
    };
    for (const auto& [text, value] : cases) EXPECT_EQ(int32Value(text), value) << text;
}

}  // namespace
}  // namespace tovimar::router
