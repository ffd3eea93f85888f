/*
 * Tests of the notification centre. Observers are registered by name, and an empty name hears
 * every post; posts reach them in the order they registered. Each addObserver returns an
 * ObserverToken, and resetting, destroying or move-assigning over that token ends the observation.
 * The later cases fix what happens during a post: a removal takes effect at once, an addition
 * waits for later posts, and a nested post is delivered immediately. The last case shows that a
 * token may outlive its centre.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/core/NotificationCenter.h"

using platform::Notification;
using platform::NotificationCenter;
using platform::ObserverToken;

TEST(NotificationCenter, DeliversToMatchingObserversInTheOrderTheyRegistered) {
    NotificationCenter center;
    std::vector<std::string> seen;
    auto a = center.addObserver("changed", [&](const Notification&) { seen.push_back("a"); });
    // The empty name observes every post, so it hears both "changed" and "unobserved", interleaved
    // with the named observers in registration order.
    auto all = center.addObserver("", [&](const Notification& n) { seen.push_back("all:" + n.name); });
    auto other = center.addObserver("other", [&](const Notification&) { seen.push_back("other"); });
    auto b = center.addObserver("changed", [&](const Notification&) { seen.push_back("b"); });

    center.post("changed");
    // A post that no named observer matches still reaches the catch-all observer and is still
    // listed by postedNames.
    center.post("unobserved");
    EXPECT_EQ(seen, (std::vector<std::string>{"a", "all:changed", "b", "all:unobserved"}));
    EXPECT_EQ(center.postedNames(), (std::vector<std::string>{"changed", "unobserved"}));
}

TEST(NotificationCenter, DeliversTheObjectAndUserInfo) {
    NotificationCenter center;
    std::string object;
    nlohmann::json info;
    auto token = center.addObserver("fix", [&](const Notification& n) {
        // The object travels as a std::any, and any_cast throws std::bad_any_cast unless the
        // stored type is exactly std::string. That is why the post at 36 wraps the literal in
        // std::string.
        object = std::any_cast<std::string>(n.object);
        info = n.userInfo;
    });
    // The braced list becomes the userInfo JSON object {"latitude": 1.5}.
    center.post("fix", std::string("sender"), {{"latitude", 1.5}});
    EXPECT_EQ(object, "sender");
    EXPECT_EQ(info["latitude"], 1.5);
}

TEST(NotificationCenter, ResetOrDestroyedTokenEndsObservation) {
    NotificationCenter center;
    int resetCount = 0, scopedCount = 0;
    auto token = center.addObserver("n", [&](const Notification&) { ++resetCount; });
    {
        auto scoped = center.addObserver("n", [&](const Notification&) { ++scopedCount; });
        // Both observers hear this first post. The scoped one is destroyed when the block closes
        // and the other is reset explicitly, so the second post reaches neither and each count
        // stays at 1.
        center.post("n");
    }
    token.reset();
    EXPECT_FALSE(token.active());
    center.post("n");
    EXPECT_EQ(resetCount, 1);
    EXPECT_EQ(scopedCount, 1);
}

TEST(NotificationCenter, MovedTokenKeepsObservingAndMoveAssignmentEndsTheOldOne) {
    NotificationCenter center;
    int first = 0, second = 0;
    ObserverToken kept;
    {
        auto token = center.addObserver("n", [&](const Notification&) { ++first; });
        // Moving hands the observation over, so destroying the moved-from token at the end of the
        // block does not remove it, and the next post still reaches first.
        kept = std::move(token);
    }
    center.post("n");
    EXPECT_EQ(first, 1);

    // Assigning a new token over an active one removes the old observer first, which is why first
    // stays at 1 after the next post.
    kept = center.addObserver("n", [&](const Notification&) { ++second; });
    center.post("n");
    EXPECT_EQ(first, 1);  // the observer the token held before was removed
    EXPECT_EQ(second, 1);
}

TEST(NotificationCenter, ObserverRemovedDuringAPostIsNotCalledAfterwards) {
    NotificationCenter center;
    std::vector<std::string> seen;
    ObserverToken second;
    auto first = center.addObserver("n", [&](const Notification&) {
        seen.push_back("first");
        // Resetting second while the post is running takes effect immediately, so second is never
        // called, not even later in this same post.
        second.reset();
    });
    second = center.addObserver("n", [&](const Notification&) { seen.push_back("second"); });
    center.post("n");
    center.post("n");
    EXPECT_EQ(seen, (std::vector<std::string>{"first", "first"}));
}

TEST(NotificationCenter, ObserverMayEndItsOwnObservationWhileRunning) {
    NotificationCenter center;
    int calls = 0;
    // The token lives on the heap and the handler captures the shared pointer, so the handler can
    // reach and reset the very token that registers it.
    auto owner = std::make_shared<ObserverToken>();
    *owner = center.addObserver("n", [&, owner](const Notification&) {
        ++calls;
        owner->reset();  // destroys nothing it still uses: the handler is kept alive for the call
    });
    center.post("n");
    center.post("n");
    EXPECT_EQ(calls, 1);
}

TEST(NotificationCenter, ObserverAddedDuringAPostHearsOnlyLaterPosts) {
    NotificationCenter center;
    std::vector<ObserverToken> added;
    int late = 0;
    auto first = center.addObserver("n", [&](const Notification&) {
        // An observer added here is not called in the post that added it. The tokens are kept in
        // added so these observers stay registered. The second post adds yet another, which is
        // again skipped, so late ends at 1, not 2.
        added.push_back(center.addObserver("n", [&](const Notification&) { ++late; }));
    });
    center.post("n");
    EXPECT_EQ(late, 0);
    center.post("n");
    EXPECT_EQ(late, 1);
}

TEST(NotificationCenter, PostFromInsideAnObserverIsDeliveredAtOnce) {
    NotificationCenter center;
    std::vector<std::string> seen;
    auto outer = center.addObserver("outer", [&](const Notification&) {
        seen.push_back("outer-begin");
        // The nested post is delivered synchronously, before the outer handler continues, rather
        // than being queued.
        center.post("inner");
        seen.push_back("outer-end");
    });
    auto inner = center.addObserver("inner", [&](const Notification&) { seen.push_back("inner"); });
    center.post("outer");
    EXPECT_EQ(seen, (std::vector<std::string>{"outer-begin", "inner", "outer-end"}));
}

TEST(NotificationCenter, TokenOutlivingItsCentreIsHarmless) {
    ObserverToken token;
    {
        NotificationCenter center;
        // The centre is destroyed while this token is still active, and resetting the token
        // afterwards must neither crash nor touch the destroyed centre.
        token = center.addObserver("n", [](const Notification&) {});
    }
    token.reset();
    EXPECT_FALSE(token.active());
}
