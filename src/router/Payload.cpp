#include "router/Payload.h"

#include "platform/net/Url.h"

namespace tovimar::router {

std::optional<std::string_view> markerPayload(std::string_view text, std::string_view marker) {
    if (marker.empty()) return text;
    auto first = text.find(marker);
    if (first == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(first + marker.size());
    auto second = rest.find(marker);
    return second == std::string_view::npos ? rest : rest.substr(0, second);
}

std::vector<std::string_view> splitKeepingEmpty(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    if (separator.empty()) {
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    while (true) {
        auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::vector<std::string> splitFields(std::string_view text, std::string_view separator) {
    auto views = splitKeepingEmpty(text, separator);
    return {views.begin(), views.end()};
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(text.size());
    if (from.empty()) return std::string(text);
    std::size_t start = 0;
    while (true) {
        auto at = text.find(from, start);
        if (at == std::string_view::npos) {
            out.append(text.substr(start));
            return out;
        }
        out.append(text.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
}

std::optional<std::string> decodedUtf8(std::string_view text) { return platform::percentDecodeUtf8(text); }

std::optional<std::string> decodedAscii(std::string_view text) { return platform::percentDecodeAscii(text); }

std::string blankDecoded(std::string_view text) { return replaceAll(text, "%20", " "); }

std::string hashDecoded(std::string_view text) { return replaceAll(text, "%23", "#"); }

std::string hashAndColonDecoded(std::string_view text) { return replaceAll(hashDecoded(text), "%3A", ":"); }

std::string decodedUtf8OrEmpty(std::string_view text) { return decodedUtf8(text).value_or(""); }

bool isWebAddress(const platform::Url& url) {
    std::string scheme = platform::asciiLower(url.scheme());
    return scheme == "http" || scheme == "https";
}

}  // namespace tovimar::router
