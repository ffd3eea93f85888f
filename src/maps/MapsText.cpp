/*
 * Plain string helpers for the map screens: a replace-all and a comma split, each copying pieces
 * out of string views into new strings.
 */
#include "maps/MapsText.h"

namespace tovimar::maps {

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    std::string out;
    // An empty pattern would match at every position and never advance, so the text comes back
    // unchanged.
    if (from.empty()) return std::string(text);
    std::size_t start = 0;
    for (std::size_t at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start));
        out.append(to);
        start = at + from.size();
    }
    out.append(text.substr(start));
    return out;
}

std::vector<std::string> splitList(std::string_view text) {
    std::vector<std::string> pieces;
    std::size_t start = 0;
    for (std::size_t at = text.find(','); at != std::string_view::npos; at = text.find(',', start)) {
        pieces.emplace_back(text.substr(start, at - start));
        start = at + 1;
    }
    pieces.emplace_back(text.substr(start));
    return pieces;
}

}  // namespace tovimar::maps
