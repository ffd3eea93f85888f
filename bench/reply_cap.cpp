// What a huge answer costs the app: a loopback server answers 400 MB to the App
// Store look-up and to a SOAP call to the builder, and each benchmark reports
// how far the process's peak resident memory rose during the call ("peak_MB")
// beside the time it took. The HTTP client abandons an answer past its cap, so
// the rise stays near the cap whatever the server sends.

#include <algorithm>
#include <string>

#include <benchmark/benchmark.h>
#include <httplib.h>

#include "ProcessMemory.h"
#include "ServedWorld.h"
#include "common/AppSettings.h"
#include "common/AppStoreLookup.h"
#include "common/SoapFrame.h"
#include "platform/core/Settings.h"
#include "platform/net/Http.h"

namespace {

constexpr std::size_t kAnswerBytes = 400u << 20;

// Every path answers 400 MB, made piece by piece: the server holds none of it.
void serveHugeAnswers(httplib::Server& server) {
    auto huge = [](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(kAnswerBytes, "application/octet-stream",
                                 [](std::size_t, std::size_t length, httplib::DataSink& sink) {
                                     static const std::string piece(64 * 1024, ' ');
                                     return sink.write(piece.data(), std::min(length, piece.size()));
                                 });
    };
    server.Get(".*", huge);
    server.Post(".*", huge);
}

bench::ServedWorld& world() {
    static bench::ServedWorld w("reply-cap", serveHugeAnswers);
    auto& settings = w.env->settings();
    settings.set(tovimar::settings::kAppStoreLookupUrl, w.url("/lookup"));
    settings.set(tovimar::settings::kAppStoreLookupTimeout, "60");
    settings.set(tovimar::settings::kSoapTimeout, "60");
    return w;
}

// Starts `exchange` and waits (real clock) until it has ended and its answer has run.
template <class Exchange>
void exchangeAndWait(bench::ServedWorld& w, Exchange exchange) {
    bool answered = false;
    exchange([&answered] { answered = true; });
    w.env->runLoop().runUntil([&] { return answered; }, 120);
}

// Runs `call` once per iteration and reports the largest rise of peak memory.
template <class Call>
void measurePeak(benchmark::State& state, Call call) {
    double rise = 0;
    for (auto _ : state) {
        bench::resetPeakMemory();
        const double before = bench::statusMegabytes("VmHWM:");
        call();
        rise = std::max(rise, bench::statusMegabytes("VmHWM:") - before);
    }
    state.counters["peak_MB"] = rise;
}

void BM_HugeAnswerToTheAppStoreLookup(benchmark::State& state) {
    auto& w = world();
    measurePeak(state, [&] {
        exchangeAndWait(w, [](auto answered) {
            tovimar::lookUpAppInStoreLater([answered](const tovimar::AppStoreLookup& r) {
                benchmark::DoNotOptimize(r);
                answered();
            });
        });
    });
}
BENCHMARK(BM_HugeAnswerToTheAppStoreLookup)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_HugeAnswerToASoapCall(benchmark::State& state) {
    auto& w = world();
    auto request = tovimar::soapRequest(w.url("/services/soap"), "urn:bench", tovimar::soapEnvelope("<ping/>"));
    // The SOAP frame hears its answer only in the debug log: the exchange is
    // waited for, then the answer it hands to the main run loop.
    measurePeak(state, [&] {
        tovimar::sendSoapRequest(request);
        platform::HttpClient::waitForAll(120);
        w.env->runLoop().runUntilIdle();
    });
}
BENCHMARK(BM_HugeAnswerToASoapCall)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
