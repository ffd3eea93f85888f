// Feeds any bytes to the text-encoding helpers: the first byte picks a label of
// the table of labels, the rest is text said to be in it. Every reading gives
// valid UTF-8 (the table's decoders, the legacy-text reading with the label as
// its hint, the media tags' reading), the bytes as a label name an encoding or
// none without harm, and an XML document declaring the label parses or fails
// with one error, its text UTF-8.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/media/TagText.h"
#include "platform/net/Url.h"
#include "platform/text/EncodingLabels.h"
#include "platform/text/TextEncoding.h"
#include "platform/text/XmlParser.h"

namespace {

void check(bool condition) {
    if (!condition) std::abort();
}

class TextDelegate : public platform::XmlParserDelegate {
public:
    void foundCharacters(platform::XmlParser&, std::string_view text) override {
        check(platform::isValidUtf8(text));
    }
    void parseErrorOccurred(platform::XmlParser&, const platform::XmlError&) override { ++errors; }
    int errors = 0;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const auto& labels = platform::encodingLabels();
    const std::string label(labels[data[0] % labels.size()].label);
    const std::string bytes(reinterpret_cast<const char*>(data + 1), size - 1);

    auto decoded = platform::decodeLabelled(bytes, label);
    check(decoded.has_value() && platform::isValidUtf8(*decoded));
    check(platform::isValidUtf8(platform::legacyTextToUtf8(bytes, label)));
    check(platform::isValidUtf8(platform::tagTextToUtf8(bytes)));
    if (auto named = platform::encodingForLabel(bytes)) check(platform::decodeInEncoding("", *named).has_value());

    TextDelegate delegate;
    platform::XmlParser parser("<?xml version=\"1.0\" encoding=\"" + label + "\"?><r>" + bytes + "</r>");
    parser.setDelegate(&delegate);
    check(parser.parse() == (delegate.errors == 0));
    return 0;
}
