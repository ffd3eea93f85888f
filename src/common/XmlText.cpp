#include "common/XmlText.h"

namespace tovimar {

std::string escapeXmlText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&apos;"; break;
            default: out.push_back(c);
        }
    }
    return out;
}

std::string cdataSection(std::string_view text) {
    std::string out = "<![CDATA[";
    std::size_t pos = 0;
    for (;;) {
        auto hit = text.find("]]>", pos);
        if (hit == std::string_view::npos) break;
        // "]]" ends this section; ">" starts the next one.
        out.append(text.substr(pos, hit + 2 - pos));
        out += "]]><![CDATA[";
        pos = hit + 2;
    }
    out.append(text.substr(pos));
    out += "]]>";
    return out;
}

}  // namespace tovimar
