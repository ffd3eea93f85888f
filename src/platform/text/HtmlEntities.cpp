/*
 * Finds an HTML named entity in the sorted table: a per-first-byte span, built on first use,
 * narrows a binary search, and the text lookup goes through the index lookup.
 */
#include "platform/text/HtmlEntities.h"

#include <algorithm>
#include <array>
#include <utility>

namespace platform {

std::optional<std::size_t> htmlNamedEntityIndex(std::string_view name) {
    using html_entities::kTable;
    if (name.empty() || name.size() > kLongestHtmlEntityName) return std::nullopt;
    // The table's span for each first byte, found once, so a search looks
    // only among the names that share it.
    static const auto spans = [] {
        std::array<std::pair<std::size_t, std::size_t>, 256> s{};
        // Walking backwards leaves first at the lowest index for each byte and second one past the
        // highest; sorting keeps those names contiguous. A byte no name starts with keeps {0,0},
        // so the search range is empty.
        for (std::size_t i = html_entities::kTableSize; i-- > 0;) {
            auto& span = s[static_cast<unsigned char>(kTable[i].name[0])];
            if (span.second == 0) span.second = i + 1;
            span.first = i;
        }
        return s;
    }();
    const auto& span = spans[static_cast<unsigned char>(name[0])];
    const auto* end = kTable + span.second;
    const auto* it = std::lower_bound(kTable + span.first, end, name,
                                      [](const html_entities::NamedEntity& e, std::string_view n) { return e.name < n; });
    // An empty range, or a name sorting past its span, lands on end.
    if (it == end || it->name != name) return std::nullopt;
    return static_cast<std::size_t>(it - kTable);
}

std::optional<std::string_view> htmlNamedEntity(std::string_view name) {
    auto index = htmlNamedEntityIndex(name);
    if (!index) return std::nullopt;
    return html_entities::kTable[*index].text;
}

}  // namespace platform
