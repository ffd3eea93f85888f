// End to end: the payments scenario and the host lines it adds.

#include <string>

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::expectTranscript;
using tovimar::test::HostRun;
using tovimar::test::runExample;
using tovimar::test::TempDir;

TEST(HostPayments, PaymentScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    HostRun run = runExample("payments", home.path());
    // Apart from the scenario's own lines, no card data, token or key reaches the transcript.
    std::string printed;
    std::size_t start = 0;
    while (start < run.out.size()) {
        std::size_t end = run.out.find('\n', start);
        if (end == std::string::npos) end = run.out.size();
        if (run.out.compare(start, 2, "> ") != 0) printed += run.out.substr(start, end - start) + "\n";
        start = end + 1;
    }
    for (const char* secret : {"4242424242424242", "tok_", "pk_test_demo"})
        EXPECT_EQ(printed.find(secret), std::string::npos) << secret;
    expectTranscript(run, "payments");
}

TEST(HostPayments, HelpListsThePaymentLinesAndTheyFailWithoutTheirScreens) {
    tovimar::test::expectHelpLists({"payu JSON", "bridge [TEXT]", "card ok|declined|offline"});
    tovimar::test::expectSecondLinesFail({"card maybe", "bridge {}", "payu"});
}

}  // namespace
