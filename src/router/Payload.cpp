/*
 * Cuts a command's text at a marker and decodes its fields. The two percent decodings defer to the
 * platform, while the three fixed-escape decodings only replace literal text and cannot fail.
 */
#include "router/Payload.h"

#include <algorithm>
#include <limits>

#include "common/IntegerValue.h"
#include "platform/net/Url.h"

namespace tovimar::router {

std::optional<std::string_view> markerPayload(std::string_view text, std::string_view marker) {
    if (marker.empty()) return text;
    auto first = text.find(marker);
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(first + marker.size());
    auto second = rest.find(marker);
    // With marker "##", "a##b##c" gives "b", "a##b" gives "b", and "a##" gives the empty text. An
    // empty marker gives the whole text.
    return second == std::string_view::npos ? rest : rest.substr(0, second);
}

std::optional<std::string> decodedUtf8(std::string_view text) { return platform::percentDecodeUtf8(text); }

std::optional<std::string> decodedAscii(std::string_view text) { return platform::percentDecodeAscii(text); }

std::string blankDecoded(std::string_view text) { return replaceAll(text, "%20", " "); }

std::string hashDecoded(std::string_view text) { return replaceAll(text, "%23", "#"); }

// The "%23" escape is replaced before "%3A", so "x%23y%3Az" gives "x#y:z".
std::string hashAndColonDecoded(std::string_view text) { return replaceAll(hashDecoded(text), "%3A", ":"); }

std::string decodedUtf8OrEmpty(std::string_view text) { return decodedUtf8(text).value_or(""); }

std::int32_t int32Value(std::string_view text) {
    // An integer value of 3000000000 becomes 2147483647, and -3000000000 becomes -2147483648,
    // instead of wrapping.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        integerValue(text), std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace tovimar::router
