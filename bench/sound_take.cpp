// What a long sound take costs in memory: the recorder screen's take (a
// CCRecording of IMA ADPCM from the microphone's tone), run for ten minutes
// and for an hour on the virtual clock, then stopped and stored as the Stop
// button does. Each benchmark reports how far the process's peak resident
// memory rose during the take ("take_rise_MB"), through its stop and store
// ("stop_rise_MB"), and what the resident memory grew by from the take's
// first minute to its end ("growth_MB"), beside the stored file's size
// ("file_MB"). Flat means the same figures for both lengths.

#include <filesystem>
#include <string>

#include <benchmark/benchmark.h>

#include "ProcessMemory.h"
#include "media/CCRecording.h"
#include "platform/core/Sandbox.h"
#include "platform/media/Microphone.h"
#include "support/ScratchEnvironment.h"

namespace {

namespace fs = std::filesystem;

void BM_SoundTake(benchmark::State& state) {
    const double minutes = static_cast<double>(state.range(0));
    double takeRise = 0, stopRise = 0, growth = 0, fileMB = 0;
    for (auto _ : state) {
        tovimar::test::ScratchEnvironment scratch;
        fs::create_directories(scratch.env().sandbox().documents() / "Recordings");
        platform::media::Microphone::current().hearTone(440);
        // A short take first, so that what the first take of a run sets up
        // once (the encoder's libraries and tables) is not counted.
        auto first = tovimar::CCRecording::initWithName("first take", std::string());
        first->startRecording();
        scratch.loop().advance(5);
        first->stopRecording();
        first->saveFile();
        auto take = tovimar::CCRecording::initWithName("bench take", std::string());

        bench::resetPeakMemory();
        const double start = bench::statusMegabytes("VmHWM:");
        take->startRecording();
        scratch.loop().advance(60);
        const double afterAMinute = bench::statusMegabytes("VmRSS:");
        scratch.loop().advance(60 * (minutes - 1));
        growth = bench::statusMegabytes("VmRSS:") - afterAMinute;
        takeRise = bench::statusMegabytes("VmHWM:") - start;

        bench::resetPeakMemory();
        const double beforeStop = bench::statusMegabytes("VmHWM:");
        take->stopRecording();
        take->saveFile();
        stopRise = bench::statusMegabytes("VmHWM:") - beforeStop;

        std::error_code ec;
        fileMB = static_cast<double>(fs::file_size(*take->filePath(), ec)) / (1024.0 * 1024.0);
        if (ec || take->durationInSeconds() + 1 < 60 * minutes) state.SkipWithError("the take was not stored whole");
    }
    state.counters["take_rise_MB"] = takeRise;
    state.counters["stop_rise_MB"] = stopRise;
    state.counters["growth_MB"] = growth;
    state.counters["file_MB"] = fileMB;
}
BENCHMARK(BM_SoundTake)->Arg(10)->Arg(60)->ArgName("minutes")->Unit(benchmark::kSecond)->Iterations(1);

}  // namespace
