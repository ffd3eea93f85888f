#pragma once
// The event-driven XML parser, on libxml2's SAX interface: element start (with
// attributes), text in pieces, element end, an error that stops the parse, and
// the end of the document. Network access and external entities are off.

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class XmlParser;

struct XmlError {
    int code = 0;
    int line = 0;
    int column = 0;
    std::string message;
};

class XmlParserDelegate {
public:
    virtual ~XmlParserDelegate() = default;
    virtual void parserDidStartDocument(XmlParser& parser) {}
    virtual void didStartElement(XmlParser& parser, const std::string& elementName, const std::string& namespaceUri,
                                 const std::string& qualifiedName,
                                 const std::map<std::string, std::string>& attributes) {}
    // Text may arrive in several pieces for one element; entities arrive decoded.
    virtual void foundCharacters(XmlParser& parser, std::string_view text) {}
    virtual void foundCData(XmlParser& parser, std::string_view data) {}
    virtual void didEndElement(XmlParser& parser, const std::string& elementName, const std::string& namespaceUri,
                               const std::string& qualifiedName) {}
    // After an error no further events arrive, and the end of the document is not reported.
    virtual void parseErrorOccurred(XmlParser& parser, const XmlError& error) {}
    virtual void parserDidEndDocument(XmlParser& parser) {}
};

class XmlParser {
public:
    explicit XmlParser(std::string data);
    ~XmlParser();
    XmlParser(const XmlParser&) = delete;
    XmlParser& operator=(const XmlParser&) = delete;

    void setDelegate(XmlParserDelegate* delegate) { delegate_ = delegate; }
    // Report CDATA sections through foundCData instead of foundCharacters.
    void setReportsCDataSeparately(bool b) { cdataSeparately_ = b; }
    // Parses the whole document; false when it stopped on an error or was aborted.
    bool parse();
    // Stops the parse from inside a callback; parse() then answers false.
    void abortParsing();
    const XmlError& parserError() const { return error_; }
    int lineNumber() const;

private:
    struct Impl;
    std::string data_;
    XmlParserDelegate* delegate_ = nullptr;
    bool cdataSeparately_ = false;
    XmlError error_;
    std::unique_ptr<Impl> impl_;
    friend struct Impl;
};

}  // namespace platform
