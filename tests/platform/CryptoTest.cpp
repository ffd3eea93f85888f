/*
 * Checks the platform::crypto helpers against fixed vectors: MD5, SHA-1, SHA-256 and SHA-512 hex
 * digests, raw SHA-1 bytes turned into hex, and a strict and a lenient Base64 decoder. The strict
 * decoder skips white space and gives std::nullopt for malformed text. The lenient one skips any
 * character outside the alphabet and stops at padding. Round-trip tests tie the encoder to both
 * decoders.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/text/Crypto.h"

namespace crypto = platform::crypto;

namespace {

// Expected digests are lowercase hex strings; the input is a std::string, so a case may hold any
// bytes, including bytes above 0x7F.
struct DigestVector {
    std::string input;
    const char* md5;
    const char* sha1;
    const char* sha256;
    const char* sha512;
};

}  // namespace

TEST(Crypto, DigestsMatchKnownVectors) {
    const std::vector<DigestVector> vectors = {
        {"", "d41d8cd98f00b204e9800998ecf8427e", "da39a3ee5e6b4b0d3255bfef95601890afd80709",
         "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855",
         "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417"
         "a81a538327af927da3e"},
        {"abc", "900150983cd24fb0d6963f7d28e17f72", "a9993e364706816aba3e25717850c26c9cd0d89d",
         "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad",
         "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d4423643ce"
         "80e2a9ac94fa54ca49f"},
        {"caf\xC3\xA9 \xE2\x82\xAC", "dbc9e678d340fe742ac6184cbd21a9ff", "eea15cde5befe4b0b0a1e9f36571e0e676aec3a6",
         "e66baa599b628bfeacdf904db6d22eb50d9feaadb2947a689b1ef83707a1d4f2",
         "c56a71964157e00beaeecd6a3b61777711c667ce59448cbeaff8ed4195598c17ec9ae39bbe66de340c388d9bc587de974128df0f444a6"
         "5f0de585d41e6fbe66a"},
        {"The quick brown fox jumps over the lazy dog", "9e107d9d372bb6826bd81d3542a419d6",
         "2fd4e1c67a2d28fced849ee1bb76e7391b93eb12", "d7a8fbb307d7809469ca9abcb0082e4f8d5651e46d3cdb762d02d0bf37c9e592",
         "07e547d9586f6a73f73fbac0435ed76951218fb7d0c8d788a309d785436bbb642e93a252a954f23912547d1e8a3b5ed6e1bfd70978212"
         "33fa0538f3db854fee6"},
    };
    for (const auto& v : vectors) {
        SCOPED_TRACE(v.input);
        EXPECT_EQ(crypto::md5Hex(v.input), v.md5);
        EXPECT_EQ(crypto::sha1Hex(v.input), v.sha1);
        EXPECT_EQ(crypto::sha256Hex(v.input), v.sha256);
        EXPECT_EQ(crypto::sha512Hex(v.input), v.sha512);
        // sha1 returns raw bytes, and passing them through toHex must give the same text as
        // sha1Hex, so the two paths cannot drift apart.
        auto raw = crypto::sha1(v.input);
        EXPECT_EQ(crypto::toHex(raw.data(), raw.size()), v.sha1);
    }
}

// Each input is built with an explicit length of 3, so the NUL stays inside the string; comparing
// with "a" shows the digest does not stop at the first NUL.
TEST(Crypto, DigestCoversBytesAfterANul) {
    EXPECT_NE(crypto::md5Hex(std::string("a\0b", 3)), crypto::md5Hex(std::string("a\0c", 3)));
    EXPECT_NE(crypto::md5Hex(std::string("a\0b", 3)), crypto::md5Hex("a"));
}

// Each pair is checked in both directions. Inputs of 1, 2 and 3 bytes show the padding: one byte
// gives two characters plus "==", two bytes give three plus "=", and three bytes give four with
// none. The last case reaches the alphabet's '+' and '/'.
TEST(Base64, EncodesTheStandardVectors) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="},
        {"fooba", "Zm9vYmE="},
        {"foobar", "Zm9vYmFy"},
        {std::string("\0", 1), "AA=="},
        {"\xFB\xFF\xBF", "+/+/"},
    };
    for (const auto& [plain, encoded] : cases) {
        SCOPED_TRACE(encoded);
        EXPECT_EQ(crypto::base64Encode(plain), encoded);
        EXPECT_EQ(crypto::base64Decode(encoded), plain);
    }
}

TEST(Base64, EveryByteAndEveryLengthRoundTrips) {
    std::string all;
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    // n runs from 0 to 12 one at a time, then jumps by 61 to 73, 134, 195 and 256, so every
    // padding remainder and the full 256-byte string are covered.
    for (std::size_t n = 0; n <= all.size(); n += (n < 12 ? 1 : 61)) {
        SCOPED_TRACE(n);
        std::string data = all.substr(all.size() - n);  // ends in 0xFF, begins anywhere
        EXPECT_EQ(crypto::base64Decode(crypto::base64Encode(data)), data);
        std::string zeros(n, '\0');
        EXPECT_EQ(crypto::base64Decode(crypto::base64Encode(zeros)), zeros);
    }
}

TEST(Base64, WhiteSpaceIsSkipped) {
    EXPECT_EQ(crypto::base64Decode("Zm9v\nYmFy"), "foobar");
    EXPECT_EQ(crypto::base64Decode(" Zm 9v\r\n\tYg== \n"), "foob");
    EXPECT_EQ(crypto::base64Decode(" \n "), "");
}

// Each text breaks one rule of the strict decoder and must give std::nullopt rather than a partial
// result.
TEST(Base64, InvalidTextGivesNoValue) {
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"length not a multiple of four", "Zm9"},
        {"one character too many", "Zm9vY"},
        {"character outside the alphabet", "Zm9v!A=="},
        {"URL-safe alphabet", "Zm9v-_=="},
        {"padding in the middle", "Zm=v"},
        {"three padding characters", "Z==="},
        {"padding only", "===="},
        {"data after padding", "Zg==Zg=="},
        {"short padding", "Zg="},
        {"non-ASCII byte", "Zm9\xC3\xA9"},
        {"NUL inside", std::string("Zm\0v", 4)},
    };
    for (const auto& [label, text] : cases) {
        SCOPED_TRACE(label);
        EXPECT_EQ(crypto::base64Decode(text), std::nullopt);
    }
}

TEST(Base64Lenient, SkipsEverythingOutsideTheAlphabetAndEndsAtPadding) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {":Zm9vYmFy", "foobar"},      // the ":" after a URL's scheme
        {"Zm9v\r\nYm%Fy", "foobar"},  // line breaks and "%" skipped
        {"Zm9vYg==", "foob"},         // padding ends the data
        {"Zm9vYg==Zm9v", "foob"},     // and nothing after it counts
        {"Zm9vYg", "foob"},           // a last group of two characters
        {"Zm9vYmE", "fooba"},         // or three
        {"Zm9vY", "foo"},             // a lone last character gives nothing
        {"\xC3\xA9!-_ ", ""},         // nothing of the alphabet
        {"", ""},
    };
    for (const auto& [text, bytes] : cases) EXPECT_EQ(crypto::base64DecodeLenient(text), bytes) << text;
}

// For 0 to 39 bytes, lenient decoding of the encoder's output must give back the original data,
// covering every remainder of the length mod 3.
TEST(Base64Lenient, AgreesWithTheStrictDecoderOnValidText) {
    for (std::size_t n = 0; n < 40; ++n) {
        std::string data;
        for (std::size_t i = 0; i < n; ++i) data.push_back(static_cast<char>(i * 37 + 11));
        std::string encoded = crypto::base64Encode(data);
        EXPECT_EQ(crypto::base64DecodeLenient(encoded), data) << n;
    }
}
