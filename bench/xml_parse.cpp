// Parsing a configuration-sized XML document (~1 MB): platform::XmlParser with a
// delegate that collects element texts as a configuration reader does, beside
// bare libxml2 SAX2 with empty callbacks on the same bytes. The last benchmark
// runs both in turn and reports their ratio as the counter "ratio".

#include <benchmark/benchmark.h>

#include <libxml/parser.h>

#include <chrono>
#include <cstring>
#include <map>
#include <string>

#include "platform/text/XmlParser.h"

namespace {

// A flat root with many simple elements holding text, some of it with entities,
// in the shape of an app's configuration file.
const std::string& document() {
    static const std::string xml = [] {
        std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<data>\n";
        const char* names[] = {"appname", "appid", "color", "headercolor", "tabbar", "url", "title", "icon"};
        for (int i = 0; s.size() < 1024 * 1024; ++i) {
            std::string name = names[i % 8];
            name += std::to_string(i % 97);
            s.append("  <").append(name).append(">");
            switch (i % 4) {
                case 0: s.append("Value number ").append(std::to_string(i)); break;
                case 1:
                    s.append("http://example.com/page.html?id=").append(std::to_string(i)).append("&amp;lang=fr");
                    break;
                case 2: s.append("Caf&#233; &amp; cr&#232;me ").append(std::to_string(i)); break;
                default: s.append("#").append(std::to_string(100000 + i)); break;
            }
            s.append("</").append(name).append(">\n");
        }
        s += "</data>\n";
        return s;
    }();
    return xml;
}

class CollectingDelegate : public platform::XmlParserDelegate {
public:
    void didStartElement(platform::XmlParser&, const std::string&, const std::string&, const std::string&,
                         const std::map<std::string, std::string>&) override {
        current_.clear();
    }
    void foundCharacters(platform::XmlParser&, std::string_view text) override { current_ += text; }
    void didEndElement(platform::XmlParser&, const std::string& name, const std::string&,
                       const std::string&) override {
        values_[name] = current_;
    }
    std::size_t size() const { return values_.size(); }

private:
    std::string current_;
    std::map<std::string, std::string> values_;
};

std::size_t parseWithPlatform(const std::string& xml) {
    CollectingDelegate delegate;
    platform::XmlParser parser(xml);
    parser.setDelegate(&delegate);
    if (!parser.parse()) return 0;
    return delegate.size();
}

std::size_t parseWithPlatformEmptyDelegate(const std::string& xml) {
    platform::XmlParserDelegate delegate;
    platform::XmlParser parser(xml);
    parser.setDelegate(&delegate);
    return parser.parse() ? 1 : 0;
}

void noStart(void*, const xmlChar*, const xmlChar*, const xmlChar*, int, const xmlChar**, int, int,
             const xmlChar**) {}
void noEnd(void*, const xmlChar*, const xmlChar*, const xmlChar*) {}
void noCharacters(void*, const xmlChar*, int) {}

// Bare libxml2: a SAX2 push parser with empty callbacks and the same options.
std::size_t parseWithLibxml2(const std::string& xml) {
    xmlSAXHandler sax;
    std::memset(&sax, 0, sizeof(sax));
    sax.initialized = XML_SAX2_MAGIC;
    sax.startElementNs = noStart;
    sax.endElementNs = noEnd;
    sax.characters = noCharacters;
    xmlParserCtxtPtr ctxt = xmlCreatePushParserCtxt(&sax, nullptr, nullptr, 0, nullptr);
    xmlCtxtUseOptions(ctxt, XML_PARSE_NONET | XML_PARSE_NOENT);
    xmlParseChunk(ctxt, xml.data(), static_cast<int>(xml.size()), 1);
    std::size_t ok = ctxt->wellFormed ? 1 : 0;
    if (ctxt->myDoc) xmlFreeDoc(ctxt->myDoc);
    xmlFreeParserCtxt(ctxt);
    return ok;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(document().size()));
}

void BM_PlatformXmlParser(benchmark::State& state) {
    const std::string& xml = document();
    for (auto _ : state) benchmark::DoNotOptimize(parseWithPlatform(xml));
    if (parseWithPlatform(xml) == 0) state.SkipWithError("the document did not parse");
    setBytes(state);
}
BENCHMARK(BM_PlatformXmlParser)->Unit(benchmark::kMillisecond);

void BM_PlatformXmlParserEmptyDelegate(benchmark::State& state) {
    const std::string& xml = document();
    for (auto _ : state) benchmark::DoNotOptimize(parseWithPlatformEmptyDelegate(xml));
    setBytes(state);
}
BENCHMARK(BM_PlatformXmlParserEmptyDelegate)->Unit(benchmark::kMillisecond);

void BM_Libxml2Sax2(benchmark::State& state) {
    const std::string& xml = document();
    for (auto _ : state) benchmark::DoNotOptimize(parseWithLibxml2(xml));
    if (parseWithLibxml2(xml) == 0) state.SkipWithError("the document did not parse");
    setBytes(state);
}
BENCHMARK(BM_Libxml2Sax2)->Unit(benchmark::kMillisecond);

// Both parsers in turn on each iteration; "ratio" is the platform parser's time
// over bare libxml2's.
void BM_PlatformOverLibxml2(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string& xml = document();
    double platformSeconds = 0, libxml2Seconds = 0;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(parseWithPlatform(xml));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(parseWithLibxml2(xml));
        auto t2 = Clock::now();
        platformSeconds += std::chrono::duration<double>(t1 - t0).count();
        libxml2Seconds += std::chrono::duration<double>(t2 - t1).count();
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["platform_ms"] = 1000 * platformSeconds / n;
    state.counters["libxml2_ms"] = 1000 * libxml2Seconds / n;
    state.counters["ratio"] = libxml2Seconds > 0 ? platformSeconds / libxml2Seconds : 0;
    state.counters["doc_bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_PlatformOverLibxml2)->Unit(benchmark::kMillisecond);

}  // namespace
