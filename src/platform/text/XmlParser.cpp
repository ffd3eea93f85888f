#include "platform/text/XmlParser.h"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/net/Url.h"
#include "platform/text/EncodingLabels.h"
#include "platform/text/HtmlEntities.h"
#include "platform/text/TextEscape.h"

namespace platform {

namespace {

std::string_view view(const xmlChar* s) {
    return s ? std::string_view(reinterpret_cast<const char*>(s)) : std::string_view();
}

std::string joinQualified(std::string_view prefix, std::string_view local) {
    if (prefix.empty()) return std::string(local);
    std::string q;
    q.reserve(prefix.size() + 1 + local.size());
    q.append(prefix).append(1, ':').append(local);
    return q;
}

// Where a parse reads its input from, a few kilobytes at a time as libxml2 asks
// for it: the document in memory, or an open file read ahead in larger blocks
// (fewer system calls than libxml2's small requests). libxml2 keeps only a small
// window of the input in its own buffer.
struct Source {
    static constexpr std::size_t kFileBlock = 64 * 1024;
    int fd = -1;
    std::size_t unread = 0;      // of the file's size when it was opened
    std::string_view available;  // the document, or the file's current block
    std::size_t offset = 0;      // what libxml2 has taken of it
    std::unique_ptr<char[]> block;
    bool declarationRead = false;  // the start was looked at for its encoding
    std::string decoded;           // the whole document in UTF-8, when it was in another encoding
    std::size_t handed = 0;        // bytes handed to libxml2 so far
};

static_assert(XmlError::kUnreadable == XML_IO_LOAD_ERROR);

// The next block of the file into `source.available`; false when it cannot be read.
bool readFileBlock(Source& source) {
    if (!source.block) source.block = std::make_unique<char[]>(Source::kFileBlock);
    ssize_t n;
    do n = ::read(source.fd, source.block.get(), std::min(Source::kFileBlock, source.unread));
    while (n < 0 && errno == EINTR);
    if (n < 0) return false;
    source.available = std::string_view(source.block.get(), static_cast<std::size_t>(n));
    source.offset = 0;
    source.unread = n == 0 ? 0 : source.unread - static_cast<std::size_t>(n);
    return true;
}

// The encoding a document starting with `start` is decoded from before the
// parse, by the label of its XML declaration (see XmlParser.h); none when
// libxml2 reads it as it stands.
std::optional<std::string_view> encodingToDecode(std::string_view start) {
    auto declared = xmlDeclaredEncoding(start);
    if (!declared) return std::nullopt;
    const std::string label = asciiLower(declared->label);
    if (label == "utf-8" || label == "utf8") return std::nullopt;
    return encodingForLabel(label);
}

// The document in UTF-8, its declaration saying so. A declaration read byte by
// byte means bytes that are not UTF-16, whatever the label says (as a label in
// an HTML page is read); the encodings of the table keep ASCII where it stands,
// but for "replacement", whose text is nothing to parse.
std::string decodedDocument(std::string_view document, std::string_view encoding) {
    const auto declared = xmlDeclaredEncoding(document);
    std::string text;
    if (encoding == "UTF-8" || encoding == "UTF-16BE" || encoding == "UTF-16LE")
        text = std::string(document);
    else
        text = decodeInEncoding(document, encoding).value_or(std::string(document));
    if (declared && std::string_view(text).substr(std::min(declared->offset, text.size())).starts_with(declared->label))
        text.replace(declared->offset, declared->label.size(), "UTF-8");
    return text;
}

int readBlock(void* context, char* buffer, int len) {
    auto* source = static_cast<Source*>(context);
    // The file is read up to the size it had when opened: the end needs no
    // read of its own.
    if (source->fd >= 0 && source->offset == source->available.size() && source->unread > 0 && !readFileBlock(*source))
        return -1;
    // A document in an encoding of its own is decoded whole before libxml2
    // takes its first bytes (a file is read to its end for that).
    if (!source->declarationRead) {
        source->declarationRead = true;
        if (auto encoding = encodingToDecode(source->available)) {
            std::string whole(source->available);
            while (source->fd >= 0 && source->unread > 0) {
                if (!readFileBlock(*source)) return -1;
                if (source->available.empty()) break;
                whole.append(source->available);
            }
            source->decoded = decodedDocument(whole, *encoding);
            source->available = source->decoded;
            source->offset = 0;
            source->unread = 0;
        }
    }
    std::size_t n = std::min(static_cast<std::size_t>(len), source->available.size() - source->offset);
    std::memcpy(buffer, source->available.data() + source->offset, n);
    source->offset += n;
    source->handed += n;
    return static_cast<int>(n);
}

int closeNothing(void*) { return 0; }  // the parser owns the descriptor

// The HTML entities as libxml2 entities of the predefined kind (as "&lt;" is)
// for text: their text goes to the delegate as it stands, never parsed as
// markup, so "&AMP;" is an ampersand. libxml2 never writes to entities of that
// kind, so they are built once and shared by every parse.
const xmlEntity* htmlTextEntity(std::size_t index) {
    static const std::vector<xmlEntity> entities = [] {
        std::vector<xmlEntity> out(html_entities::kTableSize);
        for (std::size_t i = 0; i < out.size(); ++i) {
            const auto& named = html_entities::kTable[i];
            xmlEntity& e = out[i];
            std::memset(&e, 0, sizeof(e));
            e.type = XML_ENTITY_DECL;
            // The table's texts are string literals, so they end with a NUL.
            e.name = reinterpret_cast<const xmlChar*>(named.name.data());
            e.content = const_cast<xmlChar*>(reinterpret_cast<const xmlChar*>(named.text.data()));
            e.orig = e.content;
            e.length = static_cast<int>(named.text.size());
            e.etype = XML_INTERNAL_PREDEFINED_ENTITY;
        }
        return out;
    }();
    return &entities[index];
}

// In an attribute value libxml2 takes only the first byte of a predefined
// entity's text, so there an HTML entity is an internal one whose text is
// its characters as numeric references ("&#233;"), which libxml2 decodes.
struct HtmlAttributeEntity {
    std::string content;
    xmlEntity entity{};
};

std::unique_ptr<HtmlAttributeEntity> htmlAttributeEntity(std::size_t index) {
    const auto& named = html_entities::kTable[index];
    auto out = std::make_unique<HtmlAttributeEntity>();
    // The table's texts are valid UTF-8: each step decodes one code point.
    char32_t cp = 0;
    for (std::size_t i = 0, n; i < named.text.size() && (n = utf8SequenceAt(named.text, i, cp)) > 0; i += n)
        out->content += "&#" + std::to_string(static_cast<std::uint32_t>(cp)) + ";";
    xmlEntity& e = out->entity;
    std::memset(&e, 0, sizeof(e));
    e.type = XML_ENTITY_DECL;
    e.name = reinterpret_cast<const xmlChar*>(named.name.data());
    e.content = reinterpret_cast<xmlChar*>(out->content.data());
    e.orig = e.content;
    e.length = static_cast<int>(out->content.size());
    e.etype = XML_INTERNAL_GENERAL_ENTITY;
    return out;
}

}  // namespace

std::string XmlName::qualifiedName() const { return joinQualified(prefix, localName); }

XmlAttribute XmlAttributes::operator[](std::size_t i) const {
    const unsigned char** a = raw_ + i * 5;
    XmlAttribute out;
    out.name = XmlName{view(a[0]), view(a[1]), view(a[2])};
    out.value = std::string_view(reinterpret_cast<const char*>(a[3]), static_cast<std::size_t>(a[4] - a[3]));
    return out;
}

std::optional<std::string_view> XmlAttributes::value(std::string_view qualifiedName) const {
    for (auto attribute : *this) {
        const XmlName& n = attribute.name;
        bool match = n.prefix.empty() ? n.localName == qualifiedName
                                      : qualifiedName.size() == n.prefix.size() + 1 + n.localName.size() &&
                                            qualifiedName.substr(0, n.prefix.size()) == n.prefix &&
                                            qualifiedName[n.prefix.size()] == ':' &&
                                            qualifiedName.substr(n.prefix.size() + 1) == n.localName;
        if (match) return attribute.value;
    }
    return std::nullopt;
}

struct XmlParser::Impl {
    XmlParser* owner = nullptr;
    xmlParserCtxtPtr ctxt = nullptr;
    bool aborted = false;
    bool failed = false;
    int lastLine = 0;
    // Bytes of text handed to the delegate, and how many it may have.
    std::size_t delivered = 0;
    std::size_t budget = 0;
    // The input as libxml2 takes it (what it has taken tells the document's own
    // text from what entities made), and its size.
    const Source* source = nullptr;
    std::size_t inputSize = 0;
    // Elements open now.
    int depth = 0;
    // HTML entities met in attribute values, made as they are met.
    std::unordered_map<std::size_t, std::unique_ptr<HtmlAttributeEntity>> attributeEntities;
    // With reported elements: the depth inside the outermost reported element
    // open (0 outside every one), and the keys of their names' first three
    // bytes, which turn away most other names before any comparison.
    bool filtered = false;
    std::size_t reportedDepth = 0;
    std::bitset<1024> reportedKeys;

