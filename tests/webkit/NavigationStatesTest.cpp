// The live engine's navigation states without the engine: each test plays the
// engine's events, in the orders the engine reports them, into one view's
// Navigations and compares, for every event it plays, the whole list of what
// the module is told to do, in order, and where the followed navigation then
// stands. No display, no engine: they run in milliseconds. The live tests
// (LiveNavigationBoundsTest, LiveRefusalTest...) are the engine's witnesses
// that the orders are its own.

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/ui/WebKitModule.h"
#include "platform/ui/webkit/Navigations.h"

namespace tovimar::test {
namespace {

using namespace platform::ui::webkit;
using State = NavigationState;
using Lines = std::vector<std::string>;

constexpr const char* kPage = "file:///app/www/index.html";
constexpr const char* kNext = "file:///app/www/next.html";
constexpr const char* kSite = "http://site.test/";
constexpr const char* kSlow = "http://slow.test/";
constexpr const char* kBook = "file:///app/Documents/book/1.html";

std::string reasonName(int reason) {
    switch (reason) {
        case TOVIMAR_WEB_CANCELLED: return "cancelled";
        case TOVIMAR_WEB_FAILED: return "failed";
        case TOVIMAR_WEB_UNTRUSTED: return "untrusted";
        default: return std::to_string(reason);
    }
}

// What the module is told, in a line: every effect, in order, with what it carries.
std::string said(const Effects& effects) {
    if (effects.empty()) return "nothing";
    std::string out;
    for (const Effect& e : effects) {
        if (!out.empty()) out += "; ";
        switch (e.kind) {
            case Effect::Kind::Use: out += "use"; break;
            case Effect::Kind::Ignore: out += "ignore"; break;
            case Effect::Kind::AskCaller:
                out += e.flag ? "ask (the caller's load " + std::to_string(e.appLoad) + ")" : "ask";
                break;
            case Effect::Kind::GoOnWithoutThePage:
                out += std::string("go on without the page") + (e.flag ? " (started)" : "") + " with " +
                       e.navigation.request.uri;
                break;
            case Effect::Kind::PutOtherApp:
                out += "put " + e.navigation.uri + " (" +
                       (e.navigation.asker == Asker::MainFrame ? "main frame" : "frame") + (e.flag ? ", hidden" : "") +
                       (e.navigation.redirect ? ", redirect" : "") + ")";
                break;
            case Effect::Kind::ReportLoad: {
                static const char* kinds[] = {"start", "redirect", "commit", "finish", "move"};
                out += std::string(kinds[e.event]) + " " + e.uri;
                break;
            }
            case Effect::Kind::ReportFailure: out += "fail " + e.uri + " (" + reasonName(e.reason) + ": " + e.text + ")"; break;
            case Effect::Kind::Refused: out += "refused: " + e.text; break;
            case Effect::Kind::NavigationRefused: out += "counted past the allowance"; break;
            case Effect::Kind::OwnNavigationRefused: out += "refused past the allowance: " + e.uri; break;
            case Effect::Kind::RoundTrip: out += "round trip " + std::to_string(e.roundTrip); break;
            case Effect::Kind::ReportMove: out += "move"; break;
            case Effect::Kind::CheckTrust: out += "check the certificate of " + e.uri; break;
            case Effect::Kind::CancelTrustCheck: out += "cancel the check"; break;
            case Effect::Kind::SettledAfterOtherApps: out += "settled"; break;
        }
    }
    return out;
}

// A decision as a test names it: its address and how it comes.
std::string describe(const Decision& d) {
    std::vector<std::string> tags;
    if (d.type == TOVIMAR_WEB_LINK) tags.emplace_back("link");
    if (d.gesture) tags.emplace_back("gesture");
    if (d.redirect) tags.emplace_back("redirect");
    if (d.newWindow) tags.emplace_back("new window");
    if (d.reserved) tags.emplace_back("command");
    if (d.method != "GET") tags.push_back(d.method);
    std::string out = d.uri;
    for (std::size_t i = 0; i < tags.size(); ++i) out += (i == 0 ? " (" : ", ") + tags[i];
    return out + (tags.empty() ? "" : ")");
}

// One view's navigations and a clock. Every event the test plays is noted
// with the effects it returned and where the followed navigation then stands
// (`played` hands the notes over).
class NavigationStates : public ::testing::Test {
protected:
    // A navigation decision of the page, the user or the caller.
    Decision decision(const std::string& uri, bool link = false, bool gesture = false) {
        Decision d;
        d.id = ++ids;
        d.uri = uri;
        d.gesture = gesture;
        d.type = link ? TOVIMAR_WEB_LINK : TOVIMAR_WEB_OTHER;
        d.linkOrForm = link;
        d.webAddress = uri.starts_with("http:") || uri.starts_with("https:");
        d.fileAddress = uri.starts_with("file:");
        d.shownByTheEngine = d.webAddress || d.fileAddress || uri.starts_with("about:");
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
    // One of the caller's commands, which only documents of files may send.
    Decision command(const std::string& uri, bool gesture = false) {
        Decision d = decision(uri, false, gesture);
        d.reserved = true;
        return d;
    }

    // ---- The events, each noted ----
    void note(const std::string& event, const Effects& effects) {
        for (const Effect& e : effects)
            if (e.kind == Effect::Kind::RoundTrip) trip = e.roundTrip;
        log.push_back(event + " -> " + said(effects) + " | " + where());
    }
    void note(const std::string& event) { log.push_back(event + " | " + where()); }
    std::string where() const { return n.followed() ? stateName(n.followed()->state) : "none"; }

    void appLoads(const std::string& uri) { note("app loads " + uri, n.appLoads(uri, Navigation::Request{.uri = uri})); }
    void appLoadsAnywhere() { note("app loads (no address known)", n.appLoads(std::nullopt, Navigation::Request{})); }
    void appLoadsPosting(const std::string& uri, const std::string& postsTo) {
        note("app loads " + uri + " posting to " + postsTo, n.appLoads(uri, Navigation::Request{.uri = uri}, postsTo));
    }
    void appStops() { note("app stops", n.appStops()); }
    // The caller's evaluation (a page call of the app's), and the user's tap (a click the caller makes for the user).
    void actionBegins() {
        n.actionBegins();
        note("action begins");
    }
    void tapBegins() {
        n.actionBegins(true);
        note("tap begins");
    }
    void actionEnds() { note("action ends", n.actionEnds()); }
    void asked(const Decision& d) {
        last = d.id;
        note("asked " + describe(d), n.asked(d, page, clock));
    }
    void answered(bool use) { answeredTo(last, use); }
    void answeredTo(std::uint64_t id, bool use) { note(use ? "answered yes" : "answered no", n.answered(id, use)); }
    // The caller's answer within its call (its own loads).
    void askedAndAnswered(const Decision& d, bool use) {
        asked(d);
        answered(use);
    }
    void started(const std::string& uri) { note("started " + uri, n.started(uri, clock)); }
    void redirected(const std::string& uri) { note("redirected " + uri, n.redirected(uri)); }
    void committed(const std::string& uri) { note("committed " + uri, n.committed(uri)); }
    void finished(const std::string& uri) { note("finished " + uri, n.finished(uri)); }
    void failed(const std::string& uri, bool cancelled = true) {
        note(std::string(cancelled ? "cancelled " : "failed ") + uri,
             n.failed(uri, cancelled, cancelled ? TOVIMAR_WEB_CANCELLED : TOVIMAR_WEB_FAILED, "the engine's"));
    }
    // A failure whose transfer was cancelled under it (maybe a certificate the engine refused).
    void transferCancelled(const std::string& uri) {
        note("transfer cancelled " + uri, n.failed(uri, false, TOVIMAR_WEB_CANCELLED, "the engine's", true));
    }
    void trustChecked(bool untrusted) {
        note(untrusted ? "checked: untrusted" : "checked: not untrusted", n.trustChecked(untrusted, "nobody vouches"));
    }
    void response() { note("response", n.mainFrameResponse()); }
    void busy() {
        n.busy();
        note("busy");
    }
    void idle(const std::string& uri) { note("idle at " + uri, n.idle(uri)); }
    void moved(const std::string& uri) {
        n.moved(uri);
        note("moved to " + uri);
    }
    void endsUnshown(const std::string& uri) {
        n.endsUnshown(uri);
        note("ends unshown " + uri);
    }
    void roundTripAnswered(std::uint64_t id) { note("round trip " + std::to_string(id) + " answered", n.roundTripAnswered(id)); }
    void processEnded() { note("process ended", n.processEnded()); }
    void outsideFrameShown() {
        n.outsideFrameShown();
        note("outside frame shown");
    }
    void movesToOtherGroup(const std::string& uri) {
        auto effects = n.movesToOtherGroup(uri);
        if (effects)
            note("moves to another group " + uri, *effects);
        else
            log.push_back("moves to another group " + uri + " -> (stays) | " + where());
    }
    void engineViewReplaced() { note("engine view replaced", n.engineViewReplaced()); }
    void holdSettle() { log.push_back(std::string("settle ") + (n.holdSettle() ? "held" : "not held") + " | " + where()); }
    void late(Micros at) { note("late at " + std::to_string(at), n.late(at)); }

    // What was played since the last call, each event with its effects.
    Lines played() { return std::exchange(log, {}); }
    // What was played from note `from` on (a step of a test's, checked on its own).
    Lines playedFrom(std::size_t from) {
        Lines out(log.begin() + static_cast<std::ptrdiff_t>(from), log.end());
        log.resize(from);
        return out;
    }

    // The page (`page`: the app's by default) is shown, a load of the caller's all through.
    void showThePage() {
        const std::string uri = page.uri;
        const std::size_t from = log.size();
        appLoads(uri);
        const std::string number = std::to_string(n.lastAppLoad());
        askedAndAnswered(decision(uri), true);
        started(uri);
        committed(uri);
        finished(uri);
        EXPECT_EQ(playedFrom(from), (Lines{
                                "app loads " + uri + " -> nothing | asked by the app",
                                "asked " + uri + " -> ask (the caller's load " + number + ") | awaiting the app's answer",
                                "answered yes -> use | ahead",
                                "started " + uri + " -> start " + uri + " | started",
                                "committed " + uri + " -> commit " + uri + " | committed",
                                "finished " + uri + " -> finish " + uri + " | ended",
                            }));
    }
    // The user taps a link of the page to `uri`, the tap's round trip
    // answers, and the caller allows it later.
    void userTapsAndTheCallerAllows(const std::string& uri) {
        const std::string before = where();
        const std::size_t from = log.size();
        tapBegins();
        asked(tap(uri));
        actionEnds();
        const std::string actionTrip = std::to_string(trip);
        roundTripAnswered(trip);
        answered(true);
        EXPECT_EQ(playedFrom(from), (Lines{
                                "tap begins | " + before,
                                "asked " + uri + " (link, gesture) -> ask | awaiting the app's answer",
                                "action ends -> round trip " + actionTrip + " | awaiting the app's answer",
                                "round trip " + actionTrip + " answered -> nothing | awaiting the app's answer",
                                "answered yes -> use | ahead",
                            }));
    }
    // The user's tap that starts nothing, and its round trip.
    void aTapThatStartsNothing() {
        const std::string before = where();
        const std::size_t from = log.size();
        tapBegins();
        actionEnds();
        const std::string actionTrip = std::to_string(trip);
        roundTripAnswered(trip);
        EXPECT_EQ(playedFrom(from), (Lines{
                                "tap begins | " + before,
                                "action ends -> round trip " + actionTrip + " | " + before,
                                "round trip " + actionTrip + " answered -> nothing | " + before,
                            }));
    }

    Navigations n{5};
    PageShown page{.file = true, .uri = kPage};
    Micros clock = 1'000'000;
    std::uint64_t ids = 0;
    std::uint64_t last = 0;  // the last decision asked about
    std::uint64_t trip = 0;  // the last round trip asked for
    Lines log;
};

using namespace std::string_literals;

// ---- The user's tap, and the one after it ----

// The engine cancels the tap's started load before it asks about the user's
// next tap: the next tap takes its place, and the first load ends as the
// engine said (failure, then end) before the caller is asked about the next.
TEST_F(NavigationStates, TheUsersNextTapTakesThePlaceOfOneWhoseLoadTheEngineCutShortFirst) {
    showThePage();
    userTapsAndTheCallerAllows(kSlow);
    started(kPage);  // a link's load starts at the page's address
    tapBegins();
    failed(kSlow);
    finished(kPage);
    asked(tap(kNext));
    roundTripAnswered(2);  // it finds nothing left to learn
    EXPECT_EQ(played(), (Lines{
                            "started "s + kPage + " -> start " + kPage + " | started",
                            "tap begins | started",
                            "cancelled "s + kSlow + " -> round trip 2 | cut short",
                            "finished "s + kPage + " -> nothing | cut short",
                            "asked "s + kNext + " (link, gesture) -> fail " + kSlow + " (cancelled: the engine's); finish " +
                                kPage + "; ask | awaiting the app's answer",
                            "round trip 2 answered -> nothing | awaiting the app's answer",
                        }));
    EXPECT_EQ(n.followed()->uri, kNext);
}

// The engine may also ask about the user's next tap first and cancel the
// earlier load after: the next tap is followed, and the earlier load's
// failure is told as it comes.
TEST_F(NavigationStates, TheUsersNextTapAskedBeforeTheEarlierLoadIsCancelledIsFollowed) {
    showThePage();
    userTapsAndTheCallerAllows(kSlow);
    started(kPage);
    tapBegins();
    asked(tap(kNext));
    failed(kSlow);
    EXPECT_EQ(played(), (Lines{
                            "started "s + kPage + " -> start " + kPage + " | started",
                            "tap begins | started",
                            "asked "s + kNext + " (link, gesture) -> ask | awaiting the app's answer",
                            "cancelled "s + kSlow + " -> fail " + kSlow + " (cancelled: the engine's) | awaiting the app's answer",
                        }));
    EXPECT_EQ(n.followed()->uri, kNext);
}

// A load of the tap's cut short with no newer navigation of the user's: the
// page's own navigation (refused: the load goes on without the page, its
// start told already), or the page's own step in its process, which the
// round trip shows (the same). There, its decision is the caller's already,
// and its start was told.
TEST_F(NavigationStates, ATapsLoadCutShortByThePageGoesOnWithoutThePage) {
    for (bool roundTripFirst : {false, true}) {
        SCOPED_TRACE(roundTripFirst ? "no navigation of the page's asked about" : "the page's navigation");
        n = Navigations{5};
        showThePage();
        userTapsAndTheCallerAllows(kSlow);
        started(kPage);
        failed(kSlow);
        finished(kPage);
        if (roundTripFirst)
            roundTripAnswered(2);
        else
            asked(decision(kPage + "#on"s));
        busy();
        idle(kPage);  // (the new engine view's load, its start told, is under way)
        asked(decision(kSlow));
        started(kSlow);
        committed(kSlow);
        finished(kSlow);
        idle(kSlow);
        const std::string goesOn = "go on without the page (started) with "s + kSlow + " | gone on without the page";
        EXPECT_EQ(played(), (Lines{
                                "started "s + kPage + " -> start " + kPage + " | started",
                                "cancelled "s + kSlow + " -> round trip 2 | cut short",
                                "finished "s + kPage + " -> nothing | cut short",
                                roundTripFirst ? "round trip 2 answered -> " + goesOn
                                               : "asked "s + kPage + "#on -> ignore; " + goesOn,
                                "busy | gone on without the page",
                                "idle at "s + kPage + " -> nothing | gone on without the page",
                                "asked "s + kSlow + " -> use | gone on without the page",
                                "started "s + kSlow + " -> nothing | gone on without the page",
                                "committed "s + kSlow + " -> commit " + kSlow + " | committed",
                                "finished "s + kSlow + " -> finish " + kSlow + " | ended",
                                "idle at "s + kSlow + " -> nothing | ended",  // (a load started since busy)
                            }));
    }
}

// The round trip that shows the page's own step ended the tap's load is one
// asked after the cancel: one asked before it (the action's) says nothing of it.
TEST_F(NavigationStates, ATapsLoadCutShortWaitsForTheRoundTripAskedAfterTheCancel) {
    showThePage();
    tapBegins();
    askedAndAnswered(tap(kSlow), true);
    actionEnds();
    started(kPage);
    failed(kSlow);
    roundTripAnswered(1);
    roundTripAnswered(2);
    EXPECT_EQ(played(), (Lines{
                            "tap begins | ended",
                            "asked "s + kSlow + " (link, gesture) -> ask | awaiting the app's answer",
                            "answered yes -> use | ahead",
                            "action ends -> round trip 1 | ahead",
                            "started "s + kPage + " -> start " + kPage + " | started",
                            "cancelled "s + kSlow + " -> nothing | cut short",
                            "round trip 1 answered -> round trip 2 | cut short",
                            "round trip 2 answered -> go on without the page (started) with "s + kSlow +
                                " | gone on without the page",
                        }));
}

// A tap whose answer the caller still owes: the page's navigations meanwhile
// go nowhere, and the tap, once allowed, goes on without the page at once
// (the engine dropped it for the page's, or, for a frame's, would load it
// here too: its decision here is refused); the user's next tap takes its place.
TEST_F(NavigationStates, ATapAwaitingTheCallersAnswer) {
    showThePage();
    tapBegins();
    asked(tap(kNext));
    const std::uint64_t first = last;
    actionEnds();
    roundTripAnswered(1);
    asked(decision(kSite));
    answeredTo(first, true);
    EXPECT_EQ(played(), (Lines{
                            "tap begins | ended",
                            "asked "s + kNext + " (link, gesture) -> ask | awaiting the app's answer",
                            "action ends -> round trip 1 | awaiting the app's answer",
                            "round trip 1 answered -> nothing | awaiting the app's answer",
                            "asked "s + kSite + " -> ignore | awaiting the app's answer",
                            "answered yes -> ignore; go on without the page with "s + kNext + " | gone on without the page",
                        }));

    // The user's next tap before the answer: the first answer goes as the
    // caller gave it and changes nothing; a refused tap replaces nothing.
    showThePage();
    tapBegins();
    asked(tap(kNext));
    const std::uint64_t earlier = last;
    tapBegins();
    asked(tap(kSite));
    answeredTo(earlier, true);
    answered(false);
    EXPECT_EQ(played(), (Lines{
                            "tap begins | ended",
                            "asked "s + kNext + " (link, gesture) -> ask | awaiting the app's answer",
                            "tap begins | awaiting the app's answer",
                            "asked "s + kSite + " (link, gesture) -> ask | awaiting the app's answer",
                            "answered yes -> use | awaiting the app's answer",
                            "answered no -> ignore | none",
                        }));
}

// The tap allowed at once (the caller answered within its call) is ahead
// straight away; the next load that starts is its, whatever address the view
// shows then; its commit ends its way ahead, and the page's navigations are
// the page's again.
TEST_F(NavigationStates, ATapAllowedAtOnceIsAheadAndStartsAsTheNextLoad) {
    showThePage();
    tapBegins();
    askedAndAnswered(tap(kSite), true);
    EXPECT_TRUE(n.followed()->startsNext);
    started(kPage);
    EXPECT_FALSE(n.followed()->startsNext);
    committed(kSite);
    asked(decision(kSite + "#a"s));
    answered(false);  // the caller's answer to the page's navigation goes as it is
    EXPECT_EQ(played(), (Lines{
                            "tap begins | ended",
                            "asked "s + kSite + " (link, gesture) -> ask | awaiting the app's answer",
                            "answered yes -> use | ahead",
                            "started "s + kPage + " -> start " + kPage + " | started",
                            "committed "s + kSite + " -> commit " + kSite + " | committed",
                            "asked "s + kSite + "#a -> ask | committed",
                            "answered no -> ignore | committed",
                        }));
}

// The user's navigation, in any of the caller's evaluations (a page call of
// the app's, the user's tap): the first link followed or form sent with the
// user's gesture while it runs. It is followed as the user's tap when it
// loads another page of the group (not a move within the page, another
// group's page, a form sent by POST).
TEST_F(NavigationStates, OnlyTheFirstLinkOrFormWithTheGestureOfAnActionIsTheUsersAndOnlyAnotherPageIsFollowed) {
    showThePage();
    actionBegins();
    Decision moveWithin = tap(kPage + "#b"s);
    moveWithin.loadsAnotherPageOfTheGroup = false;
    asked(moveWithin);
    asked(tap(kNext));  // the second of the action is the page's
    actionEnds();
    actionBegins();
    asked(decision(kNext, true, false));  // no gesture: the page's
    actionEnds();
    actionBegins();
    actionEnds();
    asked(tap(kNext));  // after the action: the page's timers'
    actionBegins();
    asked(tap(kNext));
    EXPECT_EQ(played(), (Lines{
                            "action begins | ended",
                            "asked "s + kPage + "#b (link, gesture) -> ask | ended",
                            "asked "s + kNext + " (link, gesture) -> ask | ended",
                            "action ends -> nothing | ended",
                            "action begins | ended",
                            "asked "s + kNext + " (link) -> ask | ended",
                            "action ends -> nothing | ended",
                            "action begins | ended",
                            "action ends -> nothing | ended",
                            "asked "s + kNext + " (link, gesture) -> ask | ended",
                            "action begins | ended",
                            "asked "s + kNext + " (link, gesture) -> ask | awaiting the app's answer",
                        }));
}

// A script's navigation with the user's gesture is the user's when the user
// tapped: a command the tapped button's handler sends goes to the caller
// whatever the page spent, also when the engine asks about it after the
// evaluation has returned (the engine goes to a location a script set on its
// next task), up to the round trip asked at the tap's end. The next with the
// gesture, one after that round trip (or after the page's process ended, or
// in a new engine view), and one the page starts in a page call of the app's
// (a page looping from a gesture it got once carries it on) are the page's.
TEST_F(NavigationStates, AScriptsNavigationWithTheGestureIsTheUsersUpToTheTapsRoundTrip) {
    showThePage();
    for (int i = 0; i < 50; ++i) {
        asked(command("torchstatus:" + std::to_string(i)));
        ASSERT_EQ(played(), Lines{"asked torchstatus:" + std::to_string(i) + " (command) -> ask | ended"});
    }
    asked(command("torchstatus:past"));
    actionBegins();
    asked(command("torchstatus:call", true));
    actionEnds();
    tapBegins();
    actionEnds();
    asked(command("torchstatus:tap", true));
    asked(command("torchstatus:again", true));
    roundTripAnswered(1);
    aTapThatStartsNothing();
    asked(command("torchstatus:late", true));
    tapBegins();
    actionEnds();
    processEnded();
    asked(command("torchstatus:ended", true));
    tapBegins();
    actionEnds();
    engineViewReplaced();
    asked(command("torchstatus:replaced", true));
    const auto refused = [](const std::string& command) {
        return "asked " + command + " (gesture, command) -> ignore; refused past the allowance: " + command + " | ended";
    };
    EXPECT_EQ(played(), (Lines{
                            "asked torchstatus:past (command) -> ignore; refused past the allowance: torchstatus:past | ended",
                            "action begins | ended",
                            refused("torchstatus:call"),
                            "action ends -> nothing | ended",
                            "tap begins | ended",
                            "action ends -> round trip 1 | ended",
                            "asked torchstatus:tap (gesture, command) -> ask | ended",
                            refused("torchstatus:again"),
                            "round trip 1 answered -> nothing | ended",
                            refused("torchstatus:late"),
                            "tap begins | ended",
                            "action ends -> round trip 3 | ended",
                            "process ended -> nothing | ended",
                            refused("torchstatus:ended"),
                            "tap begins | ended",
                            "action ends -> round trip 4 | ended",
                            "engine view replaced -> nothing | ended",
                            refused("torchstatus:replaced"),
                        }));
}

// ---- The caller's load ----

// The caller's load, asked about at its address and allowed at once, goes
// ahead of the page; at its start, redirects and commit it is followed.
TEST_F(NavigationStates, TheCallersLoadIsAheadFromItsAskToItsCommit) {
    appLoads(kSite);
    askedAndAnswered(decision(kSite), true);
    started(kSite);
    redirected(kSlow);
    EXPECT_EQ(n.followed()->uri, kSlow);
    committed(kSlow);
    finished(kSlow);
    EXPECT_EQ(played(), (Lines{
                            "app loads "s + kSite + " -> nothing | asked by the app",
                            "asked "s + kSite + " -> ask (the caller's load 1) | awaiting the app's answer",
                            "answered yes -> use | ahead",
                            "started "s + kSite + " -> start " + kSite + " | started",
                            "redirected "s + kSlow + " -> redirect " + kSlow + " | started",
                            "committed "s + kSlow + " -> commit " + kSlow + " | committed",
                            "finished "s + kSlow + " -> finish " + kSlow + " | ended",
                        }));
}

// Which decision is a load of the caller's is decided here, by the order and
// the addresses the caller asked for: a refused one replaces nothing; one
// asked for before a newer one that the engine still asks about is the
// caller's too (the newer is followed); the post of a page the caller has
// post a form is the load's second step, a form sent by POST to its address
// (a GET there is the page's own).
TEST_F(NavigationStates, TheCallersLoadsAreKnownByTheirOrderAndAddress) {
    appLoads(kSite);
    askedAndAnswered(decision(kSite), false);
    appLoads(kSite);
    appLoads(kSlow);
    askedAndAnswered(decision(kSite), true);
    askedAndAnswered(decision(kSlow), true);
    EXPECT_EQ(played(), (Lines{
                            "app loads "s + kSite + " -> nothing | asked by the app",
                            "asked "s + kSite + " -> ask (the caller's load 1) | awaiting the app's answer",
                            "answered no -> ignore | none",
                            "app loads "s + kSite + " -> nothing | asked by the app",
                            "app loads "s + kSlow + " -> nothing | asked by the app",
                            "asked "s + kSite + " -> ask (the caller's load 2) | asked by the app",
                            "answered yes -> use | asked by the app",
                            "asked "s + kSlow + " -> ask (the caller's load 3) | awaiting the app's answer",
                            "answered yes -> use | ahead",
                        }));

    // A redirect to the address of a load asked for is not that load; the
    // loads asked for before the one asked about will not be asked about.
    appLoads(kSlow);
    asked(redirect(kSlow));
    appLoads(kNext);
    askedAndAnswered(decision(kNext), true);
    asked(decision(kSlow));
    EXPECT_EQ(played(), (Lines{
                            "app loads "s + kSlow + " -> nothing | asked by the app",
                            "asked "s + kSlow + " (redirect) -> ask | asked by the app",
                            "app loads "s + kNext + " -> nothing | asked by the app",
                            "asked "s + kNext + " -> ask (the caller's load 5) | awaiting the app's answer",
                            "answered yes -> use | ahead",
                            "asked "s + kSlow + " -> ignore; round trip 1 | ahead",
                        }));
    n = Navigations{5};
    appLoadsPosting("about:blank", kSite);
    askedAndAnswered(decision("about:blank"), true);
    started("about:blank");
    committed("about:blank");
    asked(decision(kSite));
    Decision post = decision(kSite);
    post.method = "POST";
    post.type = TOVIMAR_WEB_FORM;
    post.linkOrForm = true;
    asked(post);
    EXPECT_EQ(played(), (Lines{
                            "app loads about:blank posting to "s + kSite + " -> nothing | asked by the app",
                            "asked about:blank -> ask (the caller's load 1) | awaiting the app's answer",
                            "answered yes -> use | ahead",
                            "started about:blank -> start about:blank | started",
                            "committed about:blank -> commit about:blank | committed",
                            "asked "s + kSite + " -> ask | committed",
                            "asked "s + kSite + " (POST) -> ask (the caller's load 2) | committed",
                        }));
}

// The page's own navigation while the caller's load is ahead of the page:
// not yet asked about, the load goes on without the page, asked there again;
// allowed, with its start still to come, it goes on without the page once the
// round trip shows the engine dropped it (no start by then), and stays where
// it is when it starts; started, a move within the page shown (maybe the main
// frame's) sends it on without the page, its start not told again, and a
// navigation to another document (a frame's: the engine would have cancelled
// the load first for the main frame's) leaves it alone.
TEST_F(NavigationStates, ThePagesNavigationWhileTheCallersLoadIsAhead) {
    const std::string step = kPage + "#step"s;
    const std::string frames = "http://ads.test/2";
    struct Case {
        const char* where;
        int steps;  // 0: asked for; 1: allowed; 2: started
        std::string navigation;
        bool startsAfter;  // (allowed) its start comes before the round trip answers
        Lines lines;
    } cases[] = {
        {"asked for", 0, step, false,
         {"asked "s + step + " -> ignore; go on without the page with " + kSite + " | asked by the app",
          "asked "s + kSite + " -> ask (the caller's load 2) | awaiting the app's answer",
          "answered yes -> use | ahead",
          "started "s + kSite + " -> start " + kSite + " | started"}},
        {"allowed, and dropped", 1, step, false,
         {"asked "s + step + " -> ignore; round trip 1 | ahead",
          "round trip 1 answered -> go on without the page with "s + kSite + " | gone on without the page",
          "asked "s + kSite + " -> use | gone on without the page",
          "started "s + kSite + " -> start " + kSite + " | gone on without the page"}},
        {"allowed, and started", 1, step, true,
         {"asked "s + step + " -> ignore; round trip 1 | ahead",
          "started "s + kSite + " -> start " + kSite + " | started",
          "round trip 1 answered -> nothing | started"}},
        {"started, a move within the page shown", 2, step, false,
         {"asked "s + step + " -> ignore; go on without the page (started) with " + kSite + " | gone on without the page",
          "asked "s + kSite + " -> use | gone on without the page",
          "started "s + kSite + " -> nothing | gone on without the page"}},
        {"started, another document", 2, frames, false,
         {"asked "s + frames + " -> ask | started",
          "committed "s + kSite + " -> commit " + kSite + " | committed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        n = Navigations{5};
        showThePage();
        appLoads(kSite);
        if (c.steps >= 1) askedAndAnswered(decision(kSite), true);
        if (c.steps >= 2) started(kSite);
        played();  // (as TheCallersLoadIsAheadFromItsAskToItsCommit)
        asked(decision(c.navigation));
        if (c.steps == 0) {
            askedAndAnswered(decision(kSite), true);
            started(kSite);
        } else if (c.steps == 1) {
            if (c.startsAfter) started(kSite);
            roundTripAnswered(1);
            if (!c.startsAfter) {
                asked(decision(kSite));
                started(kSite);
            }
        } else if (c.navigation == step) {
            asked(decision(kSite));
            started(kSite);
        } else {
            committed(kSite);
        }
        EXPECT_EQ(played(), c.lines);
    }
}

// The caller's started load that the engine cancels goes on without the
// page at once: the user's tap does not take the place of the caller's own
// load. A failure of its own (not a cancel) is told, and ends it.
TEST_F(NavigationStates, TheCallersStartedLoadCutShortGoesOnWithoutThePage) {
    for (bool cancelled : {true, false}) {
        SCOPED_TRACE(cancelled ? "cancelled" : "failed");
        showThePage();
        appLoads(kSlow);
        askedAndAnswered(decision(kSlow), true);
        started(kSlow);
        played();
        failed(kSlow, cancelled);
        EXPECT_EQ(played(), Lines{cancelled ? "cancelled "s + kSlow + " -> go on without the page (started) with " +
                                                  kSlow + " | gone on without the page"
                                            : "failed "s + kSlow + " -> fail " + kSlow + " (failed: the engine's) | ended"});
    }
}

// The user's tap does not take the place of the caller's own load ahead: it
// is the page's navigation to it.
TEST_F(NavigationStates, TheUsersTapDoesNotTakeThePlaceOfTheCallersLoad) {
    showThePage();
    appLoads(kSite);
    askedAndAnswered(decision(kSite), true);
    tapBegins();
    asked(tap(kNext));
    EXPECT_EQ(played(), (Lines{
                            "app loads "s + kSite + " -> nothing | asked by the app",
                            "asked "s + kSite + " -> ask (the caller's load 2) | awaiting the app's answer",
                            "answered yes -> use | ahead",
                            "tap begins | ahead",
                            "asked "s + kNext + " (link, gesture) -> ignore; round trip 1 | ahead",
                        }));
}

// An allowed load whose start is still to come goes on without the page
// once the first round trip asked after the page's navigation answers with
// no start: a second navigation meanwhile waits for the same one, and one
// asked before the navigation (the action's) says nothing of it.
TEST_F(NavigationStates, AnAllowedLoadGoesOnOnceTheRoundTripAfterThePagesNavigationAnswers) {
    for (bool earlierTrip : {false, true}) {
        SCOPED_TRACE(earlierTrip ? "a round trip under way" : "none under way");
        n = Navigations{5};
        showThePage();
        appLoads(kSite);
        askedAndAnswered(decision(kSite), true);
        played();
        if (earlierTrip) {
            tapBegins();
            actionEnds();
        }
        asked(decision(kPage + "#1"s));
        asked(decision(kPage + "#2"s));
        roundTripAnswered(1);
        if (earlierTrip) roundTripAnswered(2);
        const std::string goesOn = "go on without the page with "s + kSite + " | gone on without the page";
        EXPECT_EQ(played(), earlierTrip ? (Lines{
                                              "tap begins | ahead",
                                              "action ends -> round trip 1 | ahead",
                                              "asked "s + kPage + "#1 -> ignore | ahead",
                                              "asked "s + kPage + "#2 -> ignore | ahead",
                                              "round trip 1 answered -> round trip 2 | ahead",
                                              "round trip 2 answered -> " + goesOn,
                                          })
                                        : (Lines{
                                              "asked "s + kPage + "#1 -> ignore; round trip 1 | ahead",
                                              "asked "s + kPage + "#2 -> ignore | ahead",
                                              "round trip 1 answered -> " + goesOn,
                                          }));
    }
}

// A new engine view shows no page yet: a move within the page the old one
// showed is no move within it (the load there, started, is left alone).
TEST_F(NavigationStates, ANewEngineViewShowsNoPageYet) {
    showThePage();
    appLoads(kBook);
    engineViewReplaced();
    askedAndAnswered(decision(kBook), true);
    started(kBook);
    asked(decision(kPage + "#x"s));
    EXPECT_EQ(played(), (Lines{
                            "app loads "s + kBook + " -> nothing | asked by the app",
                            "engine view replaced -> nothing | asked by the app",
                            "asked "s + kBook + " -> ask (the caller's load 2) | awaiting the app's answer",
                            "answered yes -> use | ahead",
                            "started "s + kBook + " -> start " + kBook + " | started",
                            "asked "s + kPage + "#x -> ask | started",
                        }));
}

// The engine dropped the caller's load (ahead, not started) for a navigation
// of the page's allowed before it: it goes idle at another address, and the
// load goes on without the page. Idle at the load's address, or with the
// tap's start still to come (a download makes no load), it is a move.
TEST_F(NavigationStates, TheCallersLoadTheEngineDroppedGoesOnWhereTheTapsIsAMove) {
    showThePage();
    appLoads(kSite);
    askedAndAnswered(decision(kSite), true);
    played();
    busy();
    idle(kPage + "#moved"s);
    EXPECT_EQ(played(), (Lines{"busy | ahead", "idle at "s + kPage +
                                                   "#moved -> go on without the page with " + kSite +
                                                   " | gone on without the page"}));
    showThePage();
    appLoads(kSite + "#a"s);
    askedAndAnswered(decision(kSite + "#a"s), true);
    played();
    busy();
    idle(kSite + "#a"s);
    EXPECT_EQ(played(), (Lines{"busy | ahead", "idle at "s + kSite + "#a -> move | ahead"}));
    showThePage();
    actionBegins();
    askedAndAnswered(tap(kSite), true);
    played();
    busy();
    idle(kPage);
    EXPECT_EQ(played(), (Lines{"busy | ahead", "idle at "s + kPage + " -> move | ahead"}));
    // A load of the caller's at no known address is not ahead of the page;
    // idle while a load is under way is no move.
    appLoadsAnywhere();
    busy();
    idle(kPage);
    started(kPage);
    busy();
    idle(kPage);
    EXPECT_EQ(played(), (Lines{
                            "app loads (no address known) -> nothing | asked by the app",
                            "busy | asked by the app",
                            "idle at "s + kPage + " -> move | asked by the app",
                            "started "s + kPage + " -> start " + kPage + " | asked by the app",
                            "busy | asked by the app",
                            "idle at "s + kPage + " -> nothing | asked by the app",
                        }));
}

// The followed load ends where the engine shows nothing of it: a move in
// the page, a type it cannot show, a download.
TEST_F(NavigationStates, ALoadThatEndsWithoutAPageIsFollowedNoMore) {
    for (int way = 0; way < 2; ++way) {
        showThePage();
        appLoads(kSite);
        askedAndAnswered(decision(kSite), true);
        played();
        if (way == 0) moved(kSite);
        if (way == 1) endsUnshown(kSite);
        asked(decision(kPage + "#on"s));
        EXPECT_EQ(played(), (Lines{(way == 0 ? "moved to "s : "ends unshown "s) + kSite + " | ended",
                                   "asked "s + kPage + "#on -> ask | ended"}));
    }
}

// A stop: a navigation moved to another engine view whose start was told
// ends as a stopped load; the engine's decisions of the loads the caller
// asked for before the stop are refused unasked (another address is the
// page's own), until the next load starts; until the next decision, a
// document of another group is of what the stop ended.
TEST_F(NavigationStates, AStopEndsWhatWasUnderWayAndTheLoadsAskedForBeforeIt) {
    showThePage();
    movesToOtherGroup(kBook);
    appStops();
    appLoads(kSite);
    appStops();
    movesToOtherGroup(kBook);
    asked(decision(kSlow));
    asked(decision(kSite));
    movesToOtherGroup(kBook);
    EXPECT_EQ(played(), (Lines{
                            "moves to another group "s + kBook + " -> nothing | moved",
                            "app stops -> fail "s + kBook + " (cancelled: stopped); finish " + kBook + " | none",
                            "app loads "s + kSite + " -> nothing | asked by the app",
                            "app stops -> nothing | none",
                            "moves to another group "s + kBook + " -> (stays) | none",
                            "asked "s + kSlow + " -> ask | none",
                            "asked "s + kSite + " -> ignore | none",
                            "moves to another group "s + kBook + " -> nothing | moved",
                        }));
    appLoads(kSite);
    appStops();
    started(kPage);
    asked(decision(kSite));
    EXPECT_EQ(played(), (Lines{
                            "app loads "s + kSite + " -> nothing | asked by the app",
                            "app stops -> nothing | none",
                            "started "s + kPage + " -> start " + kPage + " | none",
                            "asked "s + kSite + " -> ask | none",
                        }));
    // A load gone on without the page, its start not told yet: a stop says nothing of it.
    showThePage();
    appLoads(kSite);
    askedAndAnswered(decision(kSite), true);
    played();
    asked(decision(kPage + "#x"s));
    roundTripAnswered(1);
    appStops();
    EXPECT_EQ(played(), (Lines{
                            "asked "s + kPage + "#x -> ignore; round trip 1 | ahead",
                            "round trip 1 answered -> go on without the page with "s + kSite + " | gone on without the page",
                            "app stops -> nothing | none",
                        }));
}

// The page's document of another storage group moves to an engine view of
// that group, as the navigation the caller allowed and saw start: asked
// there unasked, its start not told again. Not while the caller's load is
// still to be asked about (the page's navigation that load cut short).
TEST_F(NavigationStates, ADocumentOfAnotherGroupMovesUnlessTheCallersLoadIsToCome) {
    showThePage();
    movesToOtherGroup(kBook);
    asked(decision(kBook));
    started(kBook);
    committed(kBook);
    appLoads(kSite);
    movesToOtherGroup(kBook);
    EXPECT_EQ(played(), (Lines{
                            "moves to another group "s + kBook + " -> nothing | moved",
                            "asked "s + kBook + " -> use | moved",
                            "started "s + kBook + " -> nothing | moved",
                            "committed "s + kBook + " -> commit " + kBook + " | committed",
                            "app loads "s + kSite + " -> nothing | asked by the app",
                            "moves to another group "s + kBook + " -> (stays) | asked by the app",
                        }));
}

// Where the caller's allowed navigation goes on (a new engine view), the
// engine's decision of it is used unasked once, at its own address only: a
// navigation at another address there (a frame's) is asked, and so is one
// at its address once the answer is spent.
TEST_F(NavigationStates, AnAllowedNavigationIsUsedUnaskedOnceAtItsOwnAddress) {
    showThePage();
    appLoads(kSite);
    askedAndAnswered(decision(kSite), true);
    started(kSite);
    played();
    asked(decision(kPage + "#step"s));
    asked(decision("http://ads.test/"));
    asked(decision(kSite));
    asked(decision(kSite));
    EXPECT_EQ(played(), (Lines{
                            "asked "s + kPage + "#step -> ignore; go on without the page (started) with " + kSite +
                                " | gone on without the page",
                            "asked http://ads.test/ -> ask | gone on without the page",
                            "asked "s + kSite + " -> use | gone on without the page",
                            "asked "s + kSite + " -> ask | gone on without the page",
                        }));
}

// ---- What a page may cost ----

// The page's own navigations go to the caller at the rate (ten seconds' worth
// at once, coming back at the rate); the rest are refused unasked, the app's
// own page's each said with its address, an outside page's counted. The
// user's navigation, the caller's loads and redirects are not counted.
TEST_F(NavigationStates, ThePagesNavigationsGoToTheCallerAtTheRate) {
    showThePage();
    for (int i = 0; i < 50; ++i) {
        asked(decision(kSite));
        ASSERT_EQ(played(), Lines{"asked "s + kSite + " -> ask | ended"}) << i;
    }
    asked(decision(kSite));
    asked(redirect(kSlow));
    actionBegins();
    asked(tap(kNext));
    appLoads(kSite);
    askedAndAnswered(decision(kSite), true);
    clock += 200'000;  // one comes back every fifth of a second
    asked(decision(kSite));  // (the caller's load is ahead: not counted)
    started(kSite);
    committed(kSite);
    roundTripAnswered(1);
    asked(decision(kSite));
    asked(decision(kSite));
    page = PageShown{.file = false, .uri = kSite};
    asked(decision(kSlow));
    EXPECT_EQ(played(), (Lines{
                            "asked "s + kSite + " -> ignore; refused past the allowance: " + kSite + " | ended",
                            "asked "s + kSlow + " (redirect) -> ask | ended",
                            "action begins | ended",
                            "asked "s + kNext + " (link, gesture) -> ask | awaiting the app's answer",
                            "app loads "s + kSite + " -> nothing | asked by the app",
                            "asked "s + kSite + " -> ask (the caller's load 2) | awaiting the app's answer",
                            "answered yes -> use | ahead",
                            "asked "s + kSite + " -> ignore; round trip 1 | ahead",
                            "started "s + kSite + " -> start " + kSite + " | started",
                            "committed "s + kSite + " -> commit " + kSite + " | committed",
                            "round trip 1 answered -> nothing | committed",
                            "asked "s + kSite + " -> ask | committed",
                            "asked "s + kSite + " -> ignore; refused past the allowance: " + kSite + " | committed",
                            "asked "s + kSlow + " -> ignore; counted past the allowance | committed",
                        }));
}

// A frame's navigations have an allowance of their own. In the app's page
// with an outside frame, what only a document of the app's files may ask for
// (one of the caller's commands, a file) is the page's, and so is the main
// frame's way to another app's address once it shows itself; anything else may
// be the frame's, and a frame navigating without pause spends the frames'
// allowance alone, counted. The page's own past its allowance are said.
TEST_F(NavigationStates, AFramesNavigationsHaveAnAllowanceOfTheirOwn) {
    showThePage();
    outsideFrameShown();
    played();
    for (int i = 0; i < 50; ++i) {
        asked(decision("http://ads.test/" + std::to_string(i)));
        ASSERT_EQ(played(), Lines{"asked http://ads.test/" + std::to_string(i) + " -> ask | ended"}) << i;
    }
    asked(decision("http://ads.test/past"));
    asked(command("torchstatus:own"));
    asked(decision(kNext));
    asked(decision("tell:5550"));
    started(kPage);
    failed("tell:5550", false);
    finished(kPage);
    EXPECT_EQ(played(), (Lines{
                            "asked http://ads.test/past -> ignore; counted past the allowance | ended",
                            "asked torchstatus:own (command) -> ask | ended",
                            "asked "s + kNext + " -> ask | ended",
                            "asked tell:5550 -> use; round trip 1 | ended",
                            "started "s + kPage + " -> nothing | ended",
                            "failed tell:5550 -> put tell:5550 (main frame, hidden) | ended",
                            "finished "s + kPage + " -> nothing | ended",
                        }));
    for (int i = 0; i < 47; ++i) {
        asked(command("torchstatus:" + std::to_string(i)));
        ASSERT_EQ(played(), Lines{"asked torchstatus:" + std::to_string(i) + " (command) -> ask | ended"}) << i;
    }
    asked(command("torchstatus:past"));
    EXPECT_EQ(played(), Lines{"asked torchstatus:past (command) -> ignore; refused past the allowance: "
                              "torchstatus:past | ended"});
}

// New windows: a web address goes to the caller (the system browser) once an
// action, with a gesture; any other opens nothing and goes to the caller.
TEST_F(NavigationStates, OneNewWindowAnAction) {
    showThePage();
    actionBegins();
    asked(newWindow(kSite, true));
    asked(newWindow(kSlow, true));
    asked(newWindow("mailto:a@b.c", true));
    actionBegins();
    asked(newWindow(kSite, false));
    asked(newWindow(kSite, true));
    const std::string refused = "refused: "s + Navigations::kNewWindow + "; ignore | ended";
    EXPECT_EQ(played(), (Lines{
                            "action begins | ended",
                            "asked "s + kSite + " (link, gesture, new window) -> ask | ended",
                            "asked "s + kSlow + " (link, gesture, new window) -> " + refused,
                            "asked mailto:a@b.c (link, gesture, new window) -> ask | ended",
                            "action begins | ended",
                            "asked "s + kSite + " (link, new window) -> " + refused,
                            "asked "s + kSite + " (link, gesture, new window) -> ask | ended",
                        }));
}

// An outside page's navigation (or redirect) to another app's address opens
// it only on the user's action, once for it; the app's own page keeps its
// own navigation, and a redirect there is followed as a frame's may be.
TEST_F(NavigationStates, AnOutsidePageOpensAnotherAppOnlyOnAnActionOnce) {
    page = PageShown{.file = false, .uri = kSite};
    asked(decision("tel:1"));
    actionBegins();
    asked(decision("tel:2", false, true));
    asked(redirect("tel:3"));
    page = PageShown{.file = true, .uri = kPage};
    asked(decision("tel:4"));
    asked(redirect("tel:5"));
    const std::string refused = "refused: "s + Navigations::kAnotherApp + "; ignore | none";
    EXPECT_EQ(played(), (Lines{
                            "asked tel:1 -> " + refused,
                            "action begins | none",
                            "asked tel:2 (gesture) -> ask | none",
                            "asked tel:3 (redirect) -> " + refused,
                            "asked tel:4 -> ask | none",
                            "asked tel:5 (redirect) -> use; round trip 1 | none",
                        }));
}

// ---- Another app's address from the app's own page ----

class OtherAppStates : public NavigationStates {
protected:
    void SetUp() override {
        showThePage();
        outsideFrameShown();
        EXPECT_EQ(played(), Lines{"outside frame shown | ended"});
    }
    const std::string refused = "refused: "s + Navigations::kAnotherApp;
};

// The main frame's way: the engine starts it (held) and fails it at the
// address; it goes to the caller as the page's, its start and end hidden.
TEST_F(OtherAppStates, TheMainFramesWayStartsAndFailsAtTheAddressAndGoesToTheCaller) {
    asked(decision("tel:1"));
    EXPECT_EQ(n.otherApps().front().state, State::AwaitingWhichFrame);
    EXPECT_EQ(n.otherApps().front().asker, Asker::Unknown);
    asked(decision("tel:2"));
    started(kPage);
    EXPECT_TRUE(n.heldStart());
    roundTripAnswered(1);  // a start held: it may be either's
    roundTripAnswered(2);
    failed("tel:1", false);  // the main frame's: the other, answered, is a frame's
    finished(kPage);
    EXPECT_EQ(played(), (Lines{
                            "asked tel:1 -> use; round trip 1 | ended",
                            "asked tel:2 -> use | ended",
                            "started "s + kPage + " -> nothing | ended",
                            "round trip 1 answered -> round trip 2 | ended",
                            "round trip 2 answered -> nothing | ended",
                            "failed tel:1 -> put tel:1 (main frame, hidden); "s + refused + " | ended",
                            "finished "s + kPage + " -> nothing | ended",
                        }));
    EXPECT_FALSE(n.hidden());
    EXPECT_TRUE(n.otherApps().empty());
    // A start that comes before the hidden way's end ends its hiding.
    asked(decision("tel:3"));
    started(kPage);
    failed("tel:3", false);
    started(kNext);
    committed(kNext);
    finished(kNext);
    EXPECT_EQ(played(), (Lines{
                            "asked tel:3 -> use; round trip 3 | ended",
                            "started "s + kPage + " -> nothing | ended",
                            "failed tel:3 -> put tel:3 (main frame, hidden) | ended",
                            "started "s + kNext + " -> start " + kNext + " | ended",
                            "committed "s + kNext + " -> commit " + kNext + " | ended",
                            "finished "s + kNext + " -> finish " + kNext + " | ended",
                        }));
}

// A frame's way reports nothing: the round trip after it says whose it was;
// it opens another app only on the user's action, once for that action,
// however late its frame is known. One round trip at a time: what came after
// one went waits for the next.
TEST_F(OtherAppStates, AFramesWayIsKnownByTheRoundTripAndOpensOnlyOnItsOwnAction) {
    asked(decision("tel:1"));
    roundTripAnswered(1);
    actionBegins();
    asked(decision("tel:2", true, true));
    asked(decision("tel:3", true, true));
    actionEnds();
    actionBegins();  // a later action, whose window opens, spends nothing of that one's
    asked(newWindow(kSite, true));
    actionEnds();
    roundTripAnswered(2);
    roundTripAnswered(3);
    EXPECT_EQ(played(), (Lines{
                            "asked tel:1 -> use; round trip 1 | ended",
                            "round trip 1 answered -> " + refused + " | ended",
                            "action begins | ended",
                            "asked tel:2 (link, gesture) -> use; round trip 2 | ended",
                            "asked tel:3 (link, gesture) -> use | ended",
                            "action ends -> nothing | ended",
                            "action begins | ended",
                            "asked "s + kSite + " (link, gesture, new window) -> ask | ended",
                            "action ends -> nothing | ended",
                            "round trip 2 answered -> round trip 3; put tel:2 (frame) | ended",
                            "round trip 3 answered -> " + refused + " | ended",
                        }));
    // An action whose window opened already opens no other app by a frame's way.
    n = Navigations{5};
    SetUp();
    actionBegins();
    asked(newWindow(kSite, true));
    asked(decision("tel:6", true, true));
    roundTripAnswered(1);
    EXPECT_EQ(played(), (Lines{
                            "action begins | ended",
                            "asked "s + kSite + " (link, gesture, new window) -> ask | ended",
                            "asked tel:6 (link, gesture) -> use; round trip 1 | ended",
                            "round trip 1 answered -> " + refused + " | ended",
                        }));
}

// What the round trip answered waits while a start of the main frame's is
// held: that start was another load's once its commit (or response) comes,
// and then the answered ones are frames'.
TEST_F(OtherAppStates, AFramesWayWaitsForAHeldStartToBeKnown) {
    {
        SCOPED_TRACE("another start");
        asked(decision("tel:1"));
        started(kPage);
        started(kNext);
        EXPECT_EQ(played(), (Lines{
                                "asked tel:1 -> use; round trip 1 | ended",
                                "started "s + kPage + " -> nothing | ended",
                                "started "s + kNext + " -> start " + kPage + " | ended",
                            }));
    }
    for (bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "its commit" : "its response");
        n = Navigations{5};
        SetUp();
        actionBegins();
        asked(decision("tel:1", true, true));
        started(kPage);
        roundTripAnswered(1);
        if (commit)
            committed(kNext);
        else
            response();
        EXPECT_EQ(played(), (Lines{
                                "action begins | ended",
                                "asked tel:1 (link, gesture) -> use; round trip 1 | ended",
                                "started "s + kPage + " -> nothing | ended",
                                "round trip 1 answered -> nothing | ended",
                                commit ? "committed "s + kNext + " -> start " + kPage + "; put tel:1 (frame); commit " +
                                             kNext + " | ended"
                                       : "response -> start "s + kPage + "; put tel:1 (frame) | ended",
                            }));
        EXPECT_EQ(n.outsideFrame(), !commit);  // a new document: its frames are to come
    }
}

// The main frame's redirect to another app's address shows itself: the
// page's own, put to the caller as such, its load's start told already and
// its failure to come told too.
TEST_F(OtherAppStates, TheMainFramesRedirectShowsItself) {
    asked(decision(kSite));
    started(kPage);
    asked(redirect("tel:9"));
    holdSettle();
    redirected("tel:9");
    failed("tel:9", false);
    EXPECT_EQ(played(), (Lines{
                            "asked "s + kSite + " -> ask | ended",
                            "started "s + kPage + " -> start " + kPage + " | ended",
                            "asked tel:9 (redirect) -> use; round trip 1 | ended",
                            "settle held | ended",
                            "redirected tel:9 -> put tel:9 (main frame, redirect); settled; redirect tel:9 | ended",
                            "failed tel:9 -> fail tel:9 (failed: the engine's) | ended",
                        }));
}

// A frame's redirect (no main-frame redirect by the round trip): a frame's.
TEST_F(OtherAppStates, AFramesRedirectIsAFramesWay) {
    asked(redirect("tel:9"));
    roundTripAnswered(1);
    EXPECT_EQ(played(), (Lines{
                            "asked tel:9 (redirect) -> use; round trip 1 | ended",
                            "round trip 1 answered -> " + refused + " | ended",
                        }));
}

// The caller's commands kept for the app's files go to it as they are (the
// engine refuses them at their start to any other document), and so do the
// page's web navigations; the caller's round trip waits for the ways to
// another app made before it, two seconds at most, and is told once the last
// of them is put to the caller (or given up).
TEST_F(OtherAppStates, CommandsAndWebAddressesAreTheCallersAndTheCallersRoundTripWaits) {
    const Micros limit = Navigations::kOtherAppLimit, t0 = clock;
    asked(command("camera:open"));
    asked(decision(kSite));
    asked(decision("tel:1"));
    holdSettle();
    roundTripAnswered(1);
    asked(decision("tel:2"));
    holdSettle();
    EXPECT_EQ(*n.lateAt(), t0 + limit);
    late(t0 + limit - 1);
    late(t0 + limit);
    holdSettle();
    roundTripAnswered(2);
    EXPECT_EQ(played(), (Lines{
                            "asked camera:open (command) -> ask | ended",
                            "asked "s + kSite + " -> ask | ended",
                            "asked tel:1 -> use; round trip 1 | ended",
                            "settle held | ended",
                            "round trip 1 answered -> " + refused + "; settled | ended",
                            "asked tel:2 -> use; round trip 2 | ended",
                            "settle held | ended",
                            "late at " + std::to_string(t0 + limit - 1) + " -> nothing | ended",
                            "late at " + std::to_string(t0 + limit) + " -> settled | ended",
                            "settle not held | ended",
                            "round trip 2 answered -> nothing | ended",
                        }));
    // The round trip waits for the ways made before it only.
    asked(decision("tel:3"));
    holdSettle();
    asked(decision("tel:4"));
    roundTripAnswered(3);
    // A start held while ways await is told once the last is given up, later or at a start.
    started(kPage);
    late(t0 + limit);
    asked(decision("tel:5"));
    clock = t0 + limit;
    started(kNext);
    EXPECT_EQ(played(), (Lines{
                            "asked tel:3 -> use; round trip 3 | ended",
                            "settle held | ended",
                            "asked tel:4 -> use | ended",
                            "round trip 3 answered -> round trip 4; " + refused + "; settled | ended",
                            "started "s + kPage + " -> nothing | ended",
                            "late at " + std::to_string(t0 + limit) + " -> start " + kPage + " | ended",
                            "asked tel:5 -> use | ended",
                            "started "s + kNext + " -> start " + kNext + " | ended",
                        }));
}

// What a way to another app's address costs is counted once its frame is
// known: a frame's, however many, spend none of the page's allowance; the
// page's own spends it as any navigation of the page's, and past it goes
// nowhere, said; the user's and a redirect's (which the network ends) spend none.
TEST_F(OtherAppStates, AWaysCostIsCountedOnceItsFrameIsKnown) {
    for (int i = 0; i < 60; ++i) {
        asked(decision("made" + std::to_string(i) + ":up"));
        ASSERT_EQ(played(), Lines{"asked made" + std::to_string(i) + ":up -> use" + (i == 0 ? "; round trip 1" : "") +
                                  " | ended"}) << i;
    }
    roundTripAnswered(1);
    roundTripAnswered(2);
    std::string frames;
    for (int i = 1; i < 60; ++i) frames += "; " + refused;
    EXPECT_EQ(played(), (Lines{"round trip 1 answered -> round trip 2; " + refused + " | ended",
                               "round trip 2 answered -> " + frames.substr(2) + " | ended"}));
    EXPECT_TRUE(n.otherApps().empty());
    for (int i = 0; i < 50; ++i) {
        asked(decision(kNext + "?"s + std::to_string(i)));
        ASSERT_EQ(played(), Lines{"asked "s + kNext + "?" + std::to_string(i) + " -> ask | ended"}) << i;
    }
    // The allowance is spent: the page's own way goes nowhere, the user's and a redirect's do.
    asked(decision("tel:1"));
    started(kPage);
    failed("tel:1", false);
    finished(kPage);
    actionBegins();
    asked(tap("tel:2"));
    started(kPage);
    failed("tel:2", false);
    finished(kPage);
    started(kPage);
    asked(redirect("tel:3"));
    redirected("tel:3");
    EXPECT_EQ(played(), (Lines{
                            "asked tel:1 -> use; round trip 3 | ended",
                            "started "s + kPage + " -> nothing | ended",
                            "failed tel:1 -> refused past the allowance: tel:1 | ended",
                            "finished "s + kPage + " -> nothing | ended",
                            "action begins | ended",
                            "asked tel:2 (link, gesture) -> use | ended",  // (round trip 3 under way: it waits for 4)
                            "started "s + kPage + " -> nothing | ended",
                            "failed tel:2 -> put tel:2 (main frame, hidden) | ended",
                            "finished "s + kPage + " -> nothing | ended",
                            "started "s + kPage + " -> start " + kPage + " | ended",
                            "asked tel:3 (redirect) -> use | ended",
                            "redirected tel:3 -> put tel:3 (main frame, redirect); redirect tel:3 | ended",
                        }));
}

// The page's process ended, or a new engine view: nothing awaits.
TEST_F(OtherAppStates, ANewProcessOrEngineViewAwaitsNothing) {
    asked(decision("tel:1"));
    started(kPage);
    processEnded();
    EXPECT_TRUE(n.otherApps().empty());
    EXPECT_FALSE(n.heldStart());
    asked(decision("tel:2"));
    engineViewReplaced();
    EXPECT_TRUE(n.otherApps().empty());
    EXPECT_FALSE(n.outsideFrame());
    EXPECT_EQ(played(), (Lines{
                            "asked tel:1 -> use; round trip 1 | ended",
                            "started "s + kPage + " -> nothing | ended",
                            "process ended -> nothing | ended",
                            "asked tel:2 -> use; round trip 2 | ended",
                            "engine view replaced -> nothing | ended",
                        }));
}

// A page's process that ends takes the tap's load cut short with it (the
// caller hears of the end instead).
TEST_F(NavigationStates, AProcessEndTakesTheLoadCutShort) {
    showThePage();
    userTapsAndTheCallerAllows(kSlow);
    started(kPage);
    failed(kSlow);
    processEnded();
    EXPECT_EQ(played(), (Lines{
                            "started "s + kPage + " -> start " + kPage + " | started",
                            "cancelled "s + kSlow + " -> round trip 2 | cut short",
                            "process ended -> nothing | none",
                        }));
}

// ---- The event orders of a frame against the app's page ----

// A frame whose very first request is redirected to another app's address
// (one of the start page's, as the page loads): the page guard tells of the
// outside frame from that request, before anything of it navigates; the
// redirect goes on in the engine, and, the main frame's way showing nothing of
// it by the round trip, is a frame's: refused without the user's action.
TEST_F(NavigationStates, AFramesFirstRequestRedirectedToAnotherAppsAddressIsAFramesWay) {
    appLoads(kPage);
    askedAndAnswered(decision(kPage), true);
    started(kPage);
    committed(kPage);
    outsideFrameShown();
    asked(decision("http://ads.test/dial"));
    asked(redirect("tel:5550001"));
    asked(redirect("tell:5550002"));
    finished(kPage);
    roundTripAnswered(1);
    roundTripAnswered(2);
    const std::string refused = "refused: "s + Navigations::kAnotherApp;
    EXPECT_EQ(played(), (Lines{
                            "app loads "s + kPage + " -> nothing | asked by the app",
                            "asked "s + kPage + " -> ask (the caller's load 1) | awaiting the app's answer",
                            "answered yes -> use | ahead",
                            "started "s + kPage + " -> start " + kPage + " | started",
                            "committed "s + kPage + " -> commit " + kPage + " | committed",
                            "outside frame shown | committed",
                            "asked http://ads.test/dial -> ask | committed",
                            "asked tel:5550001 (redirect) -> use; round trip 1 | committed",
                            "asked tell:5550002 (redirect) -> use | committed",
                            "finished "s + kPage + " -> finish " + kPage + " | ended",
                            "round trip 1 answered -> round trip 2; " + refused + " | ended",
                            "round trip 2 answered -> " + refused + " | ended",
                        }));
}

// The same redirect with no word of an outside frame (the engine does not say
// which frame asks) is no more trusted: it is a frame's until the main
// frame's way shows itself; the main frame's redirect there still does.
TEST_F(NavigationStates, ARedirectToAnotherAppsAddressIsAFramesUntilTheMainFrameShowsIt) {
    showThePage();
    asked(redirect("tel:5550001"));
    roundTripAnswered(1);
    asked(decision(kSite));
    started(kPage);
    asked(redirect("tel:9"));
    redirected("tel:9");
    EXPECT_EQ(played(), (Lines{
                            "asked tel:5550001 (redirect) -> use; round trip 1 | ended",
                            "round trip 1 answered -> refused: "s + Navigations::kAnotherApp + " | ended",
                            "asked "s + kSite + " -> ask | ended",
                            "started "s + kPage + " -> start " + kPage + " | ended",
                            "asked tel:9 (redirect) -> use; round trip 2 | ended",
                            "redirected tel:9 -> put tel:9 (main frame, redirect); redirect tel:9 | ended",
                        }));
}

// A site's page (a website view) whose frame steps by itself while the user's
// tap loads: a step while the tap's load has started is the frame's (the
// engine cancels the load first for a step of the main frame's) and leaves
// the load alone, which commits as ever; a step before its start is refused,
// and the load goes on without the page only when the round trip shows the
// engine dropped it (no start by then).
TEST_F(NavigationStates, AFramesStepDuringTheTapsLoadLeavesTheLoadAlone) {
    page = PageShown{.file = false, .uri = kSite};
    showThePage();
    userTapsAndTheCallerAllows(kSlow);
    started(kSite);
    asked(decision("http://site.test/ad?1"));
    asked(decision("http://site.test/ad?2"));
    tapBegins();
    asked(decision("http://ads.test/", false, true));  // a frame the user's tap puts in the page loads with the gesture
    committed(kSlow);
    finished(kSlow);
    EXPECT_EQ(played(), (Lines{
                            "started "s + kSite + " -> start " + kSite + " | started",
                            "asked http://site.test/ad?1 -> ask | started",
                            "asked http://site.test/ad?2 -> ask | started",
                            "tap begins | started",
                            "asked http://ads.test/ (gesture) -> ask | started",
                            "committed "s + kSlow + " -> commit " + kSlow + " | committed",
                            "finished "s + kSlow + " -> finish " + kSlow + " | ended",
                        }));
    page = PageShown{.file = false, .uri = kSlow};
    userTapsAndTheCallerAllows(kSite);
    asked(decision("http://slow.test/ad?3"));
    started(kSlow);
    roundTripAnswered(3);
    EXPECT_EQ(played(), (Lines{
                            "asked http://slow.test/ad?3 -> ignore; round trip 3 | ahead",
                            "started "s + kSlow + " -> start " + kSlow + " | started",
                            "round trip 3 answered -> nothing | started",
                        }));
    userTapsAndTheCallerAllows(kSite);
    asked(decision("http://slow.test/ad?4"));
    roundTripAnswered(5);
    EXPECT_EQ(played(), (Lines{
                            "asked http://slow.test/ad?4 -> ignore; round trip 5 | ahead",
                            "round trip 5 answered -> go on without the page with "s + kSite + " | gone on without the page",
                        }));
}

// ---- A failure that may be a certificate the engine refused ----

constexpr const char* kSecure = "https://secure.test/";

// A load of an https address whose transfer was cancelled under it (as the
// engine reports, now and then, a certificate it refused) fails as the
// module's check of the server finds: a certificate nobody vouches for, or a
// failure of the network as the engine said; the end of the load waits with
// it. Any other failure is told at once.
TEST_F(NavigationStates, AFailureThatMayBeARefusedCertificateWaitsForItsCheck) {
    struct Case {
        const char* what;
        const char* uri;
        bool transferCancelled;
        std::optional<bool> untrusted;  // the check's answer; none: no check
        Lines lines;
    } cases[] = {
        {"untrusted", kSecure, true, true,
         {"transfer cancelled "s + kSecure + " -> check the certificate of " + kSecure + " | ended",
          "finished "s + kPage + " -> nothing | ended",
          "checked: untrusted -> fail "s + kSecure + " (untrusted: nobody vouches); finish " + kPage + " | ended"}},
        {"vouched for", kSecure, true, false,
         {"transfer cancelled "s + kSecure + " -> check the certificate of " + kSecure + " | ended",
          "finished "s + kPage + " -> nothing | ended",
          "checked: not untrusted -> fail "s + kSecure + " (failed: the engine's); finish " + kPage + " | ended"}},
        {"not https", "http://plain.test/", true, std::nullopt,
         {"transfer cancelled http://plain.test/ -> fail http://plain.test/ (cancelled: the engine's) | ended",
          "finished "s + kPage + " -> finish " + kPage + " | ended"}},
        {"another failure", kSecure, false, std::nullopt,
         {"failed "s + kSecure + " -> fail " + kSecure + " (failed: the engine's) | ended",
          "finished "s + kPage + " -> finish " + kPage + " | ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        n = Navigations{5};
        showThePage();
        appLoads(c.uri);
        askedAndAnswered(decision(c.uri), true);
        started(c.uri);
        played();
        if (c.transferCancelled)
            transferCancelled(c.uri);
        else
            failed(c.uri, false);
        finished(kPage);
        if (c.untrusted) trustChecked(*c.untrusted);
        EXPECT_EQ(played(), c.lines);
        EXPECT_FALSE(n.checkingTrust());
    }
}

// Anything newer the view does first ends the check: the failure is told as
// the engine said (a cancel), with the end held, before what is newer (the
// caller's load or stop, the next load's start, another failure's check, the
// process's end, a new engine view, the load going on without the page). A
// check that answers after that concerns nobody.
TEST_F(NavigationStates, SomethingNewerEndsTheCheckFirst) {
    const std::string ended = "cancel the check; fail "s + kSecure + " (cancelled: the engine's); finish " + kPage;
    const std::string other = "https://other.test/";
    struct Case {
        const char* what;
        Lines lines;
    } cases[] = {
        {"the caller's load",
         {"app loads "s + kSite + " -> " + ended + " | asked by the app", "checked: untrusted -> nothing | asked by the app"}},
        {"a stop", {"app stops -> " + ended + " | none", "checked: untrusted -> nothing | none"}},
        {"a newer start",
         {"started "s + kSite + " -> " + ended + "; start " + kSite + " | ended", "checked: untrusted -> nothing | ended"}},
        {"another failure checked",
         {"transfer cancelled " + other + " -> " + ended + "; check the certificate of " + other + " | ended",
          "checked: untrusted -> fail " + other + " (untrusted: nobody vouches) | ended"}},
        {"the process's end", {"process ended -> " + ended + " | ended", "checked: untrusted -> nothing | ended"}},
        {"a new engine view", {"engine view replaced -> " + ended + " | ended", "checked: untrusted -> nothing | ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        n = Navigations{5};
        showThePage();
        appLoads(kSecure);
        askedAndAnswered(decision(kSecure), true);
        started(kSecure);
        transferCancelled(kSecure);
        finished(kPage);
        played();
        const std::string what = c.what;
        if (what == "the caller's load") appLoads(kSite);
        if (what == "a stop") appStops();
        if (what == "a newer start") started(kSite);
        if (what == "another failure checked") transferCancelled(other);
        if (what == "the process's end") processEnded();
        if (what == "a new engine view") engineViewReplaced();
        trustChecked(true);
        EXPECT_EQ(played(), c.lines);
    }
    // The load going on without the page (the page's move while it loads).
    n = Navigations{5};
    showThePage();
    appLoads(kSite);
    askedAndAnswered(decision(kSite), true);
    started(kSite);
    played();
    transferCancelled(other);
    asked(decision(kPage + "#step"s));
    EXPECT_EQ(played(), (Lines{
                            "transfer cancelled " + other + " -> check the certificate of " + other + " | started",
                            "asked "s + kPage + "#step -> ignore; cancel the check; fail " + other +
                                " (cancelled: the engine's); go on without the page (started) with " + kSite +
                                " | gone on without the page",
                        }));
}

// ---- The orders the module relies on ----

// The module carries the effects out in the order given, and relies on these
// orders:
// - a decision is used or ignored before anything else its event brings (it
//   is answered in the engine view it came from, which going on without the
//   page replaces);
// - a round trip wanted is asked for before what the answer of the one before
//   it resolves is put to the caller, and a start held is told before what
//   shows whose it was (so the caller hears a load start before it hears of a
//   way that did not end it);
// - the main frame's way is put to the caller before the caller's round trip
//   held for it is told settled (the caller's next step must find it asked);
// - a load's failure is told before its end, and both before the newer
//   navigation that followed them is asked about, and what ends a check of a
//   failure before the newer load's start (a view ends a load at its end, and
//   a newer load would take a failure told after its start for its own).
TEST_F(NavigationStates, TheOrdersOfEffectsTheModuleReliesOn) {
    showThePage();
    outsideFrameShown();
    asked(decision("tel:1"));
    holdSettle();
    started(kPage);
    failed("tel:1", false);
    finished(kPage);
    roundTripAnswered(1);
    actionBegins();
    asked(decision("tel:2", true, true));
    asked(decision("tel:3"));
    roundTripAnswered(2);
    started(kPage);
    roundTripAnswered(3);
    committed(kNext);
    const std::string refused = "refused: "s + Navigations::kAnotherApp;
    EXPECT_EQ(played(), (Lines{
                            "outside frame shown | ended",
                            "asked tel:1 -> use; round trip 1 | ended",
                            "settle held | ended",
                            "started "s + kPage + " -> nothing | ended",
                            "failed tel:1 -> put tel:1 (main frame, hidden); settled | ended",
                            "finished "s + kPage + " -> nothing | ended",
                            "round trip 1 answered -> nothing | ended",
                            "action begins | ended",
                            "asked tel:2 (link, gesture) -> use; round trip 2 | ended",
                            "asked tel:3 -> use | ended",
                            "round trip 2 answered -> round trip 3; put tel:2 (frame) | ended",
                            "started "s + kPage + " -> nothing | ended",
                            "round trip 3 answered -> nothing | ended",
                            "committed "s + kNext + " -> start " + kPage + "; " + refused + "; commit " + kNext + " | ended",
                        }));
    appLoads(kSlow);
    askedAndAnswered(decision(kSlow), true);
    started(kSlow);
    asked(decision(kPage + "#step"s));
    EXPECT_EQ(played(), (Lines{
                            "app loads "s + kSlow + " -> nothing | asked by the app",
                            "asked "s + kSlow + " -> ask (the caller's load 2) | awaiting the app's answer",
                            "answered yes -> use | ahead",
                            "started "s + kSlow + " -> start " + kSlow + " | started",
                            "asked "s + kPage + "#step -> ignore; go on without the page (started) with " + kSlow +
                                " | gone on without the page",
                        }));
    // (The failures' orders: TheUsersNextTapTakesThePlaceOfOneWhoseLoadTheEngineCutShortFirst, SomethingNewerEndsTheCheckFirst.)
}

}  // namespace
}  // namespace tovimar::test
