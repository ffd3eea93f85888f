// The live engine's navigation states without the engine: each test plays the
// engine's events, in the orders the engine reports them, into one view's
// Navigations and reads what the module is told to do. No display, no
// engine: they run in milliseconds. The live tests (LiveNavigationBoundsTest,
// LiveRefusalTest...) are the engine's witnesses that the orders are its own.

#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/WebKitModule.h"
#include "platform/ui/webkit/Navigations.h"

namespace tovimar::test {
namespace {

using namespace platform::ui::webkit;
using State = NavigationState;

constexpr const char* kPage = "file:///app/www/index.html";
constexpr const char* kNext = "file:///app/www/next.html";
constexpr const char* kSite = "http://site.test/";
constexpr const char* kSlow = "http://slow.test/";

// What the module is told, in a line: each effect's kind and what it carries.
std::string said(const Effects& effects) {
    std::string out;
    for (const Effect& e : effects) {
        if (!out.empty()) out += "; ";
        switch (e.kind) {
            case Effect::Kind::Use: out += "use"; break;
            case Effect::Kind::Ignore: out += "ignore"; break;
            case Effect::Kind::AskCaller: out += e.flag ? "ask (the caller's load)" : "ask"; break;
            case Effect::Kind::GoOnWithoutThePage:
                out += std::string("go on without the page") + (e.flag ? " (started)" : "");
                break;
            case Effect::Kind::PutOtherApp:
                out += "put " + e.navigation.uri + (e.navigation.asker == Asker::MainFrame ? " (main frame" : " (frame") +
                       (e.flag ? ", hidden)" : ")");
                break;
            case Effect::Kind::ReportLoad: {
                static const char* kinds[] = {"start", "redirect", "commit", "finish", "move"};
                out += std::string(kinds[e.event]) + " " + e.uri;
                break;
            }
            case Effect::Kind::ReportFailure: out += "fail " + e.uri; break;
            case Effect::Kind::Refused: out += "refused: " + e.text; break;
            case Effect::Kind::NavigationRefused: out += "refused past the allowance"; break;
            case Effect::Kind::RoundTrip: out += "round trip " + std::to_string(e.roundTrip); break;
            case Effect::Kind::ReportMove: out += "move"; break;
            case Effect::Kind::EndTrustCheck: break;
            case Effect::Kind::SettledAfterOtherApps: out += "settled"; break;
        }
        if (e.kind == Effect::Kind::EndTrustCheck) out.resize(out.size() >= 2 ? out.size() - 2 : 0);
    }
    return out;
}

// One view's navigations and a clock, with the engine's events as the module reads them.
class NavigationStates : public ::testing::Test {
protected:
    // A navigation decision of the page, the user or the caller.
    Decision decision(const std::string& uri, bool linkOrForm = false, bool gesture = false) {
        Decision d;
        d.id = ++ids;
        d.uri = uri;
        d.linkOrForm = linkOrForm;
        d.gesture = gesture;
        d.type = linkOrForm ? TOVIMAR_WEB_LINK : TOVIMAR_WEB_OTHER;
        d.webAddress = uri.starts_with("http:") || uri.starts_with("https:");
        d.shownByTheEngine = d.webAddress || uri.starts_with("file:") || uri.starts_with("about:");
        d.loadsAnotherPageOfTheGroup = d.shownByTheEngine && uri != page.uri;
        return d;
    }
    Decision tap(const std::string& uri) { return decision(uri, true, true); }
    Decision redirect(const std::string& uri) {
        Decision d = decision(uri);
        d.redirect = true;
        return d;
    }
    Decision newWindow(const std::string& uri, bool gesture) {
        Decision d = decision(uri, true, gesture);
        d.newWindow = true;
        return d;
    }
    std::string asked(const Decision& d) {
        last = d.id;
        return said(n.asked(d, page, clock));
    }
    // The caller's answer within its call (its own loads), and the call's return.
    std::string askedAndAnswered(const Decision& d, bool use) {
        std::string out = asked(d);
        out += said(n.answered(d.id, use));
        n.askReturned(d.id);
        return out;
    }
    std::string askedThenReturned(const Decision& d) {
        std::string out = asked(d);
        n.askReturned(d.id);
        return out;
    }
    std::string answered(bool use) { return said(n.answered(last, use)); }
    std::string appLoads(const std::string& uri) { return said(n.appLoads(uri, Navigation::Request{.uri = uri})); }
    std::string started(const std::string& uri) { return said(n.started(uri, clock)); }
    std::string failed(const std::string& uri, bool cancelled = true) {
        return said(n.failed(uri, cancelled, TOVIMAR_WEB_CANCELLED, "cancelled"));
    }

