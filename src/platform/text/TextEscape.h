#pragma once
// Escaping of text placed inside scripts and markup the app produces.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace platform {

// Text for use inside a JavaScript string literal delimited by ' or ": quotes,
// backslashes, line breaks, control characters, "<" and ">" and the two
// Unicode line separators are escaped, so the text can neither end its string
// nor close a script element.
std::string escapeJsString(std::string_view text);

// Text for use as XML (or HTML) character data or attribute values.
std::string escapeXmlText(std::string_view text);
// The same, appended to `out`.
void appendEscapedXmlText(std::string& out, std::string_view text);

// The UTF-8 sequence at text[i]: its length, with its code point in `cp`; 0
// when the bytes there are not UTF-8 (a bad lead byte, a cut sequence, an
// overlong form, a surrogate, a value past U+10FFFF).
std::size_t utf8SequenceAt(std::string_view text, std::size_t i, char32_t& cp);

// The number of characters (code points) of UTF-8 text: its bytes that are
// not continuation bytes. The screens' "longer than N characters" rules use it.
std::size_t characterCount(std::string_view text);
// The first `count` characters of UTF-8 text (never a part of a character).
std::string firstCharacters(std::string_view text, std::size_t count);
// The length of UTF-8 text in UTF-16 code units (the platform's string length).
std::size_t utf16Length(std::string_view text);

// Text for one line of a transcript or a screen dump: control characters (C0,
// DEL and C1), the Unicode line and paragraph separators and bytes that are not
// UTF-8 become escapes ("\n", "\r", "\t", "\xHH", "\uHHHH"), so no text can
// begin a line of its own or reach the terminal as a control sequence.
std::string escapeControlCharacters(std::string_view text);

// The text in double quotes, with quotes and backslashes escaped as well as
// what escapeControlCharacters escapes: where the text ends is never in doubt.
std::string quoteText(std::string_view text);

// The code point a numeric reference's body names ("#233", "#xE9"); values past
// U+10FFFF give 0x110000. No value when the body is not a number.
std::optional<std::uint32_t> characterNumber(std::string_view body);

// Appends code point `cp` in UTF-8 (U+FFFD for NUL, a surrogate or a value
// past U+10FFFF).
void appendUtf8(std::string& out, std::uint32_t cp);
// The HTML character reference at text[i] ("&amp;", "&#38;", "&#x26;", and
// the common named ones of page text): its code point and its length.
std::optional<std::pair<std::uint32_t, std::size_t>> htmlCharacterReferenceAt(std::string_view text, std::size_t i);
// `text` with its HTML character references decoded; other text as it is.
std::string decodeHtmlCharacterReferences(std::string_view text);

}  // namespace platform
