/*
 * Escapes text for JavaScript strings, XML, and transcript lines, and decodes HTML character
 * references. utf8SequenceAt is the shared UTF-8 reader: appendEscaped uses it to tell characters
 * from stray bytes. characterCount, firstCharacters and utf16Length instead count by lead bytes
 * only. Reference decoding goes through htmlCharacterReferenceAt and characterNumber, and the
 * result is written with appendUtf8.
 */
#include "platform/text/TextEscape.h"

#include <array>
#include <cstdio>

namespace platform {

std::string escapeJsString(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    // Works byte by byte; multi-byte UTF-8 passes through unchanged except for U+2028 and U+2029.
    for (std::size_t i = 0; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\\': out += "\\\\"; break;
            case '"': out += "\\\""; break;
            case '\'': out += "\\'"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '<': out += "\\x3C"; break;  // never "</script>" inside a page
            case '>': out += "\\x3E"; break;
            default:
                // Example: byte 0x01 becomes "\x01".
                if (c < 0x20 || c == 0x7F) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\x%02X", c);
                    out += buf;
                } else if (c == 0xE2 && i + 2 < text.size() && static_cast<unsigned char>(text[i + 1]) == 0x80 &&
                           (static_cast<unsigned char>(text[i + 2]) == 0xA8 ||
                            static_cast<unsigned char>(text[i + 2]) == 0xA9)) {
                    // U+2028 and U+2029 end a line inside older script engines.
                    out += static_cast<unsigned char>(text[i + 2]) == 0xA8 ? "\\u2028" : "\\u2029";
                    // Skips the two continuation bytes; the loop's ++i skips the lead byte.
                    i += 2;
                } else {
                    out.push_back(static_cast<char>(c));
                }
        }
    }
    return out;
}

std::string escapeXmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscapedXmlText(out, text);
    return out;
}

void appendEscapedXmlText(std::string& out, std::string_view text) {
    // Every byte of multi-byte UTF-8 is 0x80 or above, so those sequences are copied unchanged.
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
        }
    }
}

// Requires i < text.size(). Example: the bytes C3 A9 give cp (0x03 << 6) | 0x29 = 0xE9 and length
// 2.
std::size_t utf8SequenceAt(std::string_view text, std::size_t i, char32_t& cp) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    std::size_t n;
    if (c < 0x80) {
        cp = c;
        return 1;
    } else if ((c & 0xE0) == 0xC0) {
        n = 2;
        cp = c & 0x1F;
    } else if ((c & 0xF0) == 0xE0) {
        n = 3;
        cp = c & 0x0F;
    } else if ((c & 0xF8) == 0xF0) {
        n = 4;
        cp = c & 0x07;
    } else {
        // A continuation byte, or a lead byte of 0xF8 or above, cannot start a sequence.
        return 0;
    }
    if (i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        unsigned char cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (cc & 0x3F);
    }
    // Rejects overlong forms such as C0 80, which would decode to 0 with two bytes.
    if ((n == 2 && cp < 0x80) || (n == 3 && cp < 0x800) || (n == 4 && cp < 0x10000) || cp > 0x10FFFF ||
        (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return n;
}

namespace {

// Invalid bytes are tested first, so they always come out as "\xHH" (byte FF becomes "\xFF").
// quoting also escapes double quotes and backslashes.
void appendEscaped(std::string& out, std::string_view text, bool quoting) {
    char buf[12];
    for (std::size_t i = 0; i < text.size();) {
        char32_t cp = 0;
        std::size_t n = utf8SequenceAt(text, i, cp);
        if (n == 0) {  // not UTF-8: the byte itself
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += buf;
            ++i;
            continue;
        }
        if (quoting && (cp == '"' || cp == '\\')) {
            out.push_back('\\');
            out.push_back(static_cast<char>(cp));
        } else if (cp == '\n') {
            out += "\\n";
        } else if (cp == '\r') {
            out += "\\r";
        } else if (cp == '\t') {
            out += "\\t";
        } else if (cp < 0x20 || cp == 0x7F) {
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(cp));
            out += buf;
        } else if ((cp >= 0x80 && cp <= 0x9F) || cp == 0x2028 || cp == 0x2029) {
            std::snprintf(buf, sizeof buf, "\\u%04X", static_cast<unsigned>(cp));
            out += buf;
        } else {
            out.append(text.substr(i, n));
        }
        i += n;
    }
}

}  // namespace

std::string escapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendEscaped(out, text, false);
    return out;
}

std::string quoteText(std::string_view text) {
    std::string out = "\"";
    out.reserve(text.size() + 2);
    appendEscaped(out, text, true);
    out.push_back('"');
    return out;
}

