// Every wait of a scenario line has a limit that the line states when it gives
// up: calls that keep falling due at one moment (a page that floods the app)
// hold the settling after a line, and a `wait`, no longer than
// host.settleSeconds, and the line warns and the run goes on.

#include <functional>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/Host.h"
#include "platform/core/Settings.h"
#include "support/ScratchEnvironment.h"

namespace tovimar::test {
namespace {

TEST(HostWaits, AFloodHoldsALineOnlyForTheSettleLimitAndTheLineSaysSo) {
    ScratchEnvironment scratch;
    scratch.env().settings().set(host::kSettleLimitKey, "0.2");
    scratch.loop().setMomentLimit(host::settleLimit());
    std::ostringstream out, err;
    host::Scenario scenario(out, err);
    host::addRegisteredCommands(scenario);
    bool flooding = true;
    std::function<void()> again = [&] {
        if (flooding) scratch.loop().post(again);
    };
    scenario.addCommand("flood", "flood", [&](host::Scenario&, const host::Arguments&) {
        scratch.loop().post(again);
        host::settle();
        return true;
    });

    EXPECT_TRUE(scenario.runLine("flood"));
    EXPECT_TRUE(scenario.runLine("wait 1"));
    flooding = false;
    EXPECT_TRUE(scenario.runLine("wait 1"));
    const std::string gaveUp =
        "warning: gave up waiting after 0.2 s (host.settleSeconds) for calls that kept falling due at one moment; "
        "the run goes on\n";
    EXPECT_EQ(err.str(), "tovimar: line 1: " + gaveUp + "tovimar: line 2: " + gaveUp);
    EXPECT_DOUBLE_EQ(scratch.loop().now(), 2);
}

}  // namespace
}  // namespace tovimar::test
