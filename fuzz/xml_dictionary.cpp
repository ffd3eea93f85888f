// Feeds any bytes to the XML-to-dictionary converter and writes what it gives
// as JSON text: the root is always a map, the text never holds a bare slash,
// and the page search over it never fails.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "menu/PageSearch.h"
#include "platform/text/XmlDictionary.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto map = platform::xmlDictionaryFromData(bytes);
    if (map) {
        check(map->is_object());
        const std::string text = platform::jsonText(*map);
        for (std::size_t i = text.find('/'); i != std::string::npos; i = text.find('/', i + 1))
            check(i > 0 && text[i - 1] == '\\');
    }
    // The bytes as a value of their own, and a search over the map with a
    // short names list and repeated type keys.
    platform::jsonText(platform::OrderedJson(bytes));
    const std::vector<std::string> names{"a"};
    const std::vector<std::string> keys{"x", "x", "y", "x"};
    auto rows = tovimar::resultRows(tovimar::searchPages(names, keys, map, bytes.substr(0, 8)));
    check(rows.searchPageName.size() == rows.searchPageIndexArr.size());
    return 0;
}