    // A key of a NUL-ended name's first three bytes (fewer when it is shorter).
    static std::size_t nameKey(const unsigned char* name) {
        std::size_t key = name[0];
        if (name[0] != 0 && name[1] != 0) key = key * 31 + name[1] * 7 + name[2];
        return key & 1023;
    }

    // Whether an event at this point of the document reaches the delegate.
    bool reporting() const { return !filtered || reportedDepth > 0; }
    // Whether an element starting here is reported: inside a reported element
    // every element is; outside, those named.
    bool reports(const xmlChar* localname) {
        if (!filtered) return true;
        if (reportedDepth > 0) {
            ++reportedDepth;
            return true;
        }
        if (!reportedKeys[nameKey(localname)]) return false;
        const char* name = reinterpret_cast<const char*>(localname);
        for (const auto& reported : owner->reportedElements_)
            if (std::strcmp(reported.c_str(), name) == 0) {
                reportedDepth = 1;
                return true;
            }
        return false;
    }
    // Whether an element ending here is reported (the end of a reported one
    // leaves it).
    bool reportsEnd() {
        if (!filtered) return true;
        if (reportedDepth == 0) return false;
        --reportedDepth;
        return true;
    }

    // Callbacks receive the libxml2 parser context (for the text of an entity,
    // a context of its own that shares `_private`); the Impl hangs off it.
    static Impl* from(void* ctx) { return static_cast<Impl*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }
    bool live() const { return !aborted && !failed && owner->delegate_; }

