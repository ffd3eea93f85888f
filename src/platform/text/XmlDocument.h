#pragma once
// An XML document read whole into a tree of elements: each element's name,
// its attributes, its own text (the pieces directly inside it joined, CDATA
// included) and its child elements, in document order. Built on XmlParser, so
// the same limits hold: no network, no external entities, the entity budget.

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace platform {

struct XmlElement {
    std::string name;  // qualified ("prefix:local", or the local name alone)
    std::vector<std::pair<std::string, std::string>> attributes;
    std::string text;
    std::vector<XmlElement> children;

    // The value of the attribute so named, if the element has one.
    std::optional<std::string> attribute(std::string_view qualifiedName) const;
    // The first child element so named, if any.
    const XmlElement* child(std::string_view qualifiedName) const;
    // The text of the first child element so named; no value when there is no such child.
    std::optional<std::string> childText(std::string_view qualifiedName) const;
};

// The root element of `data`; no value when the bytes are not a well-formed
// XML document (an empty body included).
std::optional<XmlElement> parseXmlDocument(std::string data);

}  // namespace platform
