#include "platform/text/XmlDictionary.h"

#include <vector>

#include "platform/text/XmlParser.h"
#include "platform/text/TextPieces.h"

namespace platform {

namespace {

// One open element: its map so far, its text pieces and the piece being gathered.
struct OpenElement {
    std::string name;
    OrderedJson map = OrderedJson::object();
    std::vector<std::string> pieces;
    std::string piece;

    void endPiece() {
        std::string t = trimmed(piece);
        piece.clear();
        if (!t.empty()) pieces.push_back(std::move(t));
    }
    // The element's value; none when it has neither text, attributes nor children.
    std::optional<OrderedJson> value() {
        endPiece();
        if (map.empty()) {
            if (pieces.empty()) return std::nullopt;
            if (pieces.size() == 1) return OrderedJson(pieces.front());
        }
        if (pieces.size() == 1)
            map["__text"] = pieces.front();
        else if (!pieces.empty())
            map["__text"] = pieces;
        return std::move(map);
    }
};

void addChild(OrderedJson& map, const std::string& name, OrderedJson value) {
    auto it = map.find(name);
    if (it == map.end()) {
        map[name] = std::move(value);
        return;
    }
    // A child's own value is never a list, so a list here holds repeats.
    if (!it->is_array()) *it = OrderedJson::array({std::move(*it)});
    it->push_back(std::move(value));
}

class DictionaryBuilder : public XmlParserDelegate {
public:
    void didStartElement(XmlParser&, const XmlName& element, const XmlAttributes& attributes) override {
        if (!open_.empty()) open_.back().endPiece();
        open_.emplace_back();
        open_.back().name = element.qualifiedName();
        for (auto a : attributes) open_.back().map["_" + a.name.qualifiedName()] = std::string(a.value);
        started_ = true;
    }
    void foundCharacters(XmlParser&, std::string_view text) override {
        if (!open_.empty()) open_.back().piece.append(text);
    }
    void didEndElement(XmlParser&, const XmlName&) override { closeInnermost(); }

    // The root's map; open elements (after an error) are closed first.
    std::optional<OrderedJson> take() {
        if (!started_) return std::nullopt;
        while (!open_.empty()) closeInnermost();
        return std::move(root_);
    }

private:
    void closeInnermost() {
        if (open_.empty()) return;
        OpenElement e = std::move(open_.back());
        open_.pop_back();
        auto v = e.value();
        if (open_.empty()) {
            // The root is always a map.
            if (!v)
                root_ = OrderedJson::object();
            else if (v->is_object())
                root_ = std::move(*v);
            else
                root_ = OrderedJson{{"__text", std::move(*v)}};
            return;
        }
        if (v) addChild(open_.back().map, e.name, std::move(*v));
    }

    std::vector<OpenElement> open_;
    OrderedJson root_ = OrderedJson::object();
    bool started_ = false;
};

std::optional<OrderedJson> dictionaryOf(XmlParser& parser) {
    DictionaryBuilder builder;
    parser.setDelegate(&builder);
    parser.parse();
    return builder.take();
}

}  // namespace

std::optional<OrderedJson> xmlDictionaryFromData(std::string data) {
    if (data.empty()) return std::nullopt;
    XmlParser parser(std::move(data));
    return dictionaryOf(parser);
}

std::optional<OrderedJson> xmlDictionaryFromFile(const std::filesystem::path& path) {
    XmlParser parser(XmlFile{path});
    return dictionaryOf(parser);
}

std::string jsonText(const OrderedJson& value) {
    const std::string text = value.dump(-1, ' ', false, OrderedJson::error_handler_t::replace);
    // A slash occurs only inside strings: each is written escaped.
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '/') out += '\\';
        out += c;
    }
    return out;
}

}  // namespace platform
