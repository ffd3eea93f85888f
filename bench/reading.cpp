// Opening an EPUB book (the library unpacker: extraction through the path
// guard into a folder beside the archive, the folder renamed into place, then
// the container and package parsed on their queues) beside bare minizip
// extraction of the same archive; and the PDF book's page count beside bare
// poppler. The "...Over..." benchmarks run both in turn and report the ratio
// of their times as the counter "ratio".

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <minizip/unzip.h>
#include <poppler/cpp/poppler-document.h>
#include <unistd.h>

#include "../tests/reading/BookFixtures.h"
#include "PairedTiming.h"
#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "reading/PdfDocument.h"
#include "reading/unzipepubcustom.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// An app environment on a temporary home, with a book of 40 chapters and a PDF
// of 200 pages made once.
struct World {
    fs::path base;
    std::unique_ptr<platform::Environment> env;
    fs::path master, pdf;

    World() {
        // The process id in the folder name keeps runs that overlap from sharing one scratch tree,
        // and the destructor removes the whole tree.
        base = fs::temp_directory_path() / ("tovimar-bench-reading-" + std::to_string(::getpid()));
        fs::create_directories(base / "bundle");
        // The bundle folder and its Info.json are written before the Environment is built on them.
        std::ofstream(base / "bundle" / "Info.json") << R"({"CFBundleIdentifier":"com.tovimar.bench"})";
        platform::EnvironmentOptions o;
        o.home = base / "home";
        o.bundle = base / "bundle";
        env = std::make_unique<platform::Environment>(o);

        // The loop adds chapters 4 through 40, which is 37 entries, to what epubEntries returns;
        // the zip is written once and copied for each open.
        auto entries = tovimar::test::books::epubEntries(200);
        for (int i = 4; i <= 40; ++i)
            entries.push_back(
                {"OEBPS/Text/chapter" + std::to_string(i) + ".xhtml", tovimar::test::books::chapterXhtml(i, 200)});
        master = base / "master.epub";
        tovimar::test::books::writeZip(master, entries);
        pdf = base / "book.pdf";
        // There are 200 pages, each 612 by 792 points.
        tovimar::test::books::writePdf(pdf, std::vector<std::pair<double, double>>(200, {612, 792}));
    }
    ~World() {
        // The environment goes first because its home lies under `base`, which is removed next.
        env.reset();
        std::error_code ec;
        fs::remove_all(base, ec);
    }
    fs::path downloads() const { return env->sandbox().documents() / "Downloads"; }
};

World& world() {
    // A function-local static is built on the first benchmark that calls it, so a run that filters
    // out every benchmark creates no files.
    static World w;
    return w;
}

// Bare minizip: every entry written below `folder`, no checks.
bool bareExtract(const fs::path& archive, const fs::path& folder) {
    unzFile zip = unzOpen64(archive.c_str());
    if (!zip) return false;
    std::vector<char> buffer(64 * 1024);
    for (int status = unzGoToFirstFile(zip); status == UNZ_OK; status = unzGoToNextFile(zip)) {
        char name[1024];
        unz_file_info64 info;
        // Names longer than the 1024-byte buffer are cut short. An entry whose name ends in '/' is
        // a directory, and the empty-name check keeps `strlen - 1` from underflowing.
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        fs::path target = folder / name;
        if (name[0] != '\0' && name[std::strlen(name) - 1] == '/') {
            fs::create_directories(target);
            continue;
        }
        fs::create_directories(target.parent_path());
        std::FILE* out = std::fopen(target.c_str(), "wb");
        unzOpenCurrentFile(zip);
        // Reading stops when unzReadCurrentFile returns 0 at the end of an entry, or a negative
        // value on error.
        for (int n; (n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()))) > 0;)
            std::fwrite(buffer.data(), 1, static_cast<std::size_t>(n), out);
        unzCloseCurrentFile(zip);
        std::fclose(out);
    }
    unzClose(zip);
    return true;
}

double openBook(World& w) {
    fs::path archive = w.downloads() / "book.epub";
    // The unpacker leaves a folder where the archive was, so the previous iteration's folder must
    // go before copy_file can put a fresh archive at this path.
    fs::remove_all(archive);
    fs::create_directories(w.downloads());
    fs::copy_file(w.master, archive);
    // The clock starts after the copy, so only the unpacker is timed.
    auto t0 = Clock::now();
    tovimar::unzipepubcustom unpacker;
    unpacker.set_strFileName(archive.string());
    unpacker.test();
    auto t1 = Clock::now();
    // A path that is still not a directory means the unpacker did not finish, and the -1 lets the
    // caller skip the run.
    if (!fs::is_directory(archive)) return -1;
    return std::chrono::duration<double>(t1 - t0).count();
}

double extractBare(World& w) {
    fs::path folder = w.downloads() / "bare";
    // Each timing starts from an empty folder, so the minizip side also writes every file anew.
    fs::remove_all(folder);
    fs::create_directories(folder);
    auto t0 = Clock::now();
    bareExtract(w.master, folder);
    return std::chrono::duration<double>(Clock::now() - t0).count();
}

void BM_EpubOpen(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) {
        double s = openBook(w);
        if (s < 0) state.SkipWithError("the book was not unpacked");
        state.SetIterationTime(s);
    }
}
BENCHMARK(BM_EpubOpen)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_BareMinizipExtraction(benchmark::State& state) {
    auto& w = world();
    for (auto _ : state) state.SetIterationTime(extractBare(w));
}
BENCHMARK(BM_BareMinizipExtraction)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_EpubOpenOverMinizip(benchmark::State& state) {
    auto& w = world();
    // These totals sum over all iterations, and the counters below divide them by the iteration
    // count.
    double open = 0, bare = 0;
    for (auto _ : state) {
        double a = openBook(w), b = extractBare(w);
        open += a;
        bare += b;
        // Both halves make up the manual iteration time, so the reported time is the sum of the
        // pair.
        state.SetIterationTime(a + b);
    }
    auto n = static_cast<double>(state.iterations());
    state.counters["open_ms"] = 1000 * open / n;
    state.counters["minizip_ms"] = 1000 * bare / n;
    // For example, 0.12 s opening against 0.04 s extracting gives a ratio of 3. A zero bare total
    // yields 0 instead of a division by zero.
    state.counters["ratio"] = bare > 0 ? open / bare : 0;
}
BENCHMARK(BM_EpubOpenOverMinizip)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_PdfPageCountOverPoppler(benchmark::State& state) {
    auto& w = world();
    bench::timeInTurn(
        state, bench::kMilliseconds, "ours", "poppler",
        [&] { benchmark::DoNotOptimize(tovimar::reading::PdfDocument::open(w.pdf)->numberOfPages()); },
        [&] {
            // The unique_ptr deletes the document that load_from_file returns.
            std::unique_ptr<poppler::document> doc(poppler::document::load_from_file(w.pdf.string()));
            benchmark::DoNotOptimize(doc->pages());
        });
}
BENCHMARK(BM_PdfPageCountOverPoppler)->Unit(benchmark::kMillisecond);

}  // namespace
