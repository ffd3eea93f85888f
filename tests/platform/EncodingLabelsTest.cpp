// Encoding labels read as browsers read them: every label of the standard's
// table names its encoding (and nothing else names one), and text in each
// encoding decodes as browsers decode it, the extensions of GBK, windows-949,
// Shift_JIS and Big5 included.

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/Url.h"
#include "platform/text/EncodingLabels.h"

using namespace platform;

namespace {

// The standard's table: each encoding with its labels, blank-separated.
struct Row {
    const char* encoding;
    const char* labels;
};
// Each row pairs an encoding's name with all the labels that must resolve to it, and the tests
// below walk this table as the source of truth.
const Row kStandardLabels[] = {
    {"UTF-8", "unicode-1-1-utf-8 unicode11utf8 unicode20utf8 utf-8 utf8 x-unicode20utf8"},
    {"IBM866", "866 cp866 csibm866 ibm866"},
    {"ISO-8859-2", "csisolatin2 iso-8859-2 iso-ir-101 iso8859-2 iso88592 iso_8859-2 iso_8859-2:1987 l2 latin2"},
    {"ISO-8859-3", "csisolatin3 iso-8859-3 iso-ir-109 iso8859-3 iso88593 iso_8859-3 iso_8859-3:1988 l3 latin3"},
    {"ISO-8859-4", "csisolatin4 iso-8859-4 iso-ir-110 iso8859-4 iso88594 iso_8859-4 iso_8859-4:1988 l4 latin4"},
    {"ISO-8859-5", "csisolatincyrillic cyrillic iso-8859-5 iso-ir-144 iso8859-5 iso88595 iso_8859-5 iso_8859-5:1988"},
    {"ISO-8859-6",
     "arabic asmo-708 csiso88596e csiso88596i csisolatinarabic ecma-114 iso-8859-6 iso-8859-6-e iso-8859-6-i "
     "iso-ir-127 iso8859-6 iso88596 iso_8859-6 iso_8859-6:1987"},
    {"ISO-8859-7",
     "csisolatingreek ecma-118 elot_928 greek greek8 iso-8859-7 iso-ir-126 iso8859-7 iso88597 iso_8859-7 "
     "iso_8859-7:1987 sun_eu_greek"},
    {"ISO-8859-8",
     "csiso88598e csisolatinhebrew hebrew iso-8859-8 iso-8859-8-e iso-ir-138 iso8859-8 iso88598 iso_8859-8 "
     "iso_8859-8:1988 visual"},
    {"ISO-8859-8-I", "csiso88598i iso-8859-8-i logical"},
    {"ISO-8859-10", "csisolatin6 iso-8859-10 iso-ir-157 iso8859-10 iso885910 l6 latin6"},
    {"ISO-8859-13", "iso-8859-13 iso8859-13 iso885913"},
    {"ISO-8859-14", "iso-8859-14 iso8859-14 iso885914"},
    {"ISO-8859-15", "csisolatin9 iso-8859-15 iso8859-15 iso885915 iso_8859-15 l9"},
    {"ISO-8859-16", "iso-8859-16"},
    {"KOI8-R", "cskoi8r koi koi8 koi8-r koi8_r"},
    {"KOI8-U", "koi8-ru koi8-u"},
    {"macintosh", "csmacintosh mac macintosh x-mac-roman"},
    {"windows-874", "dos-874 iso-8859-11 iso8859-11 iso885911 tis-620 windows-874"},
    {"windows-1250", "cp1250 windows-1250 x-cp1250"},
    {"windows-1251", "cp1251 windows-1251 x-cp1251"},
    {"windows-1252",
     "ansi_x3.4-1968 ascii cp1252 cp819 csisolatin1 ibm819 iso-8859-1 iso-ir-100 iso8859-1 iso88591 iso_8859-1 "
     "iso_8859-1:1987 l1 latin1 us-ascii windows-1252 x-cp1252"},
    {"windows-1253", "cp1253 windows-1253 x-cp1253"},
    {"windows-1254",
     "cp1254 csisolatin5 iso-8859-9 iso-ir-148 iso8859-9 iso88599 iso_8859-9 iso_8859-9:1989 l5 latin5 "
     "windows-1254 x-cp1254"},
    {"windows-1255", "cp1255 windows-1255 x-cp1255"},
    {"windows-1256", "cp1256 windows-1256 x-cp1256"},
    {"windows-1257", "cp1257 windows-1257 x-cp1257"},
    {"windows-1258", "cp1258 windows-1258 x-cp1258"},
    {"x-mac-cyrillic", "x-mac-cyrillic x-mac-ukrainian"},
    {"GBK", "chinese csgb2312 csiso58gb231280 gb2312 gb_2312 gb_2312-80 gbk iso-ir-58 x-gbk"},
    {"gb18030", "gb18030"},
    {"Big5", "big5 big5-hkscs cn-big5 csbig5 x-x-big5"},
    {"EUC-JP", "cseucpkdfmtjapanese euc-jp x-euc-jp"},
    {"ISO-2022-JP", "csiso2022jp iso-2022-jp"},
    {"Shift_JIS", "csshiftjis ms932 ms_kanji shift-jis shift_jis sjis windows-31j x-sjis"},
    {"EUC-KR",
     "cseuckr csksc56011987 euc-kr iso-ir-149 korean ks_c_5601-1987 ks_c_5601-1989 ksc5601 ksc_5601 windows-949"},
    {"replacement", "csiso2022kr hz-gb-2312 iso-2022-cn iso-2022-cn-ext iso-2022-kr replacement"},
    {"UTF-16BE", "unicodefffe utf-16be"},
    {"UTF-16LE", "csunicode iso-10646-ucs-2 ucs-2 unicode unicodefeff utf-16 utf-16le"},
    {"x-user-defined", "x-user-defined"},
};

// Stream extraction skips runs of white space, so doubled blanks yield no empty words and empty
// text yields an empty list.
std::vector<std::string> words(const char* text) {
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

}  // namespace

TEST(EncodingLabels, EveryLabelOfTheStandardNamesItsEncodingAndNoOtherLabelDoes) {
    std::set<std::string> all;
    for (const auto& row : kStandardLabels) {
        for (const auto& label : words(row.labels)) {
            all.insert(label);
            EXPECT_EQ(encodingForLabel(label), row.encoding) << label;
            // Compared without regard to case, trimmed of ASCII white space.
            std::string upper = label;
            // The char goes through unsigned char first, because toupper given a negative value is
            // undefined.
            for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            // The upper-cased label is wrapped in leading space and tab and trailing CR, LF and
            // form feed, so "utf-8" is looked up as " \tUTF-8\r\n\f" and must still name UTF-8.
            EXPECT_EQ(encodingForLabel(" \t" + upper + "\r\n\f"), row.encoding) << upper;
        }
        // Every encoding decodes, each through a converter this machine has.
        EXPECT_TRUE(decodeInEncoding("abc", row.encoding).has_value()) << row.encoding;
    }
    // The set drops duplicates, so a label listed under two encodings would bring this below 228
    // and fail here.
    EXPECT_EQ(all.size(), 228u);
    // An equal size plus every library label being in the set means the library's list holds
    // exactly the table's labels, with none missing and none extra.
    ASSERT_EQ(encodingLabels().size(), all.size());
    for (const auto& entry : encodingLabels()) EXPECT_TRUE(all.count(std::string(entry.label))) << entry.label;

    // Each of these is close to a real label but not one: an inner space or a trailing word
    // survives trimming, the trailing \v is not among the characters trimmed in the case above,
    // and names like "latin-1" or "latin9" differ from the real labels "latin1" and "l9".
    for (const char* notALabel : {"", " ", "latin-1", "utf-7", "utf-32", "cp437", "latin9", "x-gbk2", "gb 2312",
                                  "iso-8859-1 x", "\xC2\xA0utf-8", "big5hkscs", "windows-1252\v"})
        EXPECT_FALSE(encodingForLabel(notALabel).has_value()) << notALabel;
    // decodeInEncoding takes an encoding's name; "latin1" is only a label of windows-1252, so it
    // is refused here.
    EXPECT_FALSE(decodeInEncoding("abc", "latin1").has_value()) << "a label is not an encoding's name";
    // decodeLabelled refuses an unknown label with an empty result, not with undecoded text.
    EXPECT_FALSE(decodeLabelled("abc", "utf-7").has_value());
}

TEST(EncodingLabels, TextDecodesAsBrowsersDecodeIt) {
    struct Case {
        const char* label;
        std::string bytes;
        std::string text;
    };
    // Most cases use an alias rather than the encoding's own name, so each one tests the label
    // lookup and the decoding together.
    const Case cases[] = {
        {"utf-8", "caf\xC3\xA9", "café"},
        {"866", "\x80\xAF", "Ап"},
        {"latin2", "\xA1\xB1", "Ąą"},
        {"latin3", "\xA1", "Ħ"},
        {"latin4", "\xA2", "ĸ"},
        {"cyrillic", "\xB0", "А"},
        {"arabic", "\xC7", "ا"},
        {"greek", "\xE1\xE2\xE3", "αβγ"},
        {"hebrew", "\xE0", "א"},
        {"logical", "\xE0", "א"},
        {"latin6", "\xBF", "ŋ"},
        {"iso-8859-13", "\xA1\xE0", "”ą"},
        {"iso-8859-14", "\xA1", "Ḃ"},
        {"l9", "\xA4", "€"},
        {"iso-8859-16", "\xAA\xDE", "ȘȚ"},
        {"koi8-r", "\xF0\xD2\xC9\xD7\xC5\xD4", "Привет"},
        {"koi8-u", "\xA4", "є"},
        {"mac", "\x80\xA5", "Ä•"},
        {"x-mac-ukrainian", "\x80", "А"},
        // Latin-1 and ASCII labels read as Windows-1252, its quotes included; the
        // five bytes it leaves undefined stand for themselves.
        {"iso-8859-1", "\x93it\x92s\x94 \x80", "“it’s” €"},
        {"us-ascii", "caf\xE9", "café"},
        {"windows-1252", "\x81\x8D", "\xC2\x81\xC2\x8D"},
        {"tis-620", "\xA1\x80", "ก€"},
        {"cp1250", "\x8A\xA5", "ŠĄ"},
        {"cp1251", "\xC0", "А"},
        {"cp1253", "\xE1", "α"},
        {"iso-8859-9", "\xD0\xF0", "Ğğ"},
        {"cp1255", "\xE0", "א"},
        {"cp1256", "\xC7", "ا"},
        {"cp1257", "\xC0", "Ą"},
        {"cp1258", "\xC3", "Ă"},
        // GB2312 labels read as GBK, whose characters GB2312 lacks (0x8140).
        {"gb2312", "\xC4\xE3\xBA\xC3\x81\x40", "你好丂"},
        {"x-gbk", "\x81\x40", "丂"},
        {"gb18030", "\x81\x30\x81\x30\x95\x32\x82\x36", "\xC2\x80\xF0\xA0\x80\x80"},
        // Big5 with the Hong Kong supplement.
        {"big5", "\xA4\x40\x87\x40", "一䏰"},
        {"euc-jp", "\xA4\xA2", "あ"},
        {"iso-2022-jp", "\x1B$B0!\x1B(Ba", "亜a"},
        // Shift_JIS with the NEC row (circled numbers).
        {"shift_jis", "\x82\xA0\x87\x40", "あ①"},
        // EUC-KR and KS C 5601 labels read as windows-949, with its extra syllables.
        {"ks_c_5601-1987", "\xB0\xA1\x81\x41", "가갂"},
        {"euc-kr", "\x81\x41", "갂"},
        {"utf-16be", std::string("\x00\x41\xD8\x01\xDC\x37", 6), "A\xF0\x90\x90\xB7"},
        {"utf-16", std::string("\x41\x00", 2), "A"},
        {"x-user-defined", "A\x80\xFF", "A\xEF\x9E\x80\xEF\x9F\xBF"},
        {"iso-2022-kr", "\x1B$)C\x0E\x30\x21\x0F", "\xEF\xBF\xBD"},
        {"hz-gb-2312", "~{<:Ky2;S{#,NpJ)l6HK!#~}", "\xEF\xBF\xBD"},
        {"replacement", "", ""},
    };
    for (const auto& c : cases) {
        auto text = decodeLabelled(c.bytes, c.label);
        // ASSERT stops the test at the first label that fails to decode, so an empty result is
        // never dereferenced on the next line.
        ASSERT_TRUE(text.has_value()) << c.label;
        EXPECT_EQ(*text, c.text) << c.label;
    }
}

TEST(EncodingLabels, BytesThatNameNoCharacterBecomeReplacementCharactersAndTheRestStays) {
    const std::string fffd = "\xEF\xBF\xBD";
    struct Case {
        const char* label;
        std::string bytes;
        std::string text;
    };
    // The gbk and euc-kr cases end on a lead byte with no trail byte, and both must give one
    // replacement character while the text before it is kept.
    const Case cases[] = {
        {"utf-8", "a\xFF!", "a" + fffd + "!"},
        {"gbk", "a\xA1", "a" + fffd},             // a lead byte cut off at the end
        {"euc-kr", "\xB0\xA1\xB0", "가" + fffd},  // the same, in a double-byte code page
        {"utf-16le", std::string("A\x00\x00\xD8", 4), "A" + fffd},
        {"latin3", "\xA5!", fffd + "!"},  // a byte the code page leaves undefined
    };
    for (const auto& c : cases) {
        auto text = decodeLabelled(c.bytes, c.label);
        ASSERT_TRUE(text.has_value()) << c.label;
        EXPECT_EQ(*text, c.text) << c.label;
        // The output must be well-formed UTF-8 even where replacements were put in.
        EXPECT_TRUE(isValidUtf8(*text));
    }
    // Any bytes at all decode to valid UTF-8, in every encoding.
    std::string all;
    // The string holds every byte value from 0 to 255 once, in order.
    for (int i = 0; i < 256; ++i) all.push_back(static_cast<char>(i));
    for (const auto& row : kStandardLabels) {
        // Doubling the string puts the highest bytes of the first copy right before the lowest
        // bytes of the second, so that seam is decoded as well, in every encoding of the table.
        auto text = decodeInEncoding(all + all, row.encoding);
        ASSERT_TRUE(text.has_value()) << row.encoding;
        EXPECT_TRUE(isValidUtf8(*text)) << row.encoding;
    }
}
