#pragma once
// The named character references of HTML ("&eacute;", "&hellip;",
// "&NotEqualTilde;"...): the whole set of the HTML standard, as a table
// generated from Python's html.entities (scripts/gen-html-entities writes
// HtmlEntityTable.cpp). Feeds and books written for browsers use them freely,
// in their HTML text and, undeclared, in their XML.

#include <cstddef>
#include <optional>
#include <string_view>

namespace platform {

namespace html_entities {
struct NamedEntity {
    std::string_view name;  // without "&" and ";"
    std::string_view text;  // UTF-8: one or two code points
};
// Sorted by name in byte order.
extern const NamedEntity kTable[];
extern const std::size_t kTableSize;
}  // namespace html_entities

// The text of the entity named `name` (case matters: "Eacute" and "eacute"
// differ), or none. A binary search: no allocation.
std::optional<std::string_view> htmlNamedEntity(std::string_view name);
// Its place in `html_entities::kTable`, or none.
std::optional<std::size_t> htmlNamedEntityIndex(std::string_view name);

// The longest name in the table, so scanners know how far to look for ";".
inline constexpr std::size_t kLongestHtmlEntityName = 31;

}  // namespace platform
