#pragma once
// The package parser of EPUB books. It reads the container file
// (META-INF/container.xml, which names the package file) and the package file
// (manifest and spine), and reports to its delegate. Each parse runs on a
// serial queue that no enclosing parse runs on, while the caller waits, so the
// callbacks never run on the caller's thread, and a callback may start a nested
// parse (on this handler or another): both users parse the package file from
// inside `foundRootPath`.
//
// The rules live in plain functions over element names and attribute values
// (namespace epub below); the XML parser's delegate only forwards to them.

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/XmlParser.h"
#include "reading/EpubContent.h"

namespace tovimar {

class XMLHandlerDelegate {
public:
    virtual ~XMLHandlerDelegate() = default;
    // The `full-path` of a `rootfile` element (empty when it has none). Runs on
    // the parser's queue: screen work goes to the main thread without waiting.
    virtual void foundRootPath(const std::string& rootPath) {}
    // The package read between a `package` start tag and its end tag: a copy
    // that the delegate may keep. Runs on the parser's queue.
    virtual void finishedParsing(std::shared_ptr<const EpubContent> content) {}
};

namespace epub {

// What the handler reports after an element event.
enum class PackageReport { None, FoundRootPath, FinishedParsing };

// The attribute of the element being started, or no value when it lacks it.
using AttributeLookup = std::function<std::optional<std::string_view>(std::string_view name)>;

// An element's name as the rules compare it: its local name when it is written
// without a prefix, or with a prefix bound to one of the book's own namespaces
// (container, package, NCX), as some tools write them ("opf:item"). Any other
// prefixed element is none of the rules' elements, so it is handed on as an
// empty name.
inline std::string_view ruleName(const platform::XmlName& element) {
    if (element.prefix.empty()) return element.localName;
    constexpr std::string_view kBookNamespaces[] = {"urn:oasis:names:tc:opendocument:xmlns:container",
                                                    "http://www.idpf.org/2007/opf",
                                                    "http://www.daisy.org/z3986/2005/ncx/"};
    for (auto uri : kBookNamespaces)
        if (element.namespaceUri == uri) return element.localName;
    return {};
}

// The lookup of an element start's attributes, by plain name.
inline AttributeLookup attributeLookup(const platform::XmlAttributes& attributes) {
    return [&attributes](std::string_view name) { return attributes.value(name); };
}

// The state one handler keeps across its parses (a nested parse fills the same).
struct PackageParseState {
    std::string _rootPath;                                              // last rootfile's full-path
    std::shared_ptr<EpubContent> _epubContent;                          // since the last `package` start
    std::optional<std::map<std::string, std::string>> _itemdictionary;  // since the last `manifest` start
    std::optional<std::string> _navHref;                                // the nav item's, since then
    std::optional<std::string> _ncxHref;                                // the first NCX item's, since then
    std::optional<std::vector<std::string>> _spinearray;                // since the last `spine` start
    std::optional<std::string> _spineToc;                               // that spine's `toc` id
};

// Element names are compared exactly as written (no namespace processing), so a
// prefixed name matches nothing. Items without id and itemrefs without idref are
// dropped, as are those read before any manifest or spine start tag. The first
// item whose `properties` hold the word "nav" names the navigation document;
// the item the spine's `toc` names, else the first item of the NCX media type,
// names the NCX.
PackageReport packageElementStarted(PackageParseState& state, std::string_view name, const AttributeLookup& attribute);
PackageReport packageElementEnded(PackageParseState& state, std::string_view name);

}  // namespace epub

class XMLHandler {
public:
    XMLHandler() = default;
    XMLHandler(const XMLHandler&) = delete;
    XMLHandler& operator=(const XMLHandler&) = delete;

    // Not owned: the delegate owns the handler. Set before the first parse.
    XMLHandlerDelegate* delegate = nullptr;

    // Parses the whole file on the serial queue of its nesting depth and returns
    // when the parse has ended. A path that names no readable file gives no callbacks; a parse error
    // goes to the debug log and stops the callbacks.
    void parseXMLFileAt(const std::string& path);

    // The parse itself, of XML text, on the calling thread: what each
    // `parseXMLFileAt` runs on its queue once it has read the file.
    void parseXMLData(std::string xml);

    const epub::PackageParseState& state() const { return state_; }

private:
    class Events;
    epub::PackageParseState state_;
    std::vector<std::string> parsing_;  // files whose parse has not ended, outermost first
};

}  // namespace tovimar
