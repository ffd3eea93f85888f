// One page search over a configuration file of about 1 MB (the folded index
// built once, every page's content scanned, the rows formed), timed in turn with
// a bare libxml2 SAX parse of the same file: the ratio is what a search costs
// over reading the file once. One benchmark per query: a page name, a word of
// one type's content, and a query found nowhere. And building the folded index
// itself (the file read as a map, every content folded), once per
// configuration, beside the same parse.

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "BareSax.h"
#include "FileInTempFolder.h"
#include "PairedTiming.h"
#include "menu/PageSearch.h"

namespace {

const char* kTypes[] = {"about", "blog", "rss", "textpage", "video", "contact", "survey", "education"};
const char* kElements[] = {"aboutUs", "Blog", "Rss", "TextPage", "Video", "contactUs", "Survey", "Education"};

// 200 pages over eight types, each type's element repeated once per page, with
// enough text that the file is about 1 MB, in a temporary folder removed at exit.
const std::filesystem::path& configuration() {
    static const bench::FileInTempFolder file("tovimar.xml", [](const std::filesystem::path& p) {
        std::string names, ids, body;
        const int pages = 200;
        for (int i = 0; i < pages; ++i) {
            names += (i ? "," : "") + std::string("Page ") + std::to_string(i);
            ids += (i ? "," : "") + std::string(kTypes[i % 8]);
        }
        for (int i = 0; body.size() < 1024 * 1024; ++i) {
            const char* e = kElements[i % 8];
            body += std::string("<") + e + " id=\"" + std::to_string(i) + "\"><title>Entry " + std::to_string(i) +
                    "</title><text>Opening hours, prices and news https://example.com/p/" + std::to_string(i) +
                    " for the town of Example, caf&#233; and market day " + std::to_string(i % 31) + "</text></" + e +
                    ">\n";
        }
        std::ofstream out(p);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<app><pageNewid>" << names << "</pageNewid><pageid>" << ids
            << "</pageid>\n"
            << body << "<Blog><post>rare needle word</post></Blog></app>\n";
        return static_cast<bool>(out.flush());
    });
    return file.file;
}

void searchBesideSax(benchmark::State& state, const std::string& query) {
    const auto& path = configuration();
    tovimar::PageTypeTable table = tovimar::PageTypeTable::standard();
    tovimar::PageIndexBuilder index(table);
    index.build(path);
    const tovimar::FoldedPageIndex folded(index.searchPageNameArr, index.pageIDArr,
                                          platform::xmlDictionaryFromFile(path));
    std::size_t rows = 0;
    xmlSAXHandler sax = bench::emptySaxHandler();
    bench::timeInTurn(
        state, bench::kMilliseconds, "search", "sax",
        [&] {
            rows = tovimar::resultRows(folded.search(query)).searchPageName.size();
            benchmark::DoNotOptimize(rows);
        },
        [&] { benchmark::DoNotOptimize(xmlSAXUserParseFile(&sax, nullptr, path.c_str())); });
    state.counters["rows"] = static_cast<double>(rows);
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path));
}

void BM_SearchPageName(benchmark::State& state) { searchBesideSax(state, "page 17"); }
void BM_SearchContentWord(benchmark::State& state) { searchBesideSax(state, "needle"); }
void BM_SearchNothingFound(benchmark::State& state) { searchBesideSax(state, "zzzz not there"); }
void BM_FoldedIndexBuild(benchmark::State& state) {
    const auto& path = configuration();
    tovimar::PageTypeTable table = tovimar::PageTypeTable::standard();
    tovimar::PageIndexBuilder index(table);
    index.build(path);
    xmlSAXHandler sax = bench::emptySaxHandler();
    bench::timeInTurn(
        state, bench::kMilliseconds, "build", "sax",
        [&] {
            tovimar::FoldedPageIndex folded(index.searchPageNameArr, index.pageIDArr,
                                            platform::xmlDictionaryFromFile(path));
            benchmark::DoNotOptimize(folded);
        },
        [&] { benchmark::DoNotOptimize(xmlSAXUserParseFile(&sax, nullptr, path.c_str())); });
}

BENCHMARK(BM_SearchPageName)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchContentWord)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNothingFound)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FoldedIndexBuild)->Unit(benchmark::kMillisecond);

}  // namespace
