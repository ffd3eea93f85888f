// Probing a tagged mp3 file with a cover (30 s) through the opening rule
// (address rule, guarded opens, time-outs, probe, common metadata with code
// page checks, cover) beside bare avformat_open_input + avformat_find_stream_info
// on the same file. The last benchmark runs both in turn and reports their
// ratio as the counter "ratio".

#include <benchmark/benchmark.h>

#include "FileInTempFolder.h"
#include "PairedTiming.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/log.h>
}

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/media/MediaInput.h"
#include "support/MediaFiles.h"

namespace {

namespace fs = std::filesystem;

// The tone, written once into a temporary folder removed at exit.
const fs::path& mediaFile() {
    static const bench::FileInTempFolder tone("tone.mp3", [](const fs::path& file) {
        tovimar::test::ToneFile spec;
        spec.seconds = 30;
        spec.tags = {{"title", "The Boxer"}, {"artist", "Simon & Garfunkel"}, {"album", "Bridge"}};
        spec.coverPng = tovimar::test::makePng(64, 64);
        return tovimar::test::writeTone(file, spec);
    });
    return tone.file;
}

std::size_t probeThroughRule(const fs::path& file) {
    platform::MediaOpenOptions options;
    options.roots = {file.parent_path()};
    auto input = platform::MediaInput::open(file.string(), options);
    if (!input) return 0;
    return input->commonMetadata().size() + (input->durationSeconds() ? 1 : 0);
}

std::size_t probeBare(const fs::path& file) {
    AVFormatContext* context = nullptr;
    if (avformat_open_input(&context, file.c_str(), nullptr, nullptr) < 0) return 0;
    std::size_t ok = avformat_find_stream_info(context, nullptr) >= 0 ? 1 : 0;
    avformat_close_input(&context);
    return ok;
}

void BM_ProbeThroughOpeningRule(benchmark::State& state) {
    const auto& file = mediaFile();
    if (probeThroughRule(file) == 0) state.SkipWithError("the file did not open");
    for (auto _ : state) benchmark::DoNotOptimize(probeThroughRule(file));
}
BENCHMARK(BM_ProbeThroughOpeningRule)->Unit(benchmark::kMicrosecond);

void BM_ProbeBareFFmpeg(benchmark::State& state) {
    av_log_set_level(AV_LOG_QUIET);
    const auto& file = mediaFile();
    if (probeBare(file) == 0) state.SkipWithError("the file did not open");
    for (auto _ : state) benchmark::DoNotOptimize(probeBare(file));
}
BENCHMARK(BM_ProbeBareFFmpeg)->Unit(benchmark::kMicrosecond);

// Both in turn on each iteration; "ratio" is the opening rule's time over bare FFmpeg's.
void BM_OpeningRuleOverBareProbe(benchmark::State& state) {
    av_log_set_level(AV_LOG_QUIET);
    const auto& file = mediaFile();
    bench::timeInTurn(
        state, bench::kMicroseconds, "rule", "bare", [&] { benchmark::DoNotOptimize(probeThroughRule(file)); },
        [&] { benchmark::DoNotOptimize(probeBare(file)); });
}
BENCHMARK(BM_OpeningRuleOverBareProbe)->Unit(benchmark::kMicrosecond);

}  // namespace
