#pragma once
// The event-driven XML parser, on libxml2's SAX2 interface: the start of the
// document, element starts (with their attributes), text in pieces, element
// ends, an error that stops the parse, and the end of the document. Network
// access and external entities are off; internal entities are expanded within a
// budget (see below).
//
// How a delegate sees a document:
// - Names arrive as string views of libxml2's own NUL-ended strings (`XmlName`):
//   nothing is copied, and the views are valid only during the callback.
// - Attributes arrive as a view over libxml2's attribute array (`XmlAttributes`),
//   valid only during the callback; an element without attributes gets an empty
//   view and costs nothing.
// - Text may arrive in several pieces for one element (around entity
//   references, and at libxml2's buffer boundaries); entities arrive decoded and
//   no piece cuts a character in two. A delegate that wants an element's whole
//   text joins the pieces itself.
// - After an error (or an abort) no further events arrive, and the end of the
//   document is reported only for a parse that reached it without error.
//
// Entity budget: the document's text (character data, CDATA and attribute
// values, as handed to the delegate or as they would be) may grow to
// `kExpansionMultiple` times the input, and to `kExpansionCeiling` bytes at
// most. A document whose entities expand beyond that stops with a parse error
// (code `XmlError::kExpansionBudget`); what the delegate was given before
// stays given. A document whose own text (no entity in it) passes the ceiling
// stops the same way with an error that says so: its size against the limit
// (code `XmlError::kTextLimit`).
//
// Depth: elements nest at most `kMaxDepth` levels (libxml2's own limit, kept:
// its option for huge documents is never set); a document nested deeper stops
// with a parse error (code `XmlError::kTooDeep`) that says so, before the
// element past the limit reaches the delegate.
//
// Reported elements: a delegate that reads a few elements of a large document
// may name them (`setReportedElements`); the delegate then hears only of those
// elements and of everything inside them. The rest of the document is parsed,
// checked and counted against the budget as ever, without a call to the
// delegate.
//
// Input: the document, held in memory or in a file (`XmlFile`), is parsed in
// one pass, libxml2 taking it in small blocks as it goes; a file is never held
// whole, but for the encoding below.
//
// Encodings: a document whose XML declaration names an encoding by a label of
// the table browsers read labels by (EncodingLabels.h) is read in that
// encoding, decoded whole before the parse: "iso-8859-1" and "us-ascii" as
// windows-1252, "gb2312" as GBK, "euc-kr" as windows-949 and so on. A
// byte-order mark, or a first character in UTF-16 or UTF-32, decides before
// any label; a label outside the table is left to libxml2, as is "UTF-8".

#include <cstddef>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class XmlParser;

struct XmlError {
    // The parse was stopped by abortParsing().
    static constexpr int kAborted = 512;
    // Entities expanded beyond the budget (libxml2's own code for entity loops
    // and amplification).
    static constexpr int kExpansionBudget = 89;
    // The file is missing, not a regular file, or cannot be read (libxml2's
    // code for a document that cannot be loaded).
    static constexpr int kUnreadable = 1549;
    // The document's own text passes the parser's ceiling of text.
    static constexpr int kTextLimit = 513;
    // Elements nest deeper than the parser takes (XmlParser::kMaxDepth).
    static constexpr int kTooDeep = 514;

    int code = 0;
    int line = 0;
    int column = 0;
    std::string message;
};

// An element's (or attribute's) name: its local part, its prefix and its
// namespace URI, each empty when absent.
struct XmlName {
    std::string_view localName;
    std::string_view prefix;
    std::string_view namespaceUri;
    // "prefix:localName", or the local name alone.
    std::string qualifiedName() const;
};

struct XmlAttribute {
    XmlName name;
    std::string_view value;  // decoded
};

// The attributes of one element start, in document order. Namespace
// declarations are not attributes.
class XmlAttributes {
public:
    XmlAttributes() = default;
    // libxml2's array: five pointers per attribute (local name, prefix, URI,
    // value start, value end).
    XmlAttributes(const unsigned char** raw, int count) : raw_(raw), count_(count > 0 ? count : 0) {}

