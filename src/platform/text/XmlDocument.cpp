/*
 * Builds and queries a tree of XmlElement. parseXmlDocument sets a TreeBuilder as the XmlParser
 * delegate. The builder adds each start tag as a child of the innermost open element and appends
 * character data to that element's text. The root is returned only when the whole parse succeeds
 * and some element was started. The lookups scan in document order and return the first entry
 * whose qualified name matches.
 */
#include "platform/text/XmlDocument.h"

#include "platform/text/XmlParser.h"

namespace platform {

std::optional<std::string> XmlElement::attribute(std::string_view qualifiedName) const {
    for (const auto& [name, value] : attributes)
        if (name == qualifiedName) return value;
    return std::nullopt;
}

const XmlElement* XmlElement::child(std::string_view qualifiedName) const {
    for (const auto& c : children)
        if (c.name == qualifiedName) return &c;
    return nullptr;
}

std::optional<std::string> XmlElement::childText(std::string_view qualifiedName) const {
    const XmlElement* c = child(qualifiedName);
    if (!c) return std::nullopt;
    // A child with no text gives an empty string, not a missing value.
    return c->text;
}

namespace {

// Builds the tree as the events arrive. The open elements are kept as pointers:
// an element's children only grow while it is the innermost open one, so the
// pointers to the elements around it stay valid.
class TreeBuilder : public XmlParserDelegate {
public:
    void didStartElement(XmlParser&, const XmlName& element, const XmlAttributes& attributes) override {
        XmlElement* e = nullptr;
        if (open_.empty()) {
            e = &root_;
        } else {
            open_.back()->children.emplace_back();
            e = &open_.back()->children.back();
        }
        e->name = element.qualifiedName();
        for (auto a : attributes) e->attributes.emplace_back(a.name.qualifiedName(), std::string(a.value));
        open_.push_back(e);
    }
    void foundCharacters(XmlParser&, std::string_view text) override {
        // Text after a child is joined onto the same string, so "a<b/>c" gives the text "ac".
        if (!open_.empty()) open_.back()->text.append(text);
    }
    void didEndElement(XmlParser&, const XmlName&) override {
        if (!open_.empty()) open_.pop_back();
    }

    XmlElement take() { return std::move(root_); }

private:
    XmlElement root_;
    std::vector<XmlElement*> open_;
};

}  // namespace

std::optional<XmlElement> parseXmlDocument(std::string data) {
    if (data.empty()) return std::nullopt;
    XmlParser parser(std::move(data));
    TreeBuilder builder;
    parser.setDelegate(&builder);
    // On any parse failure the partly built tree is dropped.
    if (!parser.parse()) return std::nullopt;
    XmlElement root = builder.take();
    // An empty name means no start event ever reached the builder.
    if (root.name.empty()) return std::nullopt;
    return root;
}

}  // namespace platform
