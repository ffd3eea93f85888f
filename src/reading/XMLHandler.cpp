#include "reading/XMLHandler.h"

#include <algorithm>
#include <filesystem>

#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/Sandbox.h"
#include "platform/text/XmlParser.h"

namespace tovimar {

namespace {
constexpr std::size_t kMaxNesting = 8;
}

namespace epub {

PackageReport packageElementStarted(PackageParseState& s, std::string_view name, const AttributeLookup& attribute) {
    if (name == "rootfile") {
        s._rootPath = attribute("full-path").value_or("");
        return PackageReport::FoundRootPath;
    }
    if (name == "package") {
        s._epubContent = std::make_shared<EpubContent>();
    } else if (name == "manifest") {
        s._itemdictionary.emplace();
    } else if (name == "item") {
        auto id = attribute("id");
        auto href = attribute("href");
        if (s._itemdictionary && id && href) (*s._itemdictionary)[*id] = *href;
    } else if (name == "spine") {
        s._spinearray.emplace();
    } else if (name == "itemref") {
        if (auto idref = attribute("idref"); s._spinearray && idref) s._spinearray->push_back(*idref);
    }
    return PackageReport::None;
}

PackageReport packageElementEnded(PackageParseState& s, std::string_view name) {
    if (!s._epubContent) return PackageReport::None;
    if (name == "manifest" && s._itemdictionary) {
        s._epubContent->_manifest = s._itemdictionary;
    } else if (name == "spine" && s._spinearray) {
        s._epubContent->_spine = s._spinearray;
    } else if (name == "package") {
        return PackageReport::FinishedParsing;
    }
    return PackageReport::None;
}

}  // namespace epub

// Forwards the XML parser's events of one parse to the package rules and the
// rules' reports to the handler's delegate.
class XMLHandler::Events : public platform::XmlParserDelegate {
public:
    explicit Events(XMLHandler& handler) : handler_(handler) {}

    void didStartElement(platform::XmlParser&, const std::string&, const std::string&, const std::string& qualifiedName,
                         const std::map<std::string, std::string>& attributes) override {
        auto lookup = [&](std::string_view name) -> std::optional<std::string> {
            auto it = attributes.find(std::string(name));
            if (it == attributes.end()) return std::nullopt;
            return it->second;
        };
        report(epub::packageElementStarted(handler_.state_, qualifiedName, lookup));
    }
    void didEndElement(platform::XmlParser&, const std::string&, const std::string&,
                       const std::string& qualifiedName) override {
        report(epub::packageElementEnded(handler_.state_, qualifiedName));
    }
    void parseErrorOccurred(platform::XmlParser&, const platform::XmlError& error) override {
        platform::debugLog("XMLHandler: parse error %d at line %d: %s", error.code, error.line, error.message.c_str());
    }

private:
    void report(epub::PackageReport what) {
        XMLHandlerDelegate* delegate = handler_.delegate;
        if (!delegate) return;
        if (what == epub::PackageReport::FoundRootPath) {
            std::string path = handler_.state_._rootPath;  // a nested parse may change the field
            delegate->foundRootPath(path);
        } else if (what == epub::PackageReport::FinishedParsing) {
            delegate->finishedParsing(std::make_shared<const EpubContent>(*handler_.state_._epubContent));
        }
    }
    XMLHandler& handler_;
};

void XMLHandler::parseXMLFileAt(const std::string& path) {
    // A file that names itself (or a file naming it back) as its package would
    // start nested parses without end, each holding a thread: a file already
    // being parsed is not parsed again, and nesting stops at a depth no book needs.
    std::error_code ec;
    std::string file = std::filesystem::weakly_canonical(path, ec).string();
    if (parsing_.size() >= kMaxNesting || std::find(parsing_.begin(), parsing_.end(), file) != parsing_.end()) {
        platform::debugLog("XMLHandler: nested parse of %s refused", file.c_str());
        return;
    }
    parsing_.push_back(file);
    // A queue of its own per call: a nested call from a callback gets a second
    // queue and never waits for the one it runs on. The queue's end runs what
    // was queued and joins its worker, so the call returns only when the parse,
    // callbacks included, is over.
    {
        platform::SerialQueue queue("reentrantAvoidanceQueue");
        queue.async([this, path] {
            std::error_code ec;
            if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
            if (auto data = platform::readFile(path)) parseXMLData(std::move(*data));
        });
    }
    parsing_.pop_back();
}

void XMLHandler::parseXMLData(std::string xml) {
    platform::XmlParser parser(std::move(xml));
    Events events(*this);
    parser.setDelegate(&events);
    parser.parse();
}

}  // namespace tovimar
