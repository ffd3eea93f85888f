#include "platform/text/XmlParser.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>

#include <cstring>

namespace platform {

struct XmlParser::Impl {
    XmlParser* owner = nullptr;
    xmlParserCtxtPtr ctxt = nullptr;
    bool aborted = false;
    bool failed = false;

    int lastLine = 0;

    // Callbacks receive the libxml2 parser context; the Impl hangs off it.
    static Impl* from(void* ctx) { return static_cast<Impl*>(static_cast<xmlParserCtxtPtr>(ctx)->_private); }
    bool live() const { return !aborted && !failed && owner->delegate_; }

    static void startDocument(void* ctx) {
        xmlSAX2StartDocument(ctx);  // keeps the DTD's internal entity declarations
        auto* self = from(ctx);
        if (self->live()) self->owner->delegate_->parserDidStartDocument(*self->owner);
    }
    static void endDocument(void* ctx) {
        (void)ctx;  // reported after the parse ends without error (see parse())
    }
    static void startElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri,
                             int nbNamespaces, const xmlChar** namespaces, int nbAttributes, int nbDefaulted,
                             const xmlChar** attributes) {
        auto* self = from(ctx);
        if (!self->live()) return;
        std::map<std::string, std::string> attrs;
        for (int i = 0; i < nbAttributes; ++i) {
            const xmlChar** a = attributes + i * 5;
            std::string name = reinterpret_cast<const char*>(a[0]);
            if (a[1]) name = std::string(reinterpret_cast<const char*>(a[1])) + ":" + name;
            attrs[name] = std::string(reinterpret_cast<const char*>(a[3]),
                                      static_cast<std::size_t>(a[4] - a[3]));
        }
        std::string local = reinterpret_cast<const char*>(localname);
        std::string qname = prefix ? std::string(reinterpret_cast<const char*>(prefix)) + ":" + local : local;
        std::string ns = uri ? reinterpret_cast<const char*>(uri) : "";
        self->owner->delegate_->didStartElement(*self->owner, local, ns, qname, attrs);
    }
    static void endElement(void* ctx, const xmlChar* localname, const xmlChar* prefix, const xmlChar* uri) {
        auto* self = from(ctx);
        if (!self->live()) return;
        std::string local = reinterpret_cast<const char*>(localname);
        std::string qname = prefix ? std::string(reinterpret_cast<const char*>(prefix)) + ":" + local : local;
        std::string ns = uri ? reinterpret_cast<const char*>(uri) : "";
        self->owner->delegate_->didEndElement(*self->owner, local, ns, qname);
    }
    static void characters(void* ctx, const xmlChar* ch, int len) {
        auto* self = from(ctx);
        if (!self->live()) return;
        self->owner->delegate_->foundCharacters(
            *self->owner, std::string_view(reinterpret_cast<const char*>(ch), static_cast<std::size_t>(len)));
    }
    static void cdata(void* ctx, const xmlChar* ch, int len) {
        auto* self = from(ctx);
        if (!self->live()) return;
        std::string_view text(reinterpret_cast<const char*>(ch), static_cast<std::size_t>(len));
        if (self->owner->cdataSeparately_)
            self->owner->delegate_->foundCData(*self->owner, text);
        else
            self->owner->delegate_->foundCharacters(*self->owner, text);
    }
    // Predefined entities and those declared inside the document are expanded;
    // external entities are never fetched: a reference to one is an error.
    static xmlEntityPtr getEntity(void* ctx, const xmlChar* name) {
        if (xmlEntityPtr e = xmlGetPredefinedEntity(name)) return e;
        xmlEntityPtr e = xmlSAX2GetEntity(ctx, name);
        if (e && e->etype == XML_INTERNAL_GENERAL_ENTITY) return e;
        return nullptr;
    }
    // Only entities whose text stands inside the document are declared; external
    // and parameter entities are dropped, so nothing can make the parser read a
    // file or a network address.
    static void entityDecl(void* ctx, const xmlChar* name, int type, const xmlChar* publicId,
                           const xmlChar* systemId, xmlChar* content) {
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
};

XmlParser::XmlParser(std::string data) : data_(std::move(data)), impl_(std::make_unique<Impl>()) {
    impl_->owner = this;
}

XmlParser::~XmlParser() = default;

bool XmlParser::parse() {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof(sax));
    sax.initialized = XML_SAX2_MAGIC;
    sax.startDocument = &Impl::startDocument;
    sax.endDocument = &Impl::endDocument;
    sax.startElementNs = &Impl::startElement;
    sax.endElementNs = &Impl::endElement;
    sax.characters = &Impl::characters;
    sax.cdataBlock = &Impl::cdata;
    sax.getEntity = &Impl::getEntity;
    sax.resolveEntity = &Impl::resolveEntity;
    sax.serror = &Impl::structuredError;
    sax.internalSubset = xmlSAX2InternalSubset;
    sax.entityDecl = &Impl::entityDecl;

    impl_->aborted = false;
    impl_->failed = false;
    error_ = {};
    if (data_.empty()) {
        impl_->fail(XML_ERR_DOCUMENT_EMPTY, 0, 0, "document is empty");
        return false;
    }
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    if (!ctxt) {
        impl_->fail(XML_ERR_NO_MEMORY, 0, 0, "cannot create parser");
        return false;
    }
    impl_->ctxt = ctxt;
    ctxt->_private = impl_.get();
    // No network and no external DTD; entity references are replaced by their
    // text (only internal ones resolve, see getEntity).
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOENT);

    // Fed in chunks, so an abort or an error stops the parse early.
    const std::size_t chunk = 64 * 1024;
    std::size_t pos = 0;
    while (pos < data_.size() && !impl_->aborted && !impl_->failed) {
        std::size_t n = std::min(chunk, data_.size() - pos);
        xmlParseChunk(ctxt, data_.data() + pos, static_cast<int>(n), 0);
        pos += n;
    }
    if (!impl_->aborted && !impl_->failed) xmlParseChunk(ctxt, nullptr, 0, 1);
    if (!impl_->aborted && !impl_->failed && !ctxt->wellFormed)
        impl_->fail(XML_ERR_DOCUMENT_END, ctxt->input ? ctxt->input->line : 0, 0, "document is not well-formed");
    bool ok = !impl_->aborted && !impl_->failed;
    impl_->lastLine = ctxt->input ? ctxt->input->line : 0;
    impl_->ctxt = nullptr;
    if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    if (ok && delegate_) delegate_->parserDidEndDocument(*this);
    return ok;
}

void XmlParser::abortParsing() {
    if (impl_->aborted || impl_->failed) return;
    impl_->aborted = true;
    error_ = XmlError{512, 0, 0, "parse aborted"};
    if (impl_->ctxt) xmlStopParser(impl_->ctxt);
}

int XmlParser::lineNumber() const {
    return impl_->ctxt && impl_->ctxt->input ? impl_->ctxt->input->line : impl_->lastLine;
}

}  // namespace platform