    // Counts text against the entity budget; false (and the parse stopped) when
    // it goes beyond.
    // Text no longer than what libxml2 has taken of the input is the document's
    // own: past the budget, it is the document's size that is at fault.
    bool spend(std::size_t bytes) {
        delivered += bytes;
        if (delivered <= budget) return true;
        const int line = ctxt && ctxt->input ? ctxt->input->line : 0;
        if (source && delivered <= source->handed)
            fail(XmlError::kTextLimit, line, 0,
                 "the document is too large: " + std::to_string(inputSize) + " bytes, and the parser takes at most " +
                     std::to_string(budget) + " bytes of text");
        else
            fail(XmlError::kExpansionBudget, line, 0, "entities expand beyond the parser's budget");
        return false;
    }

    static void startDocument(void* ctx) {
        xmlSAX2StartDocument(ctx);  // keeps the DTD's internal entity declarations
        auto* self = from(ctx);
        if (self->live()) self->owner->delegate_->parserDidStartDocument(*self->owner);
    }
    static void startElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                             int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                             const xmlChar** attributes) {
        (void)nbNamespaces;
        (void)namespaces;
        (void)nbDefaulted;
        auto* self = from(ctx);
        if (++self->depth > kMaxDepth && self->live()) {
            const int line = self->ctxt && self->ctxt->input ? self->ctxt->input->line : 0;
            self->fail(XmlError::kTooDeep, line, 0,
                       "elements nest deeper than " + std::to_string(kMaxDepth) + " levels, the most the parser takes");
        }
        if (!self->live()) return;
        XmlAttributes attrs;
        if (nbAttributes > 0) {
            std::size_t bytes = 0;
            for (int i = 0; i < nbAttributes; ++i)
                bytes += static_cast<std::size_t>(attributes[i * 5 + 4] - attributes[i * 5 + 3]);
            if (!self->spend(bytes)) return;
            attrs = XmlAttributes(attributes, nbAttributes);
        }
        if (!self->reports(localname)) return;
        self->owner->delegate_->didStartElement(*self->owner, XmlName{view(localname), view(prefix), view(uri)}, attrs);
    }
    static void endElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
        auto* self = from(ctx);
        --self->depth;
        if (!self->live() || !self->reportsEnd()) return;
        self->owner->delegate_->didEndElement(*self->owner, XmlName{view(localname), view(prefix), view(uri)});
    }
    static void characters(void* ctx, const xmlChar* ch, int len) {
        auto* self = from(ctx);
        if (!self->live() || !self->spend(static_cast<std::size_t>(len)) || !self->reporting()) return;
        self->owner->delegate_->foundCharacters(
            *self->owner, std::string_view(reinterpret_cast<const char*>(ch), static_cast<std::size_t>(len)));
    }
    static void cdata(void* ctx, const xmlChar* ch, int len) {
        auto* self = from(ctx);
        if (!self->live() || !self->spend(static_cast<std::size_t>(len)) || !self->reporting()) return;
        std::string_view text(reinterpret_cast<const char*>(ch), static_cast<std::size_t>(len));
        if (self->owner->cdataSeparately_)
            self->owner->delegate_->foundCData(*self->owner, text);
        else
            self->owner->delegate_->foundCharacters(*self->owner, text);
    }
    // Predefined entities and those declared inside the document are expanded,
    // then (when asked) the HTML ones; external entities are never fetched: a
    // reference to one is an error.
    static xmlEntityPtr getEntity(void* ctx, const xmlChar* name) {
        if (xmlEntityPtr e = xmlGetPredefinedEntity(name)) return e;
        xmlEntityPtr e = xmlSAX2GetEntity(ctx, name);
        if (e && e->etype == XML_INTERNAL_GENERAL_ENTITY) return e;
        auto* self = from(ctx);
        if (!self->owner->htmlEntities_) return nullptr;
        auto index = htmlNamedEntityIndex(view(name));
        if (!index) return nullptr;
        if (static_cast<xmlParserCtxtPtr>(ctx)->instate != XML_PARSER_ATTRIBUTE_VALUE)
            return const_cast<xmlEntityPtr>(htmlTextEntity(*index));
        auto& made = self->attributeEntities[*index];
        if (!made) made = htmlAttributeEntity(*index);
        return &made->entity;
    }
    // Only entities whose text stands inside the document are declared; external
    // and parameter entities are dropped, so nothing can make the parser read a
    // file or a network address.
    static void entityDecl(void* ctx, const xmlChar* name, int type, const xmlChar* publicId, const xmlChar* systemId,
                           xmlChar* content) {
        if (type == XML_INTERNAL_GENERAL_ENTITY) xmlSAX2EntityDecl(ctx, name, type, publicId, systemId, content);
    }
    static xmlParserInputPtr resolveEntity(void* ctx, const xmlChar* publicId, const xmlChar* systemId) {
        (void)ctx;
        (void)publicId;
        (void)systemId;
        return nullptr;
    }
    static void structuredError(void* ctx, xmlErrorPtr err) {
        auto* self = ctx ? from(ctx) : nullptr;
        if (!self || self->failed || self->aborted || !err) return;
        if (err->level < XML_ERR_ERROR) return;  // warnings do not stop the parse
        self->fail(err->code, err->line, err->int2, err->message ? err->message : "XML error");
    }
    void fail(int code, int line, int column, std::string message) {
        failed = true;
        while (!message.empty() && (message.back() == '\n' || message.back() == ' ')) message.pop_back();
        owner->error_ = XmlError{code, line, column, message};
        if (ctxt) xmlStopParser(ctxt);
        if (owner->delegate_) owner->delegate_->parseErrorOccurred(*owner, owner->error_);
    }

    static const xmlSAXHandler& handler() {
        static const xmlSAXHandler sax = [] {
            xmlSAXHandler h;
            std::memset(&h, 0, sizeof(h));
            h.initialized = XML_SAX2_MAGIC;
            h.startDocument = &startDocument;
            h.startElementNs = &startElement;
            h.endElementNs = &endElement;
            h.characters = &characters;
            h.cdataBlock = &cdata;
            h.getEntity = &getEntity;
            h.resolveEntity = &resolveEntity;
            h.serror = &structuredError;
            h.internalSubset = xmlSAX2InternalSubset;
            h.entityDecl = &entityDecl;
            return h;
        }();
        return sax;
    }

    // A context that reads `source` as it parses. The handler is copied into
    // the context; callbacks get the context itself.
    static xmlParserCtxtPtr context(Source* source) {
        return xmlCreateIOParserCtxt(const_cast<xmlSAXHandler*>(&handler()), nullptr, &readBlock, &closeNothing, source,
                                     XML_CHAR_ENCODING_NONE);
    }
};

