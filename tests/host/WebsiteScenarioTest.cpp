// End to end: the website commands, the in-app web page, the page search and
// the change-password screen against the sample bundle; typed passwords never
// reach the transcript.

#include <gtest/gtest.h>

#include "support/HostRun.h"
#include "support/TestApp.h"

namespace {

using tovimar::test::expectTranscript;
using tovimar::test::HostRun;
using tovimar::test::runExample;
using tovimar::test::TempDir;

TEST(WebsiteHost, WebsiteAndMenuScreensScenarioPrintsTheExpectedTranscript) {
    TempDir home("tovimar-host-home");
    HostRun run = runExample("website", home.path());
    expectTranscript(run, "website");
    for (const char* typed : {"s3cret", "short1", "longer12"}) EXPECT_EQ(run.out.find(typed), std::string::npos) << typed;
}

}  // namespace
