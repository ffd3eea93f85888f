/*
 * Maps encoding labels to the encodings they name and decodes text in those encodings to UTF-8,
 * all from one static table that lists each encoding's standard name, decoding route and labels.
 * From that table, index derives a label-sorted list once; encodingForLabel binary-searches it and
 * encodingLabels returns it. decodeLabelled runs the two steps in order. First the label gives a
 * standard name; then decodeInEncoding finds that name's row and decodes by its Via through ICU,
 * iconv or a built-in rule, keeping only valid UTF-8. The names and labels handed out are views
 * into the table's string literals.
 */
#include "platform/text/EncodingLabels.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <memory>

#include <iconv.h>
#include <unicode/ucnv.h>

#include "platform/net/Url.h"
#include "platform/text/TextEscape.h"

namespace platform {

namespace {

// How an encoding is decoded: by an ICU converter, by iconv, or by the
// standard's own rule for the two encodings no converter has.
enum class Via { Icu, Iconv, Replacement, UserDefined };

// name is what encodingForLabel returns and findEncoding matches. converter is null in the
// Replacement and UserDefined rows, which decodeInEncoding handles without one. The labels are all
// lower case, so they match a label once it is lowered.
struct Encoding {
    std::string_view name;
    Via via;
    const char* converter;  // ICU's (canonical, so no alias is ambiguous) or iconv's name
    std::vector<std::string_view> labels;
};

// The standard's encodings with their labels, in its order.
const std::vector<Encoding>& encodings() {
    // Built on first use and never changed, so its views and the row addresses that index keeps
    // stay valid.
    static const std::vector<Encoding> table = {
        {"UTF-8",
         Via::Icu,
         "UTF-8",
         {"unicode-1-1-utf-8", "unicode11utf8", "unicode20utf8", "utf-8", "utf8", "x-unicode20utf8"}},
        {"IBM866", Via::Icu, "ibm-866_P100-1995", {"866", "cp866", "csibm866", "ibm866"}},
        {"ISO-8859-2",
         Via::Icu,
         "ibm-912_P100-1995",
         {"csisolatin2", "iso-8859-2", "iso-ir-101", "iso8859-2", "iso88592", "iso_8859-2", "iso_8859-2:1987", "l2",
          "latin2"}},
        {"ISO-8859-3",
         Via::Icu,
         "ibm-913_P100-2000",
         {"csisolatin3", "iso-8859-3", "iso-ir-109", "iso8859-3", "iso88593", "iso_8859-3", "iso_8859-3:1988", "l3",
          "latin3"}},
        {"ISO-8859-4",
         Via::Icu,
         "ibm-914_P100-1995",
         {"csisolatin4", "iso-8859-4", "iso-ir-110", "iso8859-4", "iso88594", "iso_8859-4", "iso_8859-4:1988", "l4",
          "latin4"}},
        {"ISO-8859-5",
         Via::Icu,
         "ibm-915_P100-1995",
         {"csisolatincyrillic", "cyrillic", "iso-8859-5", "iso-ir-144", "iso8859-5", "iso88595", "iso_8859-5",
          "iso_8859-5:1988"}},
        {"ISO-8859-6",
         Via::Icu,
         "ibm-1089_P100-1995",
         {"arabic", "asmo-708", "csiso88596e", "csiso88596i", "csisolatinarabic", "ecma-114", "iso-8859-6",
          "iso-8859-6-e", "iso-8859-6-i", "iso-ir-127", "iso8859-6", "iso88596", "iso_8859-6", "iso_8859-6:1987"}},
        {"ISO-8859-7",
         Via::Icu,
         "ibm-9005_X110-2007",
         {"csisolatingreek", "ecma-118", "elot_928", "greek", "greek8", "iso-8859-7", "iso-ir-126", "iso8859-7",
          "iso88597", "iso_8859-7", "iso_8859-7:1987", "sun_eu_greek"}},
        {"ISO-8859-8",
         Via::Icu,
         "ibm-5012_P100-1999",
         {"csiso88598e", "csisolatinhebrew", "hebrew", "iso-8859-8", "iso-8859-8-e", "iso-ir-138", "iso8859-8",
          "iso88598", "iso_8859-8", "iso_8859-8:1988", "visual"}},
        // Logical order is how the text is laid out, not how it is decoded.
        {"ISO-8859-8-I", Via::Icu, "ibm-5012_P100-1999", {"csiso88598i", "iso-8859-8-i", "logical"}},
        {"ISO-8859-10",
         Via::Icu,
         "iso-8859_10-1998",
         {"csisolatin6", "iso-8859-10", "iso-ir-157", "iso8859-10", "iso885910", "l6", "latin6"}},
        {"ISO-8859-13", Via::Icu, "ibm-921_P100-1995", {"iso-8859-13", "iso8859-13", "iso885913"}},
        {"ISO-8859-14", Via::Icu, "iso-8859_14-1998", {"iso-8859-14", "iso8859-14", "iso885914"}},
        {"ISO-8859-15",
         Via::Icu,
         "ibm-923_P100-1998",
         {"csisolatin9", "iso-8859-15", "iso8859-15", "iso885915", "iso_8859-15", "l9"}},
        {"ISO-8859-16", Via::Iconv, "ISO-8859-16", {"iso-8859-16"}},
        {"KOI8-R", Via::Icu, "ibm-878_P100-1996", {"cskoi8r", "koi", "koi8", "koi8-r", "koi8_r"}},
        {"KOI8-U", Via::Icu, "ibm-1168_P100-2002", {"koi8-ru", "koi8-u"}},
        {"macintosh", Via::Icu, "macos-0_2-10.2", {"csmacintosh", "mac", "macintosh", "x-mac-roman"}},
        {"windows-874",
         Via::Icu,
         "windows-874-2000",
         {"dos-874", "iso-8859-11", "iso8859-11", "iso885911", "tis-620", "windows-874"}},
        {"windows-1250", Via::Icu, "ibm-5346_P100-1998", {"cp1250", "windows-1250", "x-cp1250"}},
        {"windows-1251", Via::Icu, "ibm-5347_P100-1998", {"cp1251", "windows-1251", "x-cp1251"}},
        {"windows-1252",
         Via::Icu,
         "ibm-5348_P100-1997",
         {"ansi_x3.4-1968", "ascii", "cp1252", "cp819", "csisolatin1", "ibm819", "iso-8859-1", "iso-ir-100",
          "iso8859-1", "iso88591", "iso_8859-1", "iso_8859-1:1987", "l1", "latin1", "us-ascii", "windows-1252",
          "x-cp1252"}},
        {"windows-1253", Via::Icu, "ibm-5349_P100-1998", {"cp1253", "windows-1253", "x-cp1253"}},
        {"windows-1254",
         Via::Icu,
         "ibm-5350_P100-1998",
         {"cp1254", "csisolatin5", "iso-8859-9", "iso-ir-148", "iso8859-9", "iso88599", "iso_8859-9", "iso_8859-9:1989",
          "l5", "latin5", "windows-1254", "x-cp1254"}},
        {"windows-1255", Via::Icu, "ibm-9447_P100-2002", {"cp1255", "windows-1255", "x-cp1255"}},
        {"windows-1256", Via::Icu, "ibm-9448_X100-2005", {"cp1256", "windows-1256", "x-cp1256"}},
        {"windows-1257", Via::Icu, "ibm-9449_P100-2002", {"cp1257", "windows-1257", "x-cp1257"}},
        {"windows-1258", Via::Icu, "ibm-5354_P100-1998", {"cp1258", "windows-1258", "x-cp1258"}},
        {"x-mac-cyrillic", Via::Icu, "macos-7_3-10.2", {"x-mac-cyrillic", "x-mac-ukrainian"}},
        // GBK is decoded by the gb18030 decoder, as the standard has it.
        {"GBK",
         Via::Icu,
         "gb18030",
         {"chinese", "csgb2312", "csiso58gb231280", "gb2312", "gb_2312", "gb_2312-80", "gbk", "iso-ir-58", "x-gbk"}},
        {"gb18030", Via::Icu, "gb18030", {"gb18030"}},
        // Big5 with the Hong Kong supplement.
        {"Big5", Via::Icu, "ibm-1375_P100-2008", {"big5", "big5-hkscs", "cn-big5", "csbig5", "x-x-big5"}},
        {"EUC-JP", Via::Icu, "euc-jp-2007", {"cseucpkdfmtjapanese", "euc-jp", "x-euc-jp"}},
        {"ISO-2022-JP", Via::Icu, "ISO_2022,locale=ja,version=0", {"csiso2022jp", "iso-2022-jp"}},
        // Shift_JIS as Windows writes it, with the NEC and IBM extensions.
        {"Shift_JIS",
         Via::Icu,
         "ibm-943_P15A-2003",
         {"csshiftjis", "ms932", "ms_kanji", "shift-jis", "shift_jis", "sjis", "windows-31j", "x-sjis"}},
        // EUC-KR as Windows writes it (code page 949), with the syllables EUC-KR lacks.
        {"EUC-KR",
         Via::Icu,
         "windows-949-2000",
         {"cseuckr", "csksc56011987", "euc-kr", "iso-ir-149", "korean", "ks_c_5601-1987", "ks_c_5601-1989", "ksc5601",
          "ksc_5601", "windows-949"}},
        // Encodings whose text could hide markup from a reader of the labelled
        // one: read as nothing but one replacement character.
        {"replacement",
         Via::Replacement,
         nullptr,
         {"csiso2022kr", "hz-gb-2312", "iso-2022-cn", "iso-2022-cn-ext", "iso-2022-kr", "replacement"}},
        {"UTF-16BE", Via::Icu, "UTF-16BE", {"unicodefffe", "utf-16be"}},
        {"UTF-16LE",
         Via::Icu,
         "UTF-16LE",
         {"csunicode", "iso-10646-ucs-2", "ucs-2", "unicode", "unicodefeff", "utf-16", "utf-16le"}},
        {"x-user-defined", Via::UserDefined, nullptr, {"x-user-defined"}},
    };
    return table;
}

// labels mirrors byLabel entry for entry, with each row pointer replaced by the encoding's name.
struct Index {
    std::vector<EncodingLabel> labels;  // sorted by label
    std::vector<std::pair<std::string_view, const Encoding*>> byLabel;
};

const Index& index() {
    // The lambda runs once, on the first call, and reads the table through encodings().
    static const Index built = [] {
        Index ix;
        for (const auto& e : encodings())
            for (auto label : e.labels) ix.byLabel.emplace_back(label, &e);
        // Sorting by label first gives the order that encodingForLabel's lower_bound needs and
        // that encodingLabels reports.
        std::sort(ix.byLabel.begin(), ix.byLabel.end());
        for (const auto& [label, e] : ix.byLabel) ix.labels.push_back({label, e->name});
        return ix;
    }();
    return built;
}

// A linear, case-sensitive scan of standard names: "UTF-8" is found, "utf-8" is not, since that is
// a label.
const Encoding* findEncoding(std::string_view name) {
    for (const auto& e : encodings())
        if (e.name == name) return &e;
    return nullptr;
}

// The five ASCII white-space characters trimmed from labels; vertical tab is not among them.
bool isAsciiWhiteSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }

std::optional<std::string> decodeWithIcu(std::string_view bytes, const char* converter) {
    // Each byte gives at most one character of at most three bytes, or half of
    // one of four; ICU counts in 32 bits.
    if (bytes.size() > (static_cast<std::size_t>(INT32_MAX) - 4) / 3) return std::nullopt;
    // For 10 input bytes the buffer is 10 * 3 + 4 = 34 bytes.
    std::string out(bytes.size() * 3 + 4, '\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t n = ucnv_convert("UTF-8", converter, out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                             static_cast<int32_t>(bytes.size()), &status);
    // An unknown converter name, or output that would not fit, shows as a failing status and gives
    // no value.
    if (U_FAILURE(status) || n < 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(n));
    return out;
}

// Converts through 4096-byte output blocks, so no output size needs to be known; the reserve is
// only a first guess.
std::optional<std::string> decodeWithIconv(std::string_view bytes, const char* converter) {
    iconv_t cd = iconv_open("UTF-8", converter);
    // iconv_open reports an unknown encoding name as (iconv_t)-1.
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::unique_ptr<void, int (*)(iconv_t)> closing(cd, iconv_close);
    std::string out;
    out.reserve(bytes.size() * 2);
    // iconv's input parameter is char**; it moves the pointer, not the bytes.
    char* in = const_cast<char*>(bytes.data());
    std::size_t inLeft = bytes.size();
    char block[4096];
    while (inLeft > 0) {
        char* to = block;
        std::size_t toLeft = sizeof(block);
        std::size_t r = iconv(cd, &in, &inLeft, &to, &toLeft);
        // Output made before iconv stopped is kept, whatever the reason it stopped.
        out.append(block, static_cast<std::size_t>(to - block));
        // E2BIG only means the block filled: the loop takes a fresh block at the same input
        // position. Any other error writes U+FFFD and skips one byte, so each unreadable byte
        // costs one replacement and the loop always advances.
        if (r == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // A byte that names no character, or a sequence cut off at the end.
            appendUtf8(out, 0xFFFD);
            ++in;
            --inLeft;
        }
    }
    return out;
}

}  // namespace

// "  Latin1\n" is trimmed to "Latin1", lowered to "latin1" and found as a label of windows-1252.
std::optional<std::string_view> encodingForLabel(std::string_view label) {
    while (!label.empty() && isAsciiWhiteSpace(label.front())) label.remove_prefix(1);
    while (!label.empty() && isAsciiWhiteSpace(label.back())) label.remove_suffix(1);
    // A label of nothing but white space names no encoding.
    if (label.empty()) return std::nullopt;
    // Held as a named string so the view given to lower_bound stays valid through the search.
    const std::string lower = asciiLower(label);
    const auto& byLabel = index().byLabel;
    // Finds the first label not less than the key: "latin" lands on "latin1", which the equality
    // test below rejects.
    auto it = std::lower_bound(byLabel.begin(), byLabel.end(), std::string_view(lower),
                               [](const auto& entry, std::string_view key) { return entry.first < key; });
    if (it == byLabel.end() || it->first != lower) return std::nullopt;
    // A view into the static table, valid after the call returns.
    return it->second->name;
}

const std::vector<EncodingLabel>& encodingLabels() { return index().labels; }

// encoding must be a standard name as the table writes it, which is what encodingForLabel returns.
std::optional<std::string> decodeInEncoding(std::string_view bytes, std::string_view encoding) {
    const Encoding* e = findEncoding(encoding);
    if (!e) return std::nullopt;
    std::optional<std::string> out;
    switch (e->via) {
        // Empty input gives empty output; any other input, of any length, gives the three UTF-8
        // bytes of U+FFFD.
        case Via::Replacement: return bytes.empty() ? std::string() : std::string("\xEF\xBF\xBD");
        case Via::UserDefined:
            out.emplace();
            // Bytes below 0x80 stand for themselves; from 0x80 up, byte c stands for U+F780 + (c -
            // 0x80), so 0x80 gives U+F780 and 0xFF gives U+F7FF.
            for (unsigned char c : bytes) appendUtf8(*out, c < 0x80 ? c : 0xF780u + (c - 0x80u));
            return out;
        case Via::Icu: out = decodeWithIcu(bytes, e->converter); break;
        case Via::Iconv: out = decodeWithIconv(bytes, e->converter); break;
    }
    // Converter output is returned only when it is valid UTF-8; a failed conversion or invalid
    // output gives no value.
    if (!out || !isValidUtf8(*out)) return std::nullopt;
    return out;
}

// The bytes are not looked at when the label names no encoding.
std::optional<std::string> decodeLabelled(std::string_view bytes, std::string_view label) {
    auto encoding = encodingForLabel(label);
    return encoding ? decodeInEncoding(bytes, *encoding) : std::nullopt;
}

}  // namespace platform
