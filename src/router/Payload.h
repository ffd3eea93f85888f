#pragma once
// How a command URL's text is cut into a payload and fields, and the four ways
// a field may be decoded. Commands work on the URL's absolute string exactly as
// the web view holds it, escapes included; each command decides per field which
// decoding, if any, it applies.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TextPieces.h"

namespace platform {
class Url;
}  // namespace platform

namespace tovimar::router {

// The text after the first occurrence of `marker` in `text`, up to its second
// occurrence when there is one. No value when `text` does not hold the marker.
std::optional<std::string_view> markerPayload(std::string_view text, std::string_view marker);

// Splitting (empty pieces kept) and replacing: the platform's text helpers.
using platform::replaceAll;
using platform::splitFields;
using platform::splitKeepingEmpty;

// The four decodings. The two percent decodings give no value when the escapes
// do not form valid text (a "%" not followed by two hexadecimal digits, bytes
// that are not UTF-8, or, for ASCII, any byte above 127).
std::optional<std::string> decodedUtf8(std::string_view text);
std::optional<std::string> decodedAscii(std::string_view text);
// Only "%20" made a blank; every other escape stays.
std::string blankDecoded(std::string_view text);
// Only "%23" made "#"; every other escape stays.
std::string hashDecoded(std::string_view text);
// "%23" made "#" and "%3A" made ":" (protected-site addresses).
std::string hashAndColonDecoded(std::string_view text);

// A decoded field, or the empty text when its decoding gives no value (for the
// commands that need some text there).
std::string decodedUtf8OrEmpty(std::string_view text);

// A field's leading whole number as a 32-bit value: read as a page's number
// text is read (no digits give 0), then held at the ends of the 32-bit range,
// so a value past it never wraps round to another meaning.
std::int32_t int32Value(std::string_view text);

}  // namespace tovimar::router
