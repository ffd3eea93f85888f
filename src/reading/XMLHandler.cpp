#include "reading/XMLHandler.h"

#include <algorithm>
#include <filesystem>
#include <future>
#include <mutex>

#include "platform/core/Log.h"
#include "platform/core/Queues.h"
#include "platform/core/Sandbox.h"
#include "platform/text/TextPieces.h"
#include "platform/text/XmlParser.h"

namespace tovimar {

namespace {

constexpr std::size_t kMaxNesting = 8;

// One serial queue per nesting depth, kept for the process: a parse runs on
// the queue of the depth it is called at (0 outside every parse), and a parse
// started from a callback on the queue of depth d runs on that of d + 1, so a
// parse only ever waits for a deeper queue. Their threads are made once
// instead of at every book opened.
thread_local std::size_t tl_depth = 0;  // on a queue's worker: its depth + 1

platform::SerialQueue& queueForDepth(std::size_t depth) {
    static std::mutex mutex;
    static std::vector<std::unique_ptr<platform::SerialQueue>> queues;
    std::lock_guard<std::mutex> lock(mutex);
    while (queues.size() <= depth) queues.push_back(std::make_unique<platform::SerialQueue>("reentrantAvoidanceQueue"));
    return *queues[depth];
}

}  // namespace

namespace epub {

namespace {

constexpr std::string_view kNcxMediaType = "application/x-dtbncx+xml";

// The NCX the package names so far: the item the spine's `toc` names, else the
// first item of the NCX media type.
std::optional<std::string> namedNcx(const PackageParseState& s) {
    if (s._spineToc && s._itemdictionary)
        if (auto it = s._itemdictionary->find(*s._spineToc); it != s._itemdictionary->end()) return it->second;
    return s._ncxHref;
}

}  // namespace

PackageReport packageElementStarted(PackageParseState& s, std::string_view name, const AttributeLookup& attribute) {
    if (name == "rootfile") {
        s._rootPath = std::string(attribute("full-path").value_or(""));
        return PackageReport::FoundRootPath;
    }
    if (name == "package") {
        s._epubContent = std::make_shared<EpubContent>();
    } else if (name == "manifest") {
        s._itemdictionary.emplace();
        s._navHref.reset();
        s._ncxHref.reset();
    } else if (name == "item") {
        auto id = attribute("id");
        auto href = attribute("href");
        if (s._itemdictionary && id && href) {
            (*s._itemdictionary)[std::string(*id)] = std::string(*href);
            if (!s._navHref && platform::holdsWord(attribute("properties").value_or(""), "nav"))
                s._navHref = std::string(*href);
            if (!s._ncxHref && attribute("media-type") == kNcxMediaType) s._ncxHref = std::string(*href);
        }
    } else if (name == "spine") {
        s._spinearray.emplace();
        auto toc = attribute("toc");
        s._spineToc = toc ? std::optional<std::string>(*toc) : std::nullopt;
    } else if (name == "itemref") {
        if (auto idref = attribute("idref"); s._spinearray && idref) s._spinearray->emplace_back(*idref);
    }
    return PackageReport::None;
}

PackageReport packageElementEnded(PackageParseState& s, std::string_view name) {
    if (!s._epubContent) return PackageReport::None;
    if (name == "manifest" && s._itemdictionary) {
        s._epubContent->_manifest = s._itemdictionary;
        s._epubContent->_nav = s._navHref;
        s._epubContent->_ncx = namedNcx(s);
    } else if (name == "spine" && s._spinearray) {
        s._epubContent->_spine = s._spinearray;
        s._epubContent->_ncx = namedNcx(s);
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

    void didStartElement(platform::XmlParser&, const platform::XmlName& element,
                         const platform::XmlAttributes& attributes) override {
        auto lookup = epub::attributeLookup(attributes);
        report(epub::packageElementStarted(handler_.state_, epub::ruleName(element), lookup));
    }
    void didEndElement(platform::XmlParser&, const platform::XmlName& element) override {
        report(epub::packageElementEnded(handler_.state_, epub::ruleName(element)));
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
    // start nested parses without end: a file already being parsed is not parsed
    // again, and nesting stops at a depth no book needs.
    std::error_code ec;
    std::string file = std::filesystem::weakly_canonical(path, ec).string();
    const std::size_t depth = tl_depth;
    if (depth >= kMaxNesting || std::find(parsing_.begin(), parsing_.end(), file) != parsing_.end()) {
        platform::debugLog("XMLHandler: nested parse of %s refused", file.c_str());
        return;
    }
    parsing_.push_back(file);
    // The caller waits until the parse, callbacks included, is over.
    auto ended = std::make_shared<std::promise<void>>();
    auto& queue = queueForDepth(depth);
    queue.async([this, path, depth] {
        tl_depth = depth + 1;
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return;
        if (auto data = platform::readFile(path)) parseXMLData(std::move(*data));
    });
    queue.async([ended] { ended->set_value(); });
    ended->get_future().wait();
    parsing_.pop_back();
}

void XMLHandler::parseXMLData(std::string xml) {
    platform::XmlParser parser(std::move(xml));
    Events events(*this);
    parser.setDelegate(&events);
    parser.parse();
}

}  // namespace tovimar
