// Common metadata of files made at test time, ICY packets as timed items, and
// tags in legacy code pages.

#include <fstream>

#include <gtest/gtest.h>

#include "media-platform/MediaTestSupport.h"
#include "platform/media/MediaInput.h"
#include "platform/media/Metadata.h"
#include "platform/media/TagText.h"
#include "platform/net/Url.h"

using namespace platform;
using namespace tovimar::test;

namespace {

class MetadataTest : public MediaTest {};

// Returns the first item whose common key matches, or nullptr if none does. The pointer points
// into `items`, so it is valid only while that vector lives.
const MetadataItem* find(const std::vector<MetadataItem>& items, const std::string& commonKey) {
    for (const auto& item : items)
        if (item.commonKey == commonKey) return &item;
    return nullptr;
}

// "Кино" and "Группа крови" in Windows-1251.
const std::string kKinoCp1251 = "\xca\xe8\xed\xee";
// These byte strings feed the ID3v1 tag, the tag-text converter and an ICY packet below. Each is
// expected to come out as the UTF-8 text named above.
const std::string kSongCp1251 = "\xc3\xf0\xf3\xef\xef\xe0 \xea\xf0\xee\xe2\xe8";

TEST_F(MetadataTest, TagsAndCoverOfEachContainerBecomeCommonItems) {
    const std::string cover = makePng(8, 8);
    // If the PNG were empty, the cover checks below would only compare empty strings.
    ASSERT_FALSE(cover.empty());
    struct Case {
        std::string format;
        std::string keySpace;
    };
    // The same tags and cover are written into an MP3 and an M4A file. Each container must map
    // them to the same common keys, and the key space tells which tag format each item came from.
    for (const Case& c : {Case{"mp3", kMetadataKeySpaceID3}, Case{"m4a", kMetadataKeySpaceiTunes}}) {
        ToneFile spec;
        spec.format = c.format;
        spec.tags = {{"title", "Mrs. Robinson"}, {"artist", "Simon & Garfunkel"}, {"album", "Bookends"}};
        spec.coverPng = cover;
        auto path = tone("tone." + c.format, spec);
        std::string error;
        auto input = MediaInput::open(path.string(), {}, &error);
        ASSERT_NE(input, nullptr) << c.format << ": " << error;
        // With no length set, the tone is expected to last about 2 s.
        EXPECT_NEAR(input->durationSeconds().value_or(0), 2.0, 0.1) << c.format;
        auto items = input->commonMetadata();
        ASSERT_NE(find(items, kMetadataCommonKeyTitle), nullptr) << c.format;
        EXPECT_EQ(find(items, kMetadataCommonKeyTitle)->stringValue, "Mrs. Robinson");
        EXPECT_EQ(find(items, kMetadataCommonKeyTitle)->keySpace, c.keySpace);
        ASSERT_NE(find(items, kMetadataCommonKeyArtist), nullptr) << c.format;
        EXPECT_EQ(find(items, kMetadataCommonKeyArtist)->stringValue, "Simon & Garfunkel");
        ASSERT_NE(find(items, kMetadataCommonKeyAlbumName), nullptr) << c.format;
        EXPECT_EQ(find(items, kMetadataCommonKeyAlbumName)->stringValue, "Bookends");
        const MetadataItem* artwork = find(items, kMetadataCommonKeyArtwork);
        ASSERT_NE(artwork, nullptr) << c.format;
        // The cover must come back byte for byte, both as the artwork item's data and as the
        // input's attached picture.
        EXPECT_EQ(artwork->dataValue, cover) << c.format;
        EXPECT_EQ(input->attachedPicture(), cover);
    }
}

// A WAV tone written with no tags must give an empty list and no attached picture.
TEST_F(MetadataTest, AFileWithoutTagsHasNoItemsAndNoCover) {
    auto input = MediaInput::open(tone("plain.wav", toneOfSeconds(2, "wav")).string(), {});
    ASSERT_NE(input, nullptr);
    EXPECT_TRUE(input->commonMetadata().empty());
    EXPECT_FALSE(input->attachedPicture());
}

TEST_F(MetadataTest, ALegacyId3v1TagIsReadInItsCodePage) {
    // An ID3v1 tag is 128 bytes at the end: "TAG", title, artist, album (30 each)...
    // The demuxer reads it when the file has no ID3v2 tag.
    ToneFile spec;
    // With no ID3v2 tag, the only tag in the file is the ID3v1 block appended below, so the title
    // and artist can come only from it.
    spec.id3v2 = false;
    auto path = tone("legacy.mp3", spec);
    std::string tag = "TAG";
    // Cuts the text to the field's size and pads it with NUL bytes, so every field has its fixed
    // width whatever the length of the text.
    auto field = [&](const std::string& text, std::size_t size) {
        std::string f = text.substr(0, size);
        f.resize(size, '\0');
        tag += f;
    };
    field(kSongCp1251, 30);
    field(kKinoCp1251 + " \xe8 \xc3\xf0\xf3\xef\xef\xe0", 30);
    field("", 30);
    // The album stays empty, and the 4-byte year and a 30-byte empty comment follow.
    field("1988", 4);
    field("", 30);
    // This last genre byte makes the tag 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, the length an
    // ID3v1 reader looks for at the end of a file.
    tag.push_back('\xff');
    // Append mode puts the tag after the audio, at the end of the file.
    std::ofstream(path, std::ios::binary | std::ios::app) << tag;

    auto input = MediaInput::open(path.string(), {});
    ASSERT_NE(input, nullptr);
    auto items = input->commonMetadata();
    ASSERT_NE(find(items, kMetadataCommonKeyTitle), nullptr);
    EXPECT_EQ(find(items, kMetadataCommonKeyTitle)->stringValue, "Группа крови");
    // The artist's 13 code-page bytes must come out as UTF-8, with the NUL padding dropped.
    EXPECT_EQ(find(items, kMetadataCommonKeyArtist)->stringValue, "Кино и Группа");
}

// Text already in UTF-8 must pass unchanged, while legacy single- and double-byte encodings are
// detected and converted. Every output is also checked to be valid UTF-8.
TEST(TagTextTest, TextIsAlwaysUtf8AndLegacyCodePagesAreConverted) {
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"Simon & Garfunkel", "Simon & Garfunkel"},
        {"Café Crème", "Café Crème"},      // Western text stays
        {"Группа крови", "Группа крови"},  // valid UTF-8 stays
        {kSongCp1251, "Группа крови"},     // bytes of Windows-1251
        {"Caf\xe9", "Café"},               // Latin-1 bytes
        // Big5 as uchardet names it, read as browsers read that name: with the
        // Hong Kong supplement (the last character).
        {"\xAD\xBB\xB4\xE4\xBA\x71\xA4\xE2\x20\xB1\x69\xBE\xC7\xA4\xCD\x20\xA7\x6B\xA7\x4F\x20\x87\x40",
         "香港歌手 張學友 吻別 䏰"},
        {"", ""},
    };
    for (const auto& c : cases) {
        std::string out = tagTextToUtf8(c.in);
        EXPECT_EQ(out, c.out) << c.in;
        EXPECT_TRUE(isValidUtf8(out));
    }
    // Any bytes at all give valid UTF-8.
    std::string all;
    // This builds every byte value from 1 to 255 once. Whatever encoding is picked for it, the
    // result must be valid UTF-8.
    for (int i = 1; i < 256; ++i) all.push_back(static_cast<char>(i));
    EXPECT_TRUE(isValidUtf8(tagTextToUtf8(all)));
}

