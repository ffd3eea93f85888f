/*
 * Copies the text up to each "]]>", then closes and reopens the section between "]]" and ">".
 */
#include "common/XmlText.h"

namespace tovimar {

std::string cdataSection(std::string_view text) {
    std::string out = "<![CDATA[";
    std::size_t pos = 0;
    for (;;) {
        auto hit = text.find("]]>", pos);
        if (hit == std::string_view::npos) break;
        // "]]" ends this section; ">" starts the next one.
        out.append(text.substr(pos, hit + 2 - pos));
        out += "]]><![CDATA[";
        // Worked example: "a]]>b" becomes "<![CDATA[a]]]]><![CDATA[>b]]>".
        pos = hit + 2;
    }
    out.append(text.substr(pos));
    out += "]]>";
    return out;
}

}  // namespace tovimar
