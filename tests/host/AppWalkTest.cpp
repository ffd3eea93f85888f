// How long the walk's dry run lets the app run on after a move (AppWalk.h):
// a minute at least, then as long as the app still has something due, once or
// again and again, up to ten minutes after the move.

#include <vector>

#include <gtest/gtest.h>

#include "AppWalk.h"
#include "platform/core/RunLoop.h"

namespace tovimar::test {
namespace {

// A step a screen takes every 90 s (a chime, say) is met as often as it comes
// within the ten minutes, as a call that runs once is; one due past them is not.
TEST(TheWalksDryRun, FollowsARepeatingTimerAsFarAsACallThatRunsOnce) {
    Covered c;
    auto& loop = c.app.env().runLoop();
    const double start = loop.now();
    std::vector<double> chimes, once;
    platform::ScopedTimer chime = loop.every(90, [&] { chimes.push_back(loop.now() - start); });
    platform::ScopedTimer later = loop.after(300, [&] { once.push_back(loop.now() - start); });
    platform::ScopedTimer past = loop.after(walk::kLookAhead + 30, [&] { once.push_back(loop.now() - start); });
    walk::runOnAfterAMove(c, start);
    EXPECT_EQ(chimes, (std::vector<double>{90, 180, 270, 360, 450, 540}));
    EXPECT_EQ(once, std::vector<double>{300});
    EXPECT_LE(loop.now() - start, walk::kLookAhead + 1);
}

}  // namespace
}  // namespace tovimar::test