std::optional<XmlEncodingDeclaration> xmlDeclaredEncoding(std::string_view document) {
    // "<?xml" and a blank: a processing instruction such as "<?xml-stylesheet" is none.
    if (document.size() < 6 || document.substr(0, 5) != "<?xml") return std::nullopt;
    const char after = document[5];
    if (after != ' ' && after != '\t' && after != '\r' && after != '\n') return std::nullopt;
    // A declaration is short: one that does not end within its first kilobyte is none.
    const std::size_t end = document.substr(0, 1024).find("?>");
    if (end == std::string_view::npos) return std::nullopt;
    const std::string_view declaration = document.substr(0, end);
    const std::size_t at = declaration.find("encoding");
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t quote = declaration.find_first_of("\"'", at);
    if (quote == std::string_view::npos) return std::nullopt;
    const std::size_t close = declaration.find(declaration[quote], quote + 1);
    if (close == std::string_view::npos) return std::nullopt;
    return XmlEncodingDeclaration{quote + 1, declaration.substr(quote + 1, close - quote - 1)};
}

XmlParser::XmlParser(std::string data) : data_(std::move(data)), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
}

XmlParser::XmlParser(XmlFile file) : file_(std::move(file.path)), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
}

XmlParser::~XmlParser() = default;

void XmlParser::setReportedElements(const std::vector<std::string_view>& localNames) {
    reportedElements_.assign(localNames.begin(), localNames.end());
    impl_->filtered = !reportedElements_.empty();
    impl_->reportedKeys.reset();
    for (const auto& name : reportedElements_)
        impl_->reportedKeys.set(Impl::nameKey(reinterpret_cast<const unsigned char*>(name.c_str())));
}

