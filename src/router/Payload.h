#pragma once
// How a command URL's text is cut into a payload and fields, and the four ways
// a field may be decoded. Commands work on the URL's absolute string exactly as
// the web view holds it, escapes included; each command decides per field which
// decoding, if any, it applies.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {
class Url;
}  // namespace platform

namespace tovimar::router {

// The text after the first occurrence of `marker` in `text`, up to its second
// occurrence when there is one. No value when `text` does not hold the marker.
std::optional<std::string_view> markerPayload(std::string_view text, std::string_view marker);

// `text` split at every occurrence of `separator`, empty pieces kept: an empty
// text gives one empty piece, a text that ends with the separator ends with an
// empty piece. An empty separator gives the whole text as the one piece.
std::vector<std::string_view> splitKeepingEmpty(std::string_view text, std::string_view separator);
// The same, each piece copied.
std::vector<std::string> splitFields(std::string_view text, std::string_view separator);

// Every occurrence of `from` replaced by `to`.
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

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

// Whether `url` is a web address (http or https, any letter case): the only
// addresses the commands hand to the system browser.
bool isWebAddress(const platform::Url& url);

}  // namespace tovimar::router
