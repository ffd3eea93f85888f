#pragma once
// The XML-to-dictionary converter: a whole document read into nested maps, on
// the event parser (so its limits hold: no network, no external entities, the
// entity budget). The shape:
// - the result is the map of the root element;
// - an element's map holds each attribute under its name with "_" in front,
//   each child element under the child's name, and its own text under "__text";
// - a child name that occurs more than once under one element holds the list
//   of those children's values in document order; once, the value itself;
// - a child with attributes or children has a map as its value, a child with
//   only text has that text, a child with neither is left out;
// - texts (character data and CDATA alike) are trimmed of white space and line
//   ends; an element whose text is interrupted by child elements holds the
//   list of its text pieces under "__text"; comments are dropped.
// Maps keep their keys in document order.
//
// And the platform's JSON writer: no white space between tokens, every slash
// written "\/", characters other than quotes, backslashes and control
// characters as they are.

#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

using OrderedJson = nlohmann::ordered_json;

// The root element's map. A document broken by an XML error gives the map of
// what was read before the error; no value when no element was read at all (a
// missing file, an empty or non-XML text).
std::optional<OrderedJson> xmlDictionaryFromData(std::string data);
std::optional<OrderedJson> xmlDictionaryFromFile(const std::filesystem::path& path);

// The JSON text of `value` as the platform writes it. Text that is not UTF-8
// has its bad bytes replaced, never a failure.
std::string jsonText(const OrderedJson& value);

}  // namespace platform
