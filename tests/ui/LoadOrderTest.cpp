#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/LoadOrder.h"

using platform::Task;
using platform::ui::LoadOrder;

namespace {

using Log = std::vector<std::string>;

// Two or three views (the sources) whose loads end when a test says so, on a
// clock the test moves; what the order hands over is run at once, so the log
// is the order in which the run loop would get the views' events.
struct Views {
    double now = 100;
    std::map<std::string, bool> underWay;
    Log log;
    LoadOrder order{[] { return 5.0; }, [this] { return now; }, [](Task task) { task(); }};

    const void* source(const std::string& name) { return &underWay[name]; }
    void ask(const std::string& name, std::uint64_t turn) {
        underWay[name] = true;
        order.asked(source(name), turn, [this, name] { return underWay[name]; });
    }
    // The view's event: to the log now, or when the order lets it go.
    void event(const std::string& name, const std::string& what) {
        Task task = [this, line = name + " " + what] { log.push_back(line); };
        if (!order.holdBack(source(name), task)) task();
    }
    // The views asked for loads in this order, in one turn.
    void askInOrder(std::uint64_t turn, std::initializer_list<const char*> names) {
        for (const char* name : names) ask(name, turn);
    }
    // A later event of the view goes at once: nothing holds it back any more.
    void expectGoesAtOnce(const std::string& name) {
        event(name, "console");
        EXPECT_EQ(log.back(), name + " console");
    }
    // The view's load ends with this event (as the engine's does: its state first, then the event).
    void end(const std::string& name, const std::string& what = "finish") {
        underWay[name] = false;
        event(name, what);
        order.release();
    }
};

TEST(LoadOrder, LoadsAskedForInOneTurnEndInTheOrderTheyWereAskedFor) {
    Views v;
    v.askInOrder(1, {"map", "site"});
    v.event("site", "start");
    v.end("site");
    EXPECT_EQ(v.log, Log{});
    EXPECT_TRUE(v.order.holds(v.source("site")));
    v.event("map", "start");
    EXPECT_EQ(v.log, Log{"map start"});
    v.end("map");
    EXPECT_EQ(v.log, (Log{"map start", "map finish", "site start", "site finish"}));
    EXPECT_FALSE(v.order.holds(v.source("site")));
    v.expectGoesAtOnce("site");
}

TEST(LoadOrder, AViewWaitsForEveryEarlierLoadOfItsTurnAndKeepsItsOwnOrder) {
    Views v;
    v.askInOrder(7, {"a", "b", "c"});
    v.event("c", "start");
    v.end("c");
    v.end("b");
    EXPECT_EQ(v.log, Log{});
    v.end("a");
    EXPECT_EQ(v.log, (Log{"a finish", "b finish", "c start", "c finish"}));
}

TEST(LoadOrder, AViewBehindAnotherThatWaitsWaitsUntilThatOnesEventsWent) {
    Views v;
    v.askInOrder(1, {"a", "b", "c"});
    // b's load is over, but its end waits for a: c waits for b's end to go.
    v.end("b");
    v.end("c");
    EXPECT_EQ(v.log, Log{});
    v.end("a");
    EXPECT_EQ(v.log, (Log{"a finish", "b finish", "c finish"}));
}

TEST(LoadOrder, LoadsOfDifferentTurnsDoNotWaitForEachOther) {
    Views v;
    v.ask("slow", 1);
    v.ask("quick", 2);
    v.end("quick");
    EXPECT_EQ(v.log, Log{"quick finish"});
    EXPECT_EQ(v.order.secondsToLimit(), std::nullopt);
}

TEST(LoadOrder, ALoadThatPassesTheLimitHoldsNothingBackAfterIt) {
    Views v;
    v.askInOrder(1, {"stuck", "site"});
    v.end("site");
    EXPECT_EQ(v.order.secondsToLimit(), 5.0);
    v.now += 4.9;
    v.order.release();
    EXPECT_EQ(v.log, Log{});
    EXPECT_NEAR(*v.order.secondsToLimit(), 0.1, 1e-9);
    v.now += 0.1;
    v.order.release();
    EXPECT_EQ(v.log, Log{"site finish"});
    EXPECT_EQ(v.order.secondsToLimit(), std::nullopt);
    // Nor do later events of the views after the stuck one.
    v.expectGoesAtOnce("site");
}

TEST(LoadOrder, OnlyALoadThatStillHoldsBackSetsTheTimeToWait) {
    Views v;
    v.ask("stuck", 1);
    v.now += 3;
    v.askInOrder(1, {"slow", "site"});
    v.end("site");
    v.now += 2.5;
    // The stuck load passed its limit; the slow one holds the site back 2.5 s more.
    EXPECT_NEAR(*v.order.secondsToLimit(), 2.5, 1e-9);
    v.order.release();
    EXPECT_EQ(v.log, Log{});
}

TEST(LoadOrder, AViewAskedAgainKeepsItsPlaceInTheTurnAndMovesOnInALaterOne) {
    Views v;
    v.ask("map", 1);
    v.ask("site", 1);
    v.ask("site", 1);  // a newer load of the same view, in the same turn
    v.end("site");
    EXPECT_EQ(v.log, Log{});
    // The map asked again in a later turn: its earlier load, which the site waited for, is replaced.
    v.ask("map", 2);
    v.order.release();
    EXPECT_EQ(v.log, Log{"site finish"});
}

TEST(LoadOrder, AViewThatGoesHandsOverWhatItHeldAndHoldsNothingBack) {
    Views v;
    v.askInOrder(1, {"a", "b", "c"});
    v.end("b");
    v.end("c");
    v.order.forget(v.source("b"));
    EXPECT_EQ(v.log, Log{"b finish"});
    v.end("a");
    EXPECT_EQ(v.log, (Log{"b finish", "a finish", "c finish"}));
}

TEST(LoadOrder, AViewNeverAskedForALoadIsNotHeld) {
    Views v;
    v.ask("a", 1);
    v.event("page", "console");
    EXPECT_EQ(v.log, Log{"page console"});
}

}  // namespace
