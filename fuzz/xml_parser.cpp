// Feeds any bytes to platform::XmlParser and checks the promises it makes to its
// delegate: nothing after an error or an abort, the end of the document only for
// a parse that succeeded, one error at most, every element end after its start
// (also when only some elements are reported), and never an outside resource
// loaded.

#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>

#include <libxml/parserInternals.h>

#include "platform/text/XmlParser.h"

namespace {

xmlParserInputPtr refuseExternalLoad(const char*, const char*, xmlParserCtxtPtr) {
    std::abort();  // the parser must never reach for a file or the network
}

class CheckingDelegate : public platform::XmlParserDelegate {
public:
    explicit CheckingDelegate(int abortAfter) : abortAfter_(abortAfter) {}

    void parserDidStartDocument(platform::XmlParser& p) override { event(p); }
    void didStartElement(platform::XmlParser& p, const platform::XmlName& name,
                         const platform::XmlAttributes& attributes) override {
        if (name.localName.empty() || name.localName.data()[name.localName.size()] != '\0') std::abort();
        for (auto a : attributes)
            if (a.name.localName.empty()) std::abort();
        ++depth_;
        event(p);
    }
    void foundCharacters(platform::XmlParser& p, std::string_view text) override {
        text_ += text;
        event(p);
    }
    void foundCData(platform::XmlParser& p, std::string_view data) override {
        text_ += data;
        event(p);
    }
    void didEndElement(platform::XmlParser& p, const platform::XmlName& name) override {
        if (name.localName.empty() || depth_ == 0) std::abort();  // every end has its start
        --depth_;
        event(p);
    }
    void parseErrorOccurred(platform::XmlParser&, const platform::XmlError&) override {
        if (stopped_) std::abort();
        ++errors;
        stopped_ = true;
    }
    void parserDidEndDocument(platform::XmlParser&) override {
        if (stopped_ || ended || depth_ != 0) std::abort();
        ended = true;
    }

    int errors = 0;
    bool ended = false;
    bool aborted = false;

private:
    void event(platform::XmlParser& p) {
        if (stopped_ || ended) std::abort();
        if (abortAfter_ > 0 && --abortAfter_ == 0) {
            p.abortParsing();
            aborted = true;
            stopped_ = true;
        }
    }
    int abortAfter_;
    bool stopped_ = false;
    int depth_ = 0;
    std::string text_;
};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    xmlSetExternalEntityLoader(refuseExternalLoad);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The first byte picks the options: an abort after some events, CDATA
    // apart, only a few elements reported.
    int abortAfter = 0;
    bool cdataApart = false;
    bool someElements = false;
    if (size > 0) {
        abortAfter = data[0] & 0x1F;
        cdataApart = (data[0] & 0x80) != 0;
        someElements = (data[0] & 0x40) != 0;
        ++data;
        --size;
    }
    CheckingDelegate delegate(abortAfter);
    platform::XmlParser parser(std::string(reinterpret_cast<const char*>(data), size));
    parser.setDelegate(&delegate);
    parser.setReportsCDataSeparately(cdataApart);
    if (someElements) parser.setReportedElements({"a", "b", "item", "lang"});
    bool ok = parser.parse();
    if (ok != delegate.ended) std::abort();
    if (ok && (delegate.errors != 0 || delegate.aborted)) std::abort();
    if (!ok && delegate.errors + (delegate.aborted ? 1 : 0) != 1) std::abort();
    if (!ok && parser.parserError().code == 0) std::abort();
    return 0;
}