// Stray continuation bytes add nothing, while an invalid lead byte counts as one character.
std::size_t characterCount(std::string_view text) {
    std::size_t n = 0;
    for (unsigned char c : text)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

// Cuts just before the lead byte of character count + 1. Example: "héllo" with count 2 gives "hé",
// the first three bytes. A count of 0 gives an empty string.
std::string firstCharacters(std::string_view text, std::size_t count) {
    std::size_t seen = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
        if (seen++ == count) return std::string(text.substr(0, i));
    }
    return std::string(text);
}

std::size_t utf16Length(std::string_view text) {
    std::size_t n = characterCount(text);
    for (unsigned char c : text)
        if (c >= 0xF0) ++n;  // a character beyond the first plane takes two units
    return n;
}

// ---- HTML character references ----

void appendUtf8(std::string& out, std::uint32_t cp) {
    // NUL is replaced too, so decoding "&#0;" never yields a zero byte.
    if (cp == 0 || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
    // Chooses one to four bytes by the size of the code point; each continuation byte carries six
    // bits.
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

struct NamedEntity {
    std::string_view name;
    std::uint32_t cp;
};
// Names are matched exactly and case-sensitively by a linear search. "nbsp" gives a plain space
// here.
constexpr std::array<NamedEntity, 30> kEntities{{
    {"amp", '&'},      {"lt", '<'},       {"gt", '>'},       {"quot", '"'},      {"apos", '\''},    {"nbsp", ' '},
    {"copy", 0xA9},    {"reg", 0xAE},     {"trade", 0x2122}, {"hellip", 0x2026}, {"mdash", 0x2014}, {"ndash", 0x2013},
    {"lsquo", 0x2018}, {"rsquo", 0x2019}, {"ldquo", 0x201C}, {"rdquo", 0x201D},  {"bull", 0x2022},  {"middot", 0xB7},
    {"euro", 0x20AC},  {"pound", 0xA3},   {"yen", 0xA5},     {"cent", 0xA2},     {"sect", 0xA7},    {"deg", 0xB0},
    {"laquo", 0xAB},   {"raquo", 0xBB},   {"times", 0xD7},   {"divide", 0xF7},   {"iexcl", 0xA1},   {"iquest", 0xBF},
}};

}  // namespace

std::optional<std::uint32_t> characterNumber(std::string_view body) {
    // A body needs "#" and at least one more character. "#x" fails later because it has no digits.
    if (body.size() < 2 || body[0] != '#') return std::nullopt;
    bool hex = body[1] == 'x' || body[1] == 'X';
    std::string_view digits = body.substr(hex ? 2 : 1);
    if (digits.empty()) return std::nullopt;
    std::uint32_t cp = 0;
    for (char c : digits) {
        int v = c >= '0' && c <= '9'          ? c - '0'
                : hex && c >= 'a' && c <= 'f' ? c - 'a' + 10
                : hex && c >= 'A' && c <= 'F' ? c - 'A' + 10
                                              : -1;
        if (v < 0) return std::nullopt;
        cp = cp * (hex ? 16 : 10) + static_cast<std::uint32_t>(v);
        // Example: "#x41" gives 0x41, while "#99999999" is clamped to 0x110000 instead of wrapping
        // around.
        if (cp > 0x10FFFF) cp = 0x110000;  // stays out of range without overflowing
    }
    return cp;
}

std::optional<std::pair<std::uint32_t, std::size_t>> htmlCharacterReferenceAt(std::string_view s, std::size_t i) {
    auto semi = s.find(';', i + 1);
    // From "&" to ";" may span at most 12 bytes, so a stray "&" in long text does not search far.
    // Example: "&amp;" at i = 0 has its semicolon at 4, which gives length 5.
    if (semi == std::string_view::npos || semi - i > 12) return std::nullopt;
    std::string_view body = s.substr(i + 1, semi - i - 1);
    // A body of "#" alone falls through to the name search, finds no match, and gives none.
    if (body.size() > 1 && body[0] == '#') {
        auto cp = characterNumber(body);
        if (!cp) return std::nullopt;
        return std::make_pair(*cp, semi - i + 1);
    }
    for (const auto& e : kEntities)
        if (e.name == body) return std::make_pair(e.cp, semi - i + 1);
    return std::nullopt;
}

std::string decodeHtmlCharacterReferences(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        // An "&" that starts no valid reference is copied as it is. Decoded output is not scanned
        // again, so "&amp;lt;" gives "&lt;".
        if (text[i] == '&')
            if (auto reference = htmlCharacterReferenceAt(text, i)) {
                appendUtf8(out, reference->first);
                i += reference->second;
                continue;
            }
        out += text[i++];
    }
    return out;
}

}  // namespace platform
