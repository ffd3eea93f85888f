// Parsing a configuration-sized XML document (~1 MB) in memory:
// platform::XmlParser with a delegate that collects element texts as a
// configuration reader does, and with an empty delegate, beside bare libxml2
// SAX2 with empty callbacks on the same bytes. The last benchmark runs the
// empty-delegate parser and bare libxml2 pair by pair, alternated, and reports
// the minimum and median ratio (goal: within 1.1 times bare libxml2).

#include <algorithm>
#include <chrono>
#include <map>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BareSax.h"
#include "Median.h"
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
    void didStartElement(platform::XmlParser&, const platform::XmlName&, const platform::XmlAttributes&) override {
        current_.clear();
    }
    void foundCharacters(platform::XmlParser&, std::string_view text) override { current_ += text; }
    void didEndElement(platform::XmlParser&, const platform::XmlName& element) override {
        auto it = values_.find(element.localName);
        if (it == values_.end())
            values_.emplace(std::string(element.localName), current_);
        else
            it->second = current_;
    }
    std::size_t size() const { return values_.size(); }

private:
    std::string current_;
    std::map<std::string, std::string, std::less<>> values_;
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

// Bare libxml2: a SAX2 parse of the bytes in memory with empty callbacks.
std::size_t parseWithLibxml2(const std::string& xml) {
    xmlSAXHandler sax = bench::emptySaxHandler();
    return xmlSAXUserParseMemory(&sax, nullptr, xml.data(), static_cast<int>(xml.size())) == 0 ? 1 : 0;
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

// Pair by pair, alternated: the empty-delegate parser's time over bare libxml2's.
void BM_EmptyDelegateBesideLibxml2(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    const std::string& xml = document();
    std::vector<double> wrapper, bare, ratio;
    for (auto _ : state) {
        auto t0 = Clock::now();
        benchmark::DoNotOptimize(parseWithPlatformEmptyDelegate(xml));
        auto t1 = Clock::now();
        benchmark::DoNotOptimize(parseWithLibxml2(xml));
        auto t2 = Clock::now();
        wrapper.push_back(std::chrono::duration<double>(t1 - t0).count());
        bare.push_back(std::chrono::duration<double>(t2 - t1).count());
        ratio.push_back(wrapper.back() / bare.back());
    }
    state.counters["platform_ms"] = 1000 * bench::median(wrapper);
    state.counters["libxml2_ms"] = 1000 * bench::median(bare);
    state.counters["ratio_min"] = *std::min_element(ratio.begin(), ratio.end());
    state.counters["ratio_median"] = bench::median(ratio);
    state.counters["doc_bytes"] = static_cast<double>(xml.size());
}
BENCHMARK(BM_EmptyDelegateBesideLibxml2)->Unit(benchmark::kMillisecond);

}  // namespace