    std::optional<State> state() const {
        return n.followed() ? std::optional<State>(n.followed()->state) : std::nullopt;
    }
    // The app's page is shown (a load of the caller's, all through).
    void showThePage() {
        appLoads(kPage);
        askedAndAnswered(decision(kPage), true);
        started(kPage);
        n.committed(kPage);
        n.finished(kPage);
    }
    // The user taps a link of the page to `uri`, and the caller allows it later.
    void userTapsAndTheCallerAllows(const std::string& uri) {
        n.actionBegins();
        asked(tap(uri));
        n.actionEnds();
        answered(true);
    }

    Navigations n{5};
    PageShown page{.file = true, .uri = kPage};
    Micros clock = 1'000'000;
    std::uint64_t ids = 0;
    std::uint64_t last = 0;
};

// ---- The user's tap, and the one after it ----

// The engine cancels the tap's started load before it asks about the user's
// next tap: the next tap takes its place, and the first load ends as the
// engine said (failure, then end) before the caller is asked about the next.
TEST_F(NavigationStates, TheUsersNextTapTakesThePlaceOfOneWhoseLoadTheEngineCutShortFirst) {
    showThePage();
    userTapsAndTheCallerAllows(kSlow);
    EXPECT_EQ(state(), State::Ahead);
    EXPECT_EQ(started(kPage), "start " + std::string(kPage));  // a link's load starts at the page's address
    EXPECT_EQ(state(), State::Started);

    n.actionBegins();
    EXPECT_EQ(failed(kSlow), "round trip 1");
    EXPECT_EQ(state(), State::CutShort);
    EXPECT_EQ(said(n.finished(kPage)), "");
    EXPECT_EQ(asked(tap(kNext)), "fail " + std::string(kSlow) + "; finish " + kPage + "; ask");
    EXPECT_EQ(state(), State::AwaitingAnswer);
    EXPECT_EQ(n.followed()->uri, kNext);
    // The round trip finds nothing left to learn.
    EXPECT_EQ(said(n.roundTripAnswered(1)), "");
}

// The engine may also ask about the user's next tap first and cancel the
// earlier load after: the next tap is followed, and the earlier load's
// failure is told as it comes.
TEST_F(NavigationStates, TheUsersNextTapAskedBeforeTheEarlierLoadIsCancelledIsFollowed) {
    showThePage();
    userTapsAndTheCallerAllows(kSlow);
    started(kPage);
    n.actionBegins();
    EXPECT_EQ(asked(tap(kNext)), "ask");
    EXPECT_EQ(failed(kSlow), "fail " + std::string(kSlow));
    EXPECT_EQ(state(), State::AwaitingAnswer);
    EXPECT_EQ(n.followed()->uri, kNext);
}

// A load of the tap's cut short with no newer navigation of the user's: the
// page's own navigation (refused: the load goes on without the page, its
// start told already), or the page's own step in its process, which the
// round trip shows (the same).
TEST_F(NavigationStates, ATapsLoadCutShortByThePageGoesOnWithoutThePage) {
    for (bool roundTripFirst : {false, true}) {
        SCOPED_TRACE(roundTripFirst ? "no navigation of the page's asked about" : "the page's navigation");
        n = Navigations{5};
        showThePage();
        userTapsAndTheCallerAllows(kSlow);
        started(kPage);
        EXPECT_EQ(failed(kSlow), "round trip 1");
        EXPECT_EQ(said(n.finished(kPage)), "");
        if (roundTripFirst)
            EXPECT_EQ(said(n.roundTripAnswered(1)), "go on without the page (started)");
        else
            EXPECT_EQ(asked(decision(kPage + std::string("#on"))), "ignore; go on without the page (started)");
        EXPECT_EQ(state(), State::WentOnWithoutThePage);
        // There, its decision is the caller's already, and its start was told.
        EXPECT_EQ(asked(decision(kSlow)), "use");
        EXPECT_EQ(started(kSlow), "");
        EXPECT_EQ(said(n.committed(kSlow)), "commit " + std::string(kSlow));
        EXPECT_EQ(said(n.finished(kSlow)), "finish " + std::string(kSlow));
    }
}

// A tap whose answer the caller still owes: the page's navigations meanwhile
// go nowhere, and the tap, once allowed, goes on without the page at once
// (the engine dropped it for the page's); the user's next tap takes its place.
TEST_F(NavigationStates, ATapAwaitingTheCallersAnswer) {
    showThePage();
    n.actionBegins();
    EXPECT_EQ(asked(tap(kNext)), "ask");
    const std::uint64_t first = last;
    n.actionEnds();
    EXPECT_EQ(state(), State::AwaitingAnswer);
    EXPECT_EQ(asked(decision(kSite)), "ignore");
    EXPECT_TRUE(n.followed()->cut);
    last = first;
    EXPECT_EQ(answered(true), "go on without the page");
    EXPECT_EQ(state(), State::WentOnWithoutThePage);

    // The user's next tap before the answer: the first answer concerns nobody.
    showThePage();
    n.actionBegins();
    asked(tap(kNext));
    const std::uint64_t earlier = last;
    n.actionEnds();
    n.actionBegins();
    EXPECT_EQ(asked(tap(kSite)), "ask");
    EXPECT_EQ(said(n.answered(earlier, true)), "");
    EXPECT_EQ(n.followed()->uri, kSite);
    // A refused tap replaces nothing.
    EXPECT_EQ(answered(false), "");
    EXPECT_EQ(state(), std::nullopt);
}

// The tap allowed at once (the caller answered within its call) is ahead
// straight away; the next load that starts is its, whatever address the view
// shows then; its commit ends its way ahead.
TEST_F(NavigationStates, ATapAllowedAtOnceIsAheadAndStartsAsTheNextLoad) {
    showThePage();
    n.actionBegins();
    EXPECT_EQ(askedAndAnswered(tap(kSite), true), "ask");
    EXPECT_EQ(state(), State::Ahead);
    EXPECT_TRUE(n.followed()->startsNext);
    started(kPage);
    EXPECT_EQ(state(), State::Started);
    EXPECT_FALSE(n.followed()->startsNext);
    n.committed(kSite);
    EXPECT_EQ(state(), State::Committed);
    // Committed, the page's navigations are the page's again.
    EXPECT_EQ(asked(decision(kSite + std::string("#a"))), "ask");
}

// What the user's tap is: a link or form with a gesture in the caller's
// evaluation, the first of it; a tap that loads no other page of the group
// (a move within the page, another group's page, a form sent by POST) is
// not followed.
TEST_F(NavigationStates, OnlyTheFirstLinkOrFormOfAnActionWithAGestureIsTheUsersAndOnlyAnotherPageIsFollowed) {
    showThePage();
    n.actionBegins();
    Decision moveWithin = tap(kPage + std::string("#b"));
    moveWithin.loadsAnotherPageOfTheGroup = false;
    EXPECT_EQ(asked(moveWithin), "ask");
    EXPECT_EQ(state(), State::Ended);  // (the page shown: no tap followed)
    EXPECT_EQ(asked(tap(kNext)), "ask");  // the second of the action is the page's
    EXPECT_EQ(state(), State::Ended);
    n.actionEnds();
    n.actionBegins();
    EXPECT_EQ(asked(decision(kNext, true, false)), "ask");  // no gesture: the page's
    EXPECT_EQ(state(), State::Ended);
    n.actionEnds();
    n.actionBegins();
    n.actionEnds();
    EXPECT_EQ(asked(tap(kNext)), "ask");  // after the action: the page's timers'
    EXPECT_EQ(state(), State::Ended);
}

// ---- The caller's load ----

// The caller's load, asked about at its address and allowed at once, goes
// ahead of the page; at its start, redirects and commit it is followed.
TEST_F(NavigationStates, TheCallersLoadIsAheadFromItsAskToItsCommit) {
    EXPECT_EQ(appLoads(kSite), "");
    EXPECT_EQ(state(), State::AskedByApp);
    EXPECT_EQ(askedAndAnswered(decision(kSite), true), "ask (the caller's load)");
    EXPECT_EQ(state(), State::Ahead);
    EXPECT_EQ(started(kSite), "start " + std::string(kSite));
    EXPECT_EQ(state(), State::Started);
    EXPECT_EQ(said(n.redirected(kSlow)), "redirect " + std::string(kSlow));
    EXPECT_EQ(n.followed()->uri, kSlow);
    EXPECT_EQ(said(n.committed(kSlow)), "commit " + std::string(kSlow));
    EXPECT_EQ(state(), State::Committed);
    EXPECT_EQ(said(n.finished(kSlow)), "finish " + std::string(kSlow));
    EXPECT_EQ(state(), State::Ended);
}

// A decision at the caller's address that the caller does not answer within
// its call is not its load; one it refuses replaces nothing.
TEST_F(NavigationStates, TheCallersLoadItDoesNotAnswerAtOnceOrRefusesIsNoneOfItsOwn) {
    appLoads(kSite);
    EXPECT_EQ(askedThenReturned(decision(kSite)), "ask (the caller's load)");
    EXPECT_EQ(state(), std::nullopt);
    appLoads(kSite);
    askedAndAnswered(decision(kSite), false);
    EXPECT_EQ(state(), std::nullopt);
}

// The page's own navigation while the caller's load is ahead would end it:
// the page's goes nowhere and the load goes on without the page, asked
// there again when it was not yet allowed, unasked (and its start not told
// again) once allowed or started.
TEST_F(NavigationStates, ThePagesNavigationWhileTheCallersLoadIsAheadSendsTheLoadOnWithoutThePage) {
    struct Case {
        const char* where;
        int steps;  // 0: asked for; 1: allowed; 2: started
        const char* effects;
        State then;
    } cases[] = {
        {"asked for", 0, "ignore; go on without the page", State::AskedByApp},
        {"allowed", 1, "ignore; go on without the page", State::WentOnWithoutThePage},
        {"started", 2, "ignore; go on without the page (started)", State::WentOnWithoutThePage},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        n = Navigations{5};
        showThePage();
        appLoads(kSite);
        if (c.steps >= 1) askedAndAnswered(decision(kSite), true);
        if (c.steps >= 2) started(kSite);
        EXPECT_EQ(asked(decision(kPage + std::string("#step"))), c.effects);
        EXPECT_EQ(state(), c.then);
        // What the page does next belongs to the old engine view: here, the load goes on.
        if (c.steps == 0) {
            EXPECT_EQ(askedAndAnswered(decision(kSite), true), "ask (the caller's load)");
        } else {
            EXPECT_EQ(asked(decision(kSite)), "use");
        }
        EXPECT_EQ(started(kSite), c.steps == 2 ? "" : "start " + std::string(kSite));
    }
}

// The caller's started load that the engine cancels goes on without the
// page at once: the user's tap does not take the place of the caller's own load.
TEST_F(NavigationStates, TheCallersStartedLoadCutShortGoesOnWithoutThePage) {
    showThePage();
    appLoads(kSlow);
    askedAndAnswered(decision(kSlow), true);
    started(kSlow);
    EXPECT_EQ(failed(kSlow), "go on without the page (started)");
    EXPECT_EQ(state(), State::WentOnWithoutThePage);
    // A failure of its own (not a cancel) is told, and ends it.
    showThePage();
    appLoads(kSlow);
    askedAndAnswered(decision(kSlow), true);
    started(kSlow);
    EXPECT_EQ(failed(kSlow, false), "fail " + std::string(kSlow));
    EXPECT_EQ(state(), State::Ended);
}

// The engine dropped the caller's load (ahead, not started) for a navigation
// of the page's allowed before it: it goes idle at another address, and the
// load goes on without the page. Idle at the load's address, or with the
// tap's start still to come (a download makes no load), it is a move.
TEST_F(NavigationStates, TheCallersLoadTheEngineDroppedGoesOnWhereTheTapsIsAMove) {
    showThePage();
    appLoads(kSite);
    askedAndAnswered(decision(kSite), true);
    n.busy();
    EXPECT_EQ(said(n.idle(kPage + std::string("#moved"))), "go on without the page");
    showThePage();
    appLoads(kSite + std::string("#a"));
    askedAndAnswered(decision(kSite + std::string("#a")), true);
    n.busy();
    EXPECT_EQ(said(n.idle(kSite + std::string("#a"))), "move");
    showThePage();
    n.actionBegins();
    askedAndAnswered(tap(kSite), true);
    n.busy();
    EXPECT_EQ(said(n.idle(kPage)), "move");
}

// The followed load ends where the engine shows nothing of it: a move in
// the page, a type it cannot show, a download.
TEST_F(NavigationStates, ALoadThatEndsWithoutAPageIsFollowedNoMore) {
    for (int way = 0; way < 2; ++way) {
        showThePage();
        appLoads(kSite);
        askedAndAnswered(decision(kSite), true);
        if (way == 0) n.moved(kSite);
        if (way == 1) n.endsUnshown(kSite);
        EXPECT_EQ(state(), State::Ended);
        EXPECT_EQ(asked(decision(kPage + std::string("#on"))), "ask");
    }
}

// A stop: a navigation moved to another engine view whose start was told
// ends as a stopped load; the next decision is taken for the caller's
// (the engine may still ask about a load asked for before the stop).
TEST_F(NavigationStates, AStopEndsAMovedNavigationAndTheNextDecisionIsTheCallers) {
    showThePage();
    ASSERT_TRUE(n.movesToOtherGroup("file:///app/Documents/book/1.html"));
    EXPECT_EQ(said(n.appStops()), "fail file:///app/Documents/book/1.html; finish file:///app/Documents/book/1.html");
    EXPECT_EQ(asked(decision(kSite)), "ask (the caller's load)");
}

// The page's document of another storage group moves to an engine view of
// that group, as the navigation the caller allowed and saw start: asked
// there unasked, its start not told again. Not while the caller's load is
// still to be asked about (the page's navigation that load cut short).
TEST_F(NavigationStates, ADocumentOfAnotherGroupMovesUnlessTheCallersLoadIsToCome) {
    showThePage();
    const std::string book = "file:///app/Documents/book/1.html";
    auto moving = n.movesToOtherGroup(book);
    ASSERT_TRUE(moving);
    EXPECT_EQ(said(*moving), "");
    EXPECT_EQ(state(), State::Moved);
    EXPECT_EQ(asked(decision(book)), "use");
    EXPECT_EQ(started(book), "");
    EXPECT_EQ(said(n.committed(book)), "commit " + book);
    appLoads(kSite);
    EXPECT_FALSE(n.movesToOtherGroup(book));
}

// ---- What a page may cost ----

// The page's own navigations go to the caller at the rate (ten seconds' worth
// at once, coming back at the rate); the rest are refused unasked. The
// user's navigation, the caller's loads and redirects are not counted.
TEST_F(NavigationStates, ThePagesNavigationsGoToTheCallerAtTheRate) {
    showThePage();
    for (int i = 0; i < 50; ++i) ASSERT_EQ(asked(decision(kSite)), "ask") << i;
    EXPECT_EQ(asked(decision(kSite)), "ignore; refused past the allowance");
    EXPECT_EQ(asked(redirect(kSlow)), "ask");
    n.actionBegins();
    EXPECT_EQ(asked(tap(kNext)), "ask");
    appLoads(kSite);
    EXPECT_EQ(askedAndAnswered(decision(kSite), true), "ask (the caller's load)");
    clock += 200'000;  // one comes back every fifth of a second
    EXPECT_EQ(asked(decision(kSite)), "ignore; go on without the page");  // (the caller's load is ahead: not counted)
    n.committed(kSite);
    EXPECT_EQ(asked(decision(kSite)), "ask");
    EXPECT_EQ(asked(decision(kSite)), "ignore; refused past the allowance");
}

// New windows: a web address goes to the caller (the system browser) once an
// action, with a gesture; any other opens nothing and goes to the caller.
TEST_F(NavigationStates, OneNewWindowAnAction) {
    showThePage();
    n.actionBegins();
    EXPECT_EQ(asked(newWindow(kSite, true)), "ask");
    EXPECT_EQ(asked(newWindow(kSlow, true)), "refused: " + std::string(Navigations::kNewWindow) + "; ignore");
    EXPECT_EQ(asked(newWindow("mailto:a@b.c", true)), "ask");
    n.actionBegins();
    EXPECT_EQ(asked(newWindow(kSite, false)), "refused: " + std::string(Navigations::kNewWindow) + "; ignore");
    EXPECT_EQ(asked(newWindow(kSite, true)), "ask");
}

// An outside page's navigation (or redirect) to another app's address opens
// it only on the user's action, once for it; the app's own page keeps its own.
TEST_F(NavigationStates, AnOutsidePageOpensAnotherAppOnlyOnAnActionOnce) {
    page = PageShown{.file = false, .uri = kSite};
    EXPECT_EQ(asked(decision("tel:1")), "refused: " + std::string(Navigations::kAnotherApp) + "; ignore");
    n.actionBegins();
    EXPECT_EQ(asked(decision("tel:2", false, true)), "ask");
    EXPECT_EQ(asked(redirect("tel:3")), "refused: " + std::string(Navigations::kAnotherApp) + "; ignore");
    page = PageShown{.file = true, .uri = kPage};
    EXPECT_EQ(asked(decision("tel:4")), "ask");
    EXPECT_EQ(asked(redirect("tel:5")), "ask");
}

// ---- Another app's address from the app's own page with an outside frame ----

class OtherAppStates : public NavigationStates {
protected:
    void SetUp() override {
        showThePage();
        n.outsideFrameShown();
    }
};

// The main frame's way: the engine starts it (held) and fails it at the
// address; it goes to the caller as the page's, its start and end hidden.
TEST_F(OtherAppStates, TheMainFramesWayStartsAndFailsAtTheAddressAndGoesToTheCaller) {
    EXPECT_EQ(asked(decision("tel:1")), "use; round trip 1");
    EXPECT_EQ(n.otherApps().front().state, State::AwaitingWhichFrame);
    EXPECT_EQ(n.otherApps().front().asker, Asker::Unknown);
    EXPECT_EQ(started(kPage), "");
    EXPECT_TRUE(n.heldStart());
    EXPECT_EQ(said(n.roundTripAnswered(1)), "");  // a start held: it may be this one's
    EXPECT_EQ(failed("tel:1", false), "put tel:1 (main frame, hidden)");
    EXPECT_EQ(said(n.finished(kPage)), "");
    EXPECT_FALSE(n.hidden());
    EXPECT_TRUE(n.otherApps().empty());
}

// A frame's way reports nothing: the round trip after it says whose it was;
// it opens another app only on the user's action, once for that action,
// however late its frame is known.
TEST_F(OtherAppStates, AFramesWayIsKnownByTheRoundTripAndOpensOnlyOnItsOwnAction) {
    EXPECT_EQ(asked(decision("tel:1")), "use; round trip 1");
    EXPECT_EQ(said(n.roundTripAnswered(1)), "refused: " + std::string(Navigations::kAnotherApp));
    n.actionBegins();
    asked(decision("tel:2", true, true));
    asked(decision("tel:3", true, true));
    n.actionEnds();
    n.actionBegins();  // a later action spends nothing of that one's
    n.actionEnds();
    // One round trip at a time: tel:3 came after the second went, and waits for the third.
    EXPECT_EQ(said(n.roundTripAnswered(2)), "round trip 3; put tel:2 (frame)");
    EXPECT_EQ(said(n.roundTripAnswered(3)), "refused: " + std::string(Navigations::kAnotherApp));
}

// What the round trip answered waits while a start of the main frame's is
// held: that start was another load's once its commit (or response) comes,
// and then the answered ones are frames'.
TEST_F(OtherAppStates, AFramesWayWaitsForAHeldStartToBeKnown) {
    n.actionBegins();
    asked(decision("tel:1", true, true));
    n.actionEnds();
    started(kPage);
    EXPECT_EQ(said(n.roundTripAnswered(1)), "");
    EXPECT_EQ(said(n.committed(kNext)), "start " + std::string(kPage) + "; put tel:1 (frame); commit " + kNext);
    EXPECT_FALSE(n.outsideFrame());  // a new document: its frames are to come
}

// The main frame's redirect to another app's address shows itself: the
// page's own, put to the caller as such, its load's start told already and
// its failure to come told too.
TEST_F(OtherAppStates, TheMainFramesRedirectShowsItself) {
    EXPECT_EQ(asked(decision(kSite)), "ask");
    EXPECT_EQ(started(kPage), "start " + std::string(kPage));
    EXPECT_EQ(asked(redirect("tel:9")), "use; round trip 1");
    EXPECT_EQ(said(n.redirected("tel:9")), "put tel:9 (main frame); redirect tel:9");
    EXPECT_EQ(failed("tel:9", false), "fail tel:9");
}

// A frame's redirect (no main-frame redirect by the round trip): a frame's.
TEST_F(OtherAppStates, AFramesRedirectIsAFramesWay) {
    EXPECT_EQ(asked(redirect("tel:9")), "use; round trip 1");
    EXPECT_EQ(said(n.roundTripAnswered(1)), "refused: " + std::string(Navigations::kAnotherApp));
}

// The caller's commands kept for the app's files go to it as they are (the
// engine refuses them at their start to any other document), and so do the
// page's web navigations; the caller's round trip waits for the ways to
// another app made before it, two seconds at most.
TEST_F(OtherAppStates, CommandsAndWebAddressesAreTheCallersAndTheCallersRoundTripWaits) {
    Decision command = decision("camera:open");
    command.reserved = true;
    EXPECT_EQ(asked(command), "ask");
    EXPECT_EQ(asked(decision(kSite)), "ask");
    asked(decision("tel:1"));
    EXPECT_TRUE(n.holdSettle());
    EXPECT_EQ(said(n.roundTripAnswered(1)), "refused: " + std::string(Navigations::kAnotherApp) + "; settled");
    asked(decision("tel:2"));
    EXPECT_TRUE(n.holdSettle());
    EXPECT_EQ(*n.lateAt(), clock + Navigations::kOtherAppLimit);
    EXPECT_EQ(said(n.late(clock + Navigations::kOtherAppLimit)), "settled");
    EXPECT_FALSE(n.holdSettle());
}

// What a way to another app's address costs is counted once its frame is
// known: a frame's, however many, spend none of the page's allowance; the
// page's own spends it as any navigation of the page's (the user's none),
// and past it goes nowhere.
TEST_F(OtherAppStates, AWaysCostIsCountedOnceItsFrameIsKnown) {
    EXPECT_EQ(asked(decision("made0:up")), "use; round trip 1");
    for (int i = 1; i < 60; ++i) ASSERT_EQ(asked(decision("made" + std::to_string(i) + ":up")), "use") << i;
    std::string frames = said(n.roundTripAnswered(1));
    EXPECT_EQ(frames.substr(0, 13), "round trip 2;") << frames;
    frames = said(n.roundTripAnswered(2));
    EXPECT_TRUE(n.otherApps().empty());
    for (int i = 0; i < 50; ++i) ASSERT_EQ(asked(decision(kSite)), "ask") << i;
    // The allowance is spent: the page's own way goes nowhere, the user's does.
    asked(decision("tel:1"));
    started(kPage);
    EXPECT_EQ(failed("tel:1", false), "refused past the allowance");
    said(n.finished(kPage));
    n.actionBegins();
    asked(tap("tel:2"));
    started(kPage);
    EXPECT_EQ(failed("tel:2", false), "put tel:2 (main frame, hidden)");
}

// The page's process ended, or a new engine view: nothing awaits.
TEST_F(OtherAppStates, ANewProcessOrEngineViewAwaitsNothing) {
    asked(decision("tel:1"));
    started(kPage);
    EXPECT_EQ(said(n.processEnded()), "");
    EXPECT_TRUE(n.otherApps().empty());
    EXPECT_FALSE(n.heldStart());
    asked(decision("tel:2"));
    said(n.engineViewReplaced());
    EXPECT_TRUE(n.otherApps().empty());
    EXPECT_FALSE(n.outsideFrame());
}

// A page's process that ends takes the tap's load cut short with it (the
// caller hears of the end instead).
TEST_F(NavigationStates, AProcessEndTakesTheLoadCutShort) {
    showThePage();
    userTapsAndTheCallerAllows(kSlow);
    started(kPage);
    failed(kSlow);
    EXPECT_EQ(said(n.processEnded()), "");
    EXPECT_EQ(state(), std::nullopt);
}

}  // namespace
}  // namespace tovimar::test