    std::size_t size() const { return static_cast<std::size_t>(count_); }
    bool empty() const { return count_ == 0; }
    XmlAttribute operator[](std::size_t i) const;
    // The value of the attribute with this qualified name ("id", "x:kind").
    std::optional<std::string_view> value(std::string_view qualifiedName) const;

    class iterator {
    public:
        iterator(const XmlAttributes* owner, std::size_t i) : owner_(owner), i_(i) {}
        XmlAttribute operator*() const { return (*owner_)[i_]; }
        iterator& operator++() {
            ++i_;
            return *this;
        }
        bool operator==(const iterator& o) const { return i_ == o.i_; }

    private:
        const XmlAttributes* owner_;
        std::size_t i_;
    };
    iterator begin() const { return {this, 0}; }
    iterator end() const { return {this, size()}; }

private:
    const unsigned char** raw_ = nullptr;
    int count_ = 0;
};

class XmlParserDelegate {
public:
    virtual ~XmlParserDelegate() = default;
    virtual void parserDidStartDocument(XmlParser& parser) {}
    virtual void didStartElement(XmlParser& parser, const XmlName& element, const XmlAttributes& attributes) {}
    virtual void foundCharacters(XmlParser& parser, std::string_view text) {}
    // Only when the parser is asked to report CDATA apart; otherwise CDATA is text.
    virtual void foundCData(XmlParser& parser, std::string_view data) {}
    virtual void didEndElement(XmlParser& parser, const XmlName& element) {}
    virtual void parseErrorOccurred(XmlParser& parser, const XmlError& error) {}
    virtual void parserDidEndDocument(XmlParser& parser) {}
};

// The encoding label of a document's XML declaration, with its offset in the
// document; none when the document does not begin with a declaration that
// names one.
struct XmlEncodingDeclaration {
    std::size_t offset = 0;
    std::string_view label;
};
std::optional<XmlEncodingDeclaration> xmlDeclaredEncoding(std::string_view document);

// A document to be read from a file as the parse goes.
struct XmlFile {
    std::filesystem::path path;
};

class XmlParser {
public:
    // Expansion budget of entities (see the top of this file).
    static constexpr std::size_t kExpansionMultiple = 10;
    static constexpr std::size_t kExpansionFloor = 1u << 20;     // small documents get at least this much
    static constexpr std::size_t kExpansionCeiling = 64u << 20;  // and no document more
    // The deepest nesting of elements a document may have.
    static constexpr int kMaxDepth = 256;

    explicit XmlParser(std::string data);
    // A missing or unreadable file is a parse error.
    explicit XmlParser(XmlFile file);
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    void setDelegate(XmlParserDelegate* delegate) { delegate_ = delegate; }
    // Report CDATA sections through foundCData instead of foundCharacters.
    void setReportsCDataSeparately(bool b) { cdataSeparately_ = b; }
    // Know the named character references of HTML ("&eacute;", "&nbsp;") that
    // the document neither declares nor could (documents written for browsers,
    // and those whose DTD names them: no DTD is ever read). Entities the
    // document declares itself win. Off by default.
    void setKnowsHtmlEntities(bool b) { htmlEntities_ = b; }
    // Report only the elements with these local names, with all their content
    // (the starts and ends of the elements inside them, and their text and
    // CDATA); text and elements outside them are not reported. The start and end
    // of the document and errors always are. An empty list reports everything
    // (the default).
    void setReportedElements(const std::vector<std::string_view>& localNames);
    // Parses the whole document; false when it stopped on an error or was aborted.
    bool parse();
    // Stops the parse from inside a callback; parse() then answers false.
    void abortParsing();
    const XmlError& parserError() const { return error_; }
    int lineNumber() const;

private:
    struct Impl;
    std::string data_;
    std::optional<std::filesystem::path> file_;
    XmlParserDelegate* delegate_ = nullptr;
    bool cdataSeparately_ = false;
    bool htmlEntities_ = false;
    std::vector<std::string> reportedElements_;
    XmlError error_;
    std::unique_ptr<Impl> impl_;
    friend struct Impl;
};

}  // namespace platform
