// A document whose own text passes the XML parser's ceiling of text is
// refused for its size, named with the limit: it declares no entity, so an
// error that blamed entities sent its author looking for what is not there.

#include <string>

#include <gtest/gtest.h>

#include "platform/text/XmlParser.h"

namespace tovimar::test {
namespace {

// A configuration-like document of `bytes` or a little more: many values of
// 1 KB, as no single text node may be larger than libxml2 takes.
std::string largeDocument(std::size_t bytes) {
    const std::string value = "<fenceMessage>" + std::string(1024, 'm') + "</fenceMessage>\n";
    std::string xml = "<?xml version=\"1.0\"?>\n<app>\n";
    xml.reserve(bytes + value.size() * 2);
    while (xml.size() < bytes) xml += value;
    return xml + "</app>\n";
}

struct Errors : platform::XmlParserDelegate {
    int count = 0;
    void parseErrorOccurred(platform::XmlParser&, const platform::XmlError&) override { ++count; }
};

TEST(LargeDocument, TextPastTheCeilingIsRefusedForItsSize) {
    const std::string xml = largeDocument(platform::XmlParser::kExpansionCeiling + (4u << 20));
    platform::XmlParser parser(xml);
    Errors errors;
    parser.setDelegate(&errors);
    EXPECT_FALSE(parser.parse());
    EXPECT_EQ(errors.count, 1);
    EXPECT_EQ(parser.parserError().code, platform::XmlError::kTextLimit);
    EXPECT_EQ(parser.parserError().message, "the document is too large: " + std::to_string(xml.size()) +
                                                " bytes, and the parser takes at most 67108864 bytes of text");
}

// Under the ceiling the same document is read whole.
TEST(LargeDocument, TextUnderTheCeilingIsRead) {
    platform::XmlParser parser(largeDocument(8u << 20));
    EXPECT_TRUE(parser.parse()) << parser.parserError().message;
}

}  // namespace
}  // namespace tovimar::test
