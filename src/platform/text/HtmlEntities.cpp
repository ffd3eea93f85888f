#include "platform/text/HtmlEntities.h"

#include <algorithm>

namespace platform {

std::optional<std::size_t> htmlNamedEntityIndex(std::string_view name) {
    using html_entities::kTable;
    if (name.empty() || name.size() > kLongestHtmlEntityName) return std::nullopt;
    const auto* end = kTable + html_entities::kTableSize;
    const auto* it = std::lower_bound(kTable, end, name,
                                      [](const html_entities::NamedEntity& e, std::string_view n) { return e.name < n; });
    if (it == end || it->name != name) return std::nullopt;
    return static_cast<std::size_t>(it - kTable);
}

std::optional<std::string_view> htmlNamedEntity(std::string_view name) {
    auto index = htmlNamedEntityIndex(name);
    if (!index) return std::nullopt;
    return html_entities::kTable[*index].text;
}

}  // namespace platform
