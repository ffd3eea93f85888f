#pragma once
// Text in legacy character sets turned into UTF-8: the code page detected with
// uchardet, the bytes converted with ICU. Media tags and feeds use it for
// bytes that their makers wrote in whatever code page they had.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code page uchardet names for `bytes` ("WINDOWS-1251", "KOI8-R"...), or
// none when it cannot tell.
std::optional<std::string> detectCharset(std::string_view bytes);

// `bytes` converted from `charset` to UTF-8 by ICU; none when ICU does not know
// the code page or the bytes do not convert.
std::optional<std::string> convertToUtf8(std::string_view bytes, const std::string& charset);

// Whether a charset label names ASCII, or Latin-1: labels that browsers read
// as Windows-1252, as the conversion below does.
bool isAsciiLabel(std::string_view label);
bool isLatin1Label(std::string_view label);

// The character a byte stands for in Windows-1252 (U+FFFD for the five bytes
// it leaves undefined).
char32_t windows1252Character(unsigned char byte);

// Bytes that are not UTF-8 as UTF-8: read in `charsetHint` when one is given
// and ICU converts them with it, else in the code page uchardet detects, else
// as Windows-1252 (the five bytes it leaves undefined become "?"). Bytes that
// uchardet takes for UTF-8 (UTF-8 but for stray bytes of a legacy code page, as
// in texts pasted together from two sources) keep their UTF-8, each stray byte
// read as Windows-1252. Latin-1 and ASCII, named or detected, are read as
// Windows-1252, as browsers read them. The result is always valid UTF-8.
std::string legacyTextToUtf8(std::string_view bytes, std::string_view charsetHint = {});

}  // namespace platform
