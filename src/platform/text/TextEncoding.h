#pragma once
// Text in legacy character sets turned into UTF-8: the code page detected with
// uchardet, the bytes converted with ICU. Media tags and feeds use it for
// bytes that their makers wrote in whatever code page they had. Every name of
// a code page, given or detected, is read by the table of EncodingLabels.h
// first, as browsers read it.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The code page uchardet names for `bytes` ("WINDOWS-1251", "KOI8-R"...), or
// none when it cannot tell.
std::optional<std::string> detectCharset(std::string_view bytes);

// `bytes` converted from `charset` to UTF-8: decoded in the encoding the label
// names when the table of labels holds it (EncodingLabels.h), else by ICU under
// that name; none when neither knows the name or the bytes do not convert.
std::optional<std::string> convertToUtf8(std::string_view bytes, const std::string& charset);

// The character a byte stands for in Windows-1252 (U+FFFD for the five bytes
// it leaves undefined).
char32_t windows1252Character(unsigned char byte);

// Bytes that are not UTF-8 as UTF-8: read in `charsetHint` when one is given
// and names a legacy code page that converts them, else in the code page
// uchardet detects, else as Windows-1252 (the five bytes it leaves undefined
// become "?"). Bytes that uchardet takes for UTF-8 (UTF-8 but for stray bytes
// of a legacy code page, as in texts pasted together from two sources) keep
// their UTF-8, each stray byte read as Windows-1252. Both names go through the
// table of labels (so Latin-1 and ASCII are read as Windows-1252, GB2312 as
// GBK). The result is always valid UTF-8.
std::string legacyTextToUtf8(std::string_view bytes, std::string_view charsetHint = {});

}  // namespace platform