bool XmlParser::parse() {
    impl_->aborted = false;
    impl_->failed = false;
    impl_->delivered = 0;
    impl_->reportedDepth = 0;
    impl_->depth = 0;
    error_ = {};

    Source source;
    source.available = data_;
    std::size_t inputSize = data_.size();
    int& fd = source.fd;
    if (file_) {
        fd = ::open(file_->c_str(), O_RDONLY | O_CLOEXEC);
        struct stat st {};
        if (fd < 0 || ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            if (fd >= 0) ::close(fd);
            impl_->fail(XmlError::kUnreadable, 0, 0, "the document cannot be read");
            return false;
        }
        inputSize = static_cast<std::size_t>(st.st_size);
        source.unread = inputSize;
    }
    // libxml2 counts in int: a document past that is refused rather than cut.
    if (inputSize == 0 || inputSize > static_cast<std::size_t>(INT_MAX)) {
        if (fd >= 0) ::close(fd);
        impl_->fail(inputSize == 0 ? XML_ERR_DOCUMENT_EMPTY : XML_ERR_DOCUMENT_END, 0, 0,
                    inputSize == 0 ? "document is empty" : "document is too large");
        return false;
    }
    impl_->budget = std::min(kExpansionCeiling, std::max(kExpansionFloor, kExpansionMultiple * inputSize));
    impl_->source = &source;
    impl_->inputSize = inputSize;

    xmlParserCtxtPtr ctxt = Impl::context(&source);
    if (!ctxt) {
        if (fd >= 0) ::close(fd);
        impl_->fail(XML_ERR_NO_MEMORY, 0, 0, "cannot create parser");
        return false;
    }
    impl_->ctxt = ctxt;
    ctxt->_private = impl_.get();
    // No network and no external DTD; entity references are replaced by their
    // text (only internal ones resolve, see getEntity). XML_PARSE_HUGE stays
    // off: libxml2 keeps its own limits (depth, a text node's length) too.
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOENT);

    // One pass over the whole input; an abort or an error halts it early.
    xmlParseDocument(ctxt);
    if (!impl_->aborted && !impl_->failed && !ctxt->wellFormed)
        impl_->fail(XML_ERR_DOCUMENT_END, ctxt->input ? ctxt->input->line : 0, 0, "document is not well-formed");
    bool ok = !impl_->aborted && !impl_->failed;
    impl_->lastLine = ctxt->input ? ctxt->input->line : 0;
    impl_->ctxt = nullptr;
    impl_->source = nullptr;
    if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    if (fd >= 0) ::close(fd);
    if (ok && delegate_) delegate_->parserDidEndDocument(*this);
    return ok;
}

void XmlParser::abortParsing() {
    if (impl_->aborted || impl_->failed) return;
    impl_->aborted = true;
    error_ = XmlError{XmlError::kAborted, 0, 0, "parse aborted"};
    if (impl_->ctxt) xmlStopParser(impl_->ctxt);
}

int XmlParser::lineNumber() const {
    return impl_->ctxt && impl_->ctxt->input ? impl_->ctxt->input->line : impl_->lastLine;
}

}  // namespace platform
