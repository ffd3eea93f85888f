#include "platform/text/TextEncoding.h"

#include <array>
#include <memory>

#include <uchardet/uchardet.h>
#include <unicode/ucnv.h>

#include "platform/net/Url.h"
#include "platform/text/EncodingLabels.h"
#include "platform/text/TextEscape.h"

namespace platform {

std::optional<std::string> detectCharset(std::string_view bytes) {
    if (bytes.empty()) return std::nullopt;
    std::unique_ptr<std::remove_pointer_t<uchardet_t>, void (*)(uchardet_t)> detector(uchardet_new(), uchardet_delete);
    if (!detector) return std::nullopt;
    if (uchardet_handle_data(detector.get(), bytes.data(), bytes.size()) != 0) return std::nullopt;
    uchardet_data_end(detector.get());
    const char* name = uchardet_get_charset(detector.get());
    if (!name || !*name) return std::nullopt;
    return std::string(name);
}

std::optional<std::string> convertToUtf8(std::string_view bytes, const std::string& charset) {
    if (encodingForLabel(charset)) return decodeLabelled(bytes, charset);
    if (bytes.empty()) return std::string();
    UErrorCode status = U_ZERO_ERROR;
    // Each source byte gives at most one character of at most four bytes.
    std::string out(bytes.size() * 4 + 4, '\0');
    int32_t n = ucnv_convert("UTF-8", charset.c_str(), out.data(), static_cast<int32_t>(out.size()), bytes.data(),
                             static_cast<int32_t>(bytes.size()), &status);
    if (U_FAILURE(status) || n < 0) return std::nullopt;
    out.resize(static_cast<std::size_t>(n));
    if (!isValidUtf8(out)) return std::nullopt;
    return out;
}

namespace {

// The code page to read with, as the table of labels reads the name (Latin-1
// and ASCII mean Windows-1252, a superset whose extra letters, such as curly
// quotes, are what such texts hold); UTF-8 is no answer for bytes that are not
// UTF-8.
std::optional<std::string> legacyCodePage(std::string_view name) {
    if (name.empty() || encodingForLabel(name) == "UTF-8") return std::nullopt;
    return std::string(name);
}

// `bytes`, UTF-8 but for stray bytes, with its UTF-8 kept and each stray byte
// read as Windows-1252.
std::string mendedUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + 16);
    for (std::size_t i = 0; i < bytes.size();) {
        char32_t cp = 0;
        if (std::size_t n = utf8SequenceAt(bytes, i, cp)) {
            out.append(bytes.substr(i, n));
            i += n;
            continue;
        }
        appendUtf8(out, windows1252Character(static_cast<unsigned char>(bytes[i])));
        ++i;
    }
    return out;
}

}  // namespace

char32_t windows1252Character(unsigned char byte) {
    // 0x80 to 0x9F: the code page's quotes, dashes and letters; 0 where it has none.
    static constexpr std::array<std::uint16_t, 32> kHigh{
        0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
        0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
        0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
    };
    if (byte >= 0x80 && byte <= 0x9F) return kHigh[byte - 0x80] != 0 ? kHigh[byte - 0x80] : 0xFFFD;
    return byte;
}

std::string legacyTextToUtf8(std::string_view bytes, std::string_view charsetHint) {
    if (auto hinted = legacyCodePage(charsetHint))
        if (auto converted = convertToUtf8(bytes, *hinted)) return *converted;
    if (auto detected = detectCharset(bytes)) {
        if (auto page = legacyCodePage(*detected)) {
            if (auto converted = convertToUtf8(bytes, *page)) return *converted;
        } else {
            return mendedUtf8(bytes);
        }
    }
    if (auto latin = convertToUtf8(bytes, "windows-1252")) return *latin;
    // Windows-1252 leaves five bytes undefined; keep the rest.
    std::string out;
    for (unsigned char c : bytes) out.push_back(c < 0x80 ? static_cast<char>(c) : '?');
    return out;
}

}  // namespace platform
