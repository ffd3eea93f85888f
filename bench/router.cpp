// The cost of deciding one navigation: a command URL matched in the first, a
// middle and the last row of the command table, and a plain page URL that is
// compared with every row and then takes the default path. "Decide" is the
// table alone (scheme, row, payload and fields); "Navigation" is the main
// screen's whole decision in a launched app. Both report per URL.

#include <filesystem>
#include <memory>
#include <string>

#include <benchmark/benchmark.h>

#include "LaunchedApp.h"
#include "app/MainViewController.h"
#include "platform/net/Url.h"
#include "platform/ui/Application.h"
#include "router/CommandTable.h"

namespace fs = std::filesystem;

namespace {

// First row, the middle row (44 of 87), the last row, and no row at all. The
// first command's payload holds "http" but makes no web address, so the
// decision opens nothing and every iteration does the same work.
const char* const kUrls[] = {
    "scheme:shop.test/http-guide",
    "maplocation:40.7128,-74.0060,Main%20Street%2012,FromTools",
    "authenticatewebsites:https://members.test/area@@@@@true$$@@$$",
    "http://site.test/catalogue/page-2.html",
};
const char* const kLabels[] = {"first row", "middle row", "last row", "plain page"};

void BM_DecideCommandUrl(benchmark::State& state) {
    const std::string url = kUrls[state.range(0)];
    for (auto _ : state) {
        auto parsed = platform::Url::parse(url);
        const auto* row = parsed ? tovimar::router::findCommand(parsed->scheme()) : nullptr;
        if (row) {
            auto command = tovimar::router::parseCommand(*row, parsed->absoluteString());
            benchmark::DoNotOptimize(command);
        }
        benchmark::DoNotOptimize(row);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_DecideCommandUrl)->DenseRange(0, 3);

void BM_NavigationDecision(benchmark::State& state) {
    bench::LaunchedApp app("router");
    auto& main = app.main();
    auto& page = *main.webView();
    const auto request = platform::ui::URLRequest::withString(kUrls[state.range(0)]);
    for (auto _ : state) {
        bool allowed = main.shouldStartLoadWithRequest(page, request, platform::ui::NavigationType::LinkClicked);
        benchmark::DoNotOptimize(allowed);
    }
    state.SetItemsProcessed(state.iterations());
    state.SetLabel(kLabels[state.range(0)]);
}
BENCHMARK(BM_NavigationDecision)->DenseRange(0, 3);

}  // namespace