// Each packet is split into key='value'; pairs, and each pair is stamped with the given time and
// the ICY key space.
TEST(IcyMetadataTest, PacketsBecomeTimedItemsInOrder) {
    struct Case {
        std::string packet;
        std::vector<std::pair<std::string, std::string>> items;  // key, value
    };
    // A value ends at a quote followed by a semicolon, so apostrophes inside it stay. Trailing NUL
    // padding is ignored, an unclosed quote keeps the rest of the packet, and an unquoted value
    // runs to the semicolon. A packet with no equals sign, an empty packet and an all-NUL packet
    // give no items.
    const Case cases[] = {
        {"StreamTitle='Simon & Garfunkel - The Boxer';StreamUrl='';",
         {{"StreamTitle", "Simon & Garfunkel - The Boxer"}, {"StreamUrl", ""}}},
        {std::string("StreamTitle='Guns N' Roses - Don't Cry';") + std::string(9, '\0'),
         {{"StreamTitle", "Guns N' Roses - Don't Cry"}}},
        {"StreamUrl='http://radio.test/';", {{"StreamUrl", "http://radio.test/"}}},
        {"StreamTitle='" + kKinoCp1251 + " - " + kSongCp1251 + "';", {{"StreamTitle", "Кино - Группа крови"}}},
        {"StreamTitle='unterminated", {{"StreamTitle", "unterminated"}}},
        {"StreamTitle=bare;", {{"StreamTitle", "bare"}}},
        {"no equals sign", {}},
        {"", {}},
        {std::string(32, '\0'), {}},
    };
    for (const auto& c : cases) {
        // The second argument goes unchanged into each item's time, as the check against 4.5
        // shows.
        auto items = parseIcyMetadata(c.packet, 4.5);
        ASSERT_EQ(items.size(), c.items.size()) << c.packet;
        for (std::size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].key, c.items[i].first);
            EXPECT_EQ(items[i].stringValue, c.items[i].second);
            EXPECT_EQ(items[i].keySpace, kMetadataKeySpaceIcy);
            // Only StreamTitle maps to the common title key, and any other key, such as StreamUrl
            // here, gets an empty common key.
            EXPECT_EQ(items[i].commonKey, items[i].key == "StreamTitle" ? kMetadataCommonKeyTitle : "");
            EXPECT_EQ(items[i].time, 4.5);
        }
    }
}

}  // namespace
