// The host and the ads: the ads scenario end to end on the ads bundle, and
// the host's ad lines with their errors.

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

// The ads bundle kept in the source tree's examples directory.
std::filesystem::path adsBundle() { return std::filesystem::path(TOVIMAR_SOURCE_DIR) / "examples" / "ads-bundle"; }

TEST(HostAds, AdsScenarioPrintsTheExpectedTranscript) {
    TempDir dir("tovimar-ads-host");
    // Runs the ads example with its home in a fresh temporary directory and checks its output
    // against the stored ads transcript.
    expectTranscript(runExample("ads", dir.path() / "home", adsBundle()), "ads");
}

TEST(HostAds, AdLinesAreListedAndTheirMistakesAreErrors) {
    TempDir dir("tovimar-ads-host");
    // Both tracking lines are accepted, since the run exits with 0, and help lists the usage for
    // each ad line.
    HostRun help = runHostScenario(adsBundle(), dir.path() / "home", "tracking off\ntracking on\nhelp\nquit\n");
    EXPECT_EQ(help.exitCode, 0) << help.err;
    for (const char* usage : {"tracking on|off", "interstitial ready|fail|dismiss", "video end"})
        EXPECT_TRUE(contains(help.out, usage)) << usage;

    struct Case {
        std::string script;
        std::string error;
    };
    for (const auto& c : std::vector<Case>{{"tracking maybe\n", "tracking needs on or off"},
                                           {"interstitial ready\n", "no interstitial is loading"},
                                           {"interstitial dismiss\n", "no interstitial is on show"},
                                           {"interstitial later\n", "interstitial needs ready, fail or dismiss"},
                                           {"video end\n", "no video ad is playing"},
                                           {"video start\n", "video needs end"}}) {
        // Each bad line is run on the sample bundle with "show" after it. The run must end with a
        // non-zero exit and the expected error, and "show" must never run.
        HostRun r = runScenarioInProcess(sampleBundle(), dir.path() / "sample-home", c.script + "show\n");
        EXPECT_NE(r.exitCode, 0) << c.script;
        EXPECT_TRUE(contains(r.err, c.error)) << c.script << ": " << r.err;
        EXPECT_FALSE(contains(r.out, "> show")) << "lines after an error must not run";
    }
}

}  // namespace
}  // namespace tovimar::test
