// What a page's navigations cost the app on the live engine is bounded like
// its messages: the navigations a page starts itself are put to the app at a
// rate (web.pageNavigationsPerSecond), the rest refused without asking it, and
// its moves within itself reach the app at that rate too, merged into the
// last; one line a second says how many. The view still ends where the page is.

#include <memory>
#include <regex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveEngineTest.h"
#include "platform/core/Settings.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/PageMessages.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;

// Counts what the view asks and hears, and answers as told.
struct CountingDelegate : WebViewDelegate {
    bool allow = true;
    std::size_t asked = 0;
    bool shouldStartLoadWithRequest(WebView&, const URLRequest&, NavigationType) override {
        ++asked;
        return allow;
    }
};

class LiveNavigationBounds : public LiveEngineTest {
protected:
    // Whether `web` comes to rest showing the page at `url` whose element "what" says `what`.
    ::testing::AssertionResult endsShowing(WebView& web, const std::string& url, const std::string& what) {
        auto says = [&] {
            return web.runPageScript("document.getElementById('what') && document.getElementById('what').textContent")
                .value;
        };
        if (waitFor([&] { return !web.isLoading() && web.currentUrl() == url && says() == what; }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure()
               << web.currentUrl() << (web.isLoading() ? " (loading)" : "") << " says " << says();
    }
    // The navigations and moves the "dropped" lines counted.
    std::size_t dropped(const char* what) {
        std::size_t n = 0;
        static const std::regex navigations(R"((\d+) navigations)"), moves(R"((\d+) moves within the page)");
        for (const auto& line : events("dropped")) {
            std::smatch m;
            if (std::regex_search(line, m, std::string(what) == "navigations" ? navigations : moves))
                n += std::stoul(m[1]);
        }
        return n;
    }
};

// A page that moves within itself, goes to a command or reloads a frame of its
// own as fast as it can: the app is asked about no more than the rate lets
// through, every navigation is either asked about or counted, and the view
// ends at the page's own address.
TEST_F(LiveNavigationBounds, APageNavigatingInALoopIsPutToTheAppAtTheRate) {
    struct Case {
        const char* what;
        const char* step;  // one navigation of the page, `i` its number
        bool decided;      // each step asks the app
        bool allow;        // what the app answers
    };
    // Each step a task of its own, as a page's timer makes it (the engine takes only
    // the last of the navigations one task starts).
    const Case cases[] = {
        {"its fragment", "location.hash = '#' + i;", true, true},
        {"a command the app refuses", "location.href = 'removesplashscreen:' + i;", true, false},
        {"its address replaced", "location.replace('#replaced' + i);", true, true},
        {"a frame of its own", "document.getElementById('f').src = 'about:blank#' + i;", true, true},
        // Moves the engine asks nobody about: only the rate of moves holds them.
        // (The engine itself refuses a page's history past a hundred entries in
        // some seconds: the rest throw.)
        {"its history", "try { history.pushState(null, '', '#pushed' + i); } catch (e) {}", false, true},
    };
    constexpr int kSteps = 200;
    scratch.env().settings().set(kPageNavigationsPerSecondKey, "1");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        scratch.env().recorder().clear();
        auto delegate = std::make_shared<CountingDelegate>();
        auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
        web->setDelegate(delegate);
        ASSERT_TRUE(
            load(*web, writePage("www/loop.html", std::string("<iframe id='f'></iframe><script>var i = 0, done = false;"
                                                              "function go() { ++i; ") +
                                                      c.step + " if (i < " + std::to_string(kSteps) +
                                                      ") setTimeout(go, 0); else done = true; }</script>")));
        settle();
        delegate->allow = c.allow;
        const std::size_t askedBefore = delegate->asked;
        web->runPageScript("go()");
        ASSERT_TRUE(waitFor([&] { return web->runPageScript("done").value == "true"; }));
        if (c.decided) {
            // Every navigation was put to the app or counted as refused.
            ASSERT_TRUE(waitFor([&] { return delegate->asked - askedBefore + dropped("navigations") == kSteps; }))
                << delegate->asked - askedBefore << " asked, " << dropped("navigations") << " dropped";
            EXPECT_LT(delegate->asked - askedBefore, static_cast<std::size_t>(kSteps / 2));
        } else {
            // Asked about none, the app heard of the allowance (10) and the rate's
            // worth of the time the loop took: of the hundred moves or so the
            // engine let through, most were merged.
            EXPECT_EQ(delegate->asked, askedBefore);
            ASSERT_TRUE(waitFor([&] { return dropped("moves") >= kSteps / 4; })) << dropped("moves") << " moves merged";
        }
        // The view ends where the page is.
        ASSERT_TRUE(waitFor([&] {
            settle();
            return web->currentUrl() == web->runPageScript("location.href").value;
        })) << web->currentUrl()
            << " against " << web->runPageScript("location.href").value;
    }
}

// The ways a page navigates without pause, each step a task of its own (`i`
// its number): a download link `a` of the page clicked, its own address, its
// fragment.
struct LoopStep {
    const char* what;
    const char* step;
};
constexpr LoopStep kOwnAddress = {"its own address", "location.href = location.pathname + '?' + i;"};
constexpr LoopStep kLoopSteps[] = {
    {"a download link clicked", "a.click();"},
    kOwnAddress,
    {"its fragment", "location.hash = '#' + i;"},
};
// The page's download link `a`, for the steps to click.
constexpr const char* kDownloadLink =
    "var a = document.createElement('a'); a.download = 'run.sh'; a.href = 'data:text/plain,echo';"
    "document.documentElement.appendChild(a);";

// The app's own load goes through whatever the page it replaces starts meanwhile:
// a page that navigates without pause (a download link clicked, its own address
// or its fragment set, every moment) neither takes the app's load for its own
// nor cuts it short, before the load starts or while it waits for its server,
// and it stops when the app's page comes.
TEST_F(LiveNavigationBounds, TheAppsLoadGoesThroughAPageNavigatingWithoutPause) {
    // The page keeps the engine busy for good: the waits go by what the page
    // and the server did, not by the engine's work coming to an end.
    scratch.loop().setWaitLimit([] { return 0.0; });
    // The app's page comes at once (a page of its bundle), or from a server that
    // holds it until the page has gone on navigating a while (each step tells the server).
    LoopbackServer server;
    server.reply("/next", htmlReply("<p id='what'>next</p>"));
    const std::string bundled = writePage("www/next.html", "<p id='what'>next</p>");
    for (const LoopStep& c : kLoopSteps)
        for (bool held : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (held ? ", while the app's page waits for its server" : ""));
            const std::string next = held ? server.url("/next") : bundled;
            auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
            web->setDelegate(std::make_shared<CountingDelegate>());
            ASSERT_TRUE(load(*web, writePage("www/loop.html",
                                             std::string("<script>var i = 0;") + kDownloadLink +
                                                 "function go() { setInterval(function () { ++i; new Image().src = '" +
                                                 server.url("/step") + "?' + i; " + c.step + " }, 1); }" +
                                                 (held ? "" : "go();") + "</script>")));
            if (held) server.hold("/next");
            web->loadRequest(URLRequest::withString(next));
            if (held) {
                // The app's load is under way; now the page starts navigating, and
                // goes on a while, or until it is gone and the app's page is asked for anew.
                ASSERT_TRUE(waitFor([&] { return server.heldCount("/next") == 1; }));
                const std::size_t steps = server.requestsTo("/step").size();
                web->runPageScript("go()");
                ASSERT_TRUE(waitFor([&] {
                    return server.requestsTo("/step").size() >= steps + 100 || server.heldCount("/next") == 2;
                }));
                server.release("/next");
            }
            EXPECT_TRUE(endsShowing(*web, next, "next"));
        }
}

// Asks for the app's load of `next` as it is asked about the page's first move
// within itself (the app's router loads a page as it decides a navigation),
// and allows the move.
struct LoadingAsItDecides : WebViewDelegate {
    std::string next;
    bool loaded = false;
    bool shouldStartLoadWithRequest(WebView& web, const URLRequest& request, NavigationType) override {
        if (!loaded && request.urlString.find('#') != std::string::npos) {
            loaded = true;
            web.loadRequest(URLRequest::withString(next));
        }
        return true;
    }
};

// The app's load goes through a move of the page's that the app allowed just
// after it asked for the load: the engine makes the move in the page's process
// and drops the load there, before it starts, saying nothing of it; the load
// goes on without the page, and the view ends on the app's page.
TEST_F(LiveNavigationBounds, TheAppsLoadGoesThroughAMoveOfThePagesAllowedAfterIt) {
    // The page keeps the engine busy for good: the waits go by what the page did.
    scratch.loop().setWaitLimit([] { return 0.0; });
    const std::string next = writePage("www/next.html", "<p id='what'>next</p>");
    auto delegate = std::make_shared<LoadingAsItDecides>();
    delegate->next = next;
    delegate->loaded = true;
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    web->setDelegate(delegate);
    ASSERT_TRUE(load(*web, writePage("www/loop.html", "<script>var i = 0; function go() { setInterval(function () { "
                                                      "++i; location.hash = '#' + i; }, 1); }</script>")));
    delegate->loaded = false;
    web->runPageScript("go()");
    ASSERT_TRUE(waitFor([&] { return delegate->loaded; })) << "the app is asked about the page's move";
    EXPECT_TRUE(endsShowing(*web, next, "next"));
}

// The user's tap takes the view away from a page that navigates in a loop:
// what the page spent of its allowance does not hold the tap's navigation,
// which the app is asked about and which goes through the page's next steps.
// The page goes on meanwhile: the tap has one navigation, not the page. The
// tap's page comes at once (a page of the bundle); or, for a page that sets
// its own address, from a server that holds it while the page pauses from the
// tap until the tap's load is under way where the page is (its start comes
// while the view's address is still the page's), and then goes on: its next
// step ends the tap's load there before the app is asked about the step.
TEST_F(LiveNavigationBounds, TheUsersTapLeavesAPageNavigatingInALoop) {
    // The page keeps the engine busy for good: the waits go by what the page did.
    scratch.loop().setWaitLimit([] { return 0.0; });
    LoopbackServer server;
    server.reply("/next", htmlReply("<p id='what'>next</p>"));
    const std::string bundled = writePage("www/next.html", "<p id='what'>next</p>");
    std::vector<std::pair<LoopStep, bool>> rows;  // the loop, and whether the tap's page is held
    for (const LoopStep& c : kLoopSteps) rows.emplace_back(c, false);
    rows.emplace_back(kOwnAddress, true);
    for (const auto& [c, held] : rows) {
        SCOPED_TRACE(std::string(c.what) + (held ? ", while the tap's page waits for its server" : ""));
        scratch.env().recorder().clear();
        const std::string next = held ? server.url("/next") : bundled;
        auto delegate = std::make_shared<CountingDelegate>();
        auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
        web->setDelegate(delegate);
        // Held, the tap pauses the page until the test lets it go on (what the
        // page asks for when its tap's load starts is cut short), and each step
        // tells the server.
        const std::string pause = held ? " onclick='paused = true;'" : "";
        const std::string told = held ? "new Image().src = '" + server.url("/step") + "?' + i; " : "";
        ASSERT_TRUE(
            load(*web, writePage("www/loop.html", "<a id='out' href='" + next + "'" + pause +
                                                      ">next</a><script>var i = 0, paused = false;" + kDownloadLink +
                                                      "setInterval(function () { if (paused) return; ++i; " + told +
                                                      c.step + " }, 1);</script>")));
        // The page has spent its allowance, and goes on spending what comes back.
        ASSERT_TRUE(waitFor([&] { return dropped("navigations") + dropped("moves") > 0; }));
        const std::size_t asked = delegate->asked;
        if (held) server.hold("/next");
        ASSERT_TRUE(web->clickElement("#out"));
        if (held) {
            // The tap's load is under way where the page is; now the page goes
            // on, a while, or until the tap's page is asked for anew.
            ASSERT_TRUE(waitFor([&] { return server.heldCount("/next") == 1; }));
            const std::size_t steps = server.requestsTo("/step").size();
            ASSERT_EQ(web->runPageScript("paused = false").value, "false");
            ASSERT_TRUE(waitFor([&] {
                return server.requestsTo("/step").size() >= steps + 100 || server.requestsTo("/next").size() >= 2;
            }));
            server.release("/next");
        }
        EXPECT_TRUE(endsShowing(*web, next, "next"));
        EXPECT_GT(delegate->asked, asked);  // the app was asked about the tap's navigation
    }
}

// The user's next tap is the one that counts, even one made before the app
// answered the last: the engine drops the earlier tap's navigation for it, so
// the app is asked about the newer one and the view shows its page, not the
// earlier one's. (Both taps come before the app's next turn, where it answers
// what the page starts.)
TEST_F(LiveNavigationBounds, TheUsersNextTapTakesThePlaceOfOneStillAwaitingTheAppsAnswer) {
    const std::string first = writePage("www/first.html", "<p id='what'>first</p>");
    const std::string second = writePage("www/second.html", "<p id='what'>second</p>");
    auto delegate = std::make_shared<CountingDelegate>();
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    web->setDelegate(delegate);
    ASSERT_TRUE(
        load(*web, writePage("www/links.html", "<a id='first' href='" + first + "'>first</a> <a id='second' href='" +
                                                   second + "'>second</a>")));
    const std::size_t asked = delegate->asked;
    ASSERT_TRUE(web->clickElement("#first"));
    ASSERT_TRUE(web->clickElement("#second"));
    ASSERT_EQ(delegate->asked, asked) << "the app has answered neither tap yet";
    EXPECT_TRUE(endsShowing(*web, second, "second"));
    EXPECT_GT(delegate->asked, asked);
}

// The user's next tap is the one that counts also once the earlier tap's load
// has started: the engine cuts that load short before it asks about the newer
// tap, which the app is asked about and whose page the view shows (one of the
// app's, or another site's); the earlier tap's server is asked once.
TEST_F(LiveNavigationBounds, TheUsersNextTapTakesThePlaceOfOneWhoseLoadHasStarted) {
    // The first tap's load waits for its server for good: the waits go by what the server did.
    scratch.loop().setWaitLimit([] { return 0.0; });
    LoopbackServer server;
    server.reply("/slow", htmlReply("<p id='what'>slow</p>"));
    server.reply("/second", htmlReply("<p id='what'>second</p>"));
    for (const std::string& second : {writePage("www/second.html", "<p id='what'>second</p>"), server.url("/second")}) {
        SCOPED_TRACE(second);
        server.hold("/slow");
        const std::size_t asked = server.requestsTo("/slow").size();
        auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
        web->setDelegate(std::make_shared<CountingDelegate>());
        ASSERT_TRUE(load(*web, writePage("www/links.html", "<a id='first' href='" + server.url("/slow") +
                                                               "'>first</a> <a id='second' href='" + second +
                                                               "'>second</a>")));
        ASSERT_TRUE(web->clickElement("#first"));
        ASSERT_TRUE(waitFor([&] { return server.heldCount("/slow") == 1; })) << "the first tap's load is under way";
        ASSERT_TRUE(web->clickElement("#second"));
        EXPECT_TRUE(endsShowing(*web, second, "second"));
        server.release("/slow");
        settle();
        EXPECT_EQ(web->currentUrl(), second);
        EXPECT_EQ(server.requestsTo("/slow").size(), asked + 1);
    }
}

// A site's page (in a website view) with a frame that steps by itself (a
// rotating ad, each step a new page of the frame's): the user's tap on a link
// whose page answers slowly requests that page once, whatever the frame does
// meanwhile, and the view shows it.
TEST_F(LiveNavigationBounds, AFramesStepsLeaveTheTappedPagesLoadAlone) {
    // The frame keeps the engine busy for good: the waits go by what the server heard.
    scratch.loop().setWaitLimit([] { return 0.0; });
    LoopbackServer server;
    server.reply("/", htmlReply("<a id='out' href='/slow'>slow</a><iframe src='/ad?0'></iframe>"));
    server.reply("/ad", htmlReply("<script>setTimeout(function () { location.href = '/ad?' + Math.random(); }, "
                                  "100);</script>"));
    server.reply("/slow", htmlReply("<p id='what'>slow</p>"));
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    web->setDelegate(std::make_shared<CountingDelegate>());
    ASSERT_TRUE(load(*web, server.url("/")));
    server.hold("/slow");
    ASSERT_TRUE(web->clickElement("#out"));
    ASSERT_TRUE(waitFor([&] { return server.heldCount("/slow") == 1; })) << "the tap's load is under way";
    // The frame steps three times more while the tapped page is awaited (or
    // the tapped page is asked for again, in a new engine view without the frame).
    const std::size_t steps = server.requestsTo("/ad").size();
    ASSERT_TRUE(waitFor([&] {
        return server.requestsTo("/ad").size() >= steps + 3 || server.requestsTo("/slow").size() > 1;
    }));
    server.release("/slow");
    EXPECT_TRUE(endsShowing(*web, server.url("/slow"), "slow"));
    EXPECT_EQ(server.requestsTo("/slow").size(), 1u);
}

// The rate is the page's over time: a page that loads with many frames at once
// (a site's ad slots) has every one of them asked about and shown.
TEST_F(LiveNavigationBounds, APageThatLoadsWithManyFramesAtOnceHasThemAll) {
    scratch.env().settings().set(kPageNavigationsPerSecondKey, "2");
    std::string frames;
    for (int i = 0; i < 15; ++i) frames += "<iframe src='part.html?" + std::to_string(i) + "'></iframe>";
    writePage("www/part.html", "<p>part</p>");
    auto delegate = std::make_shared<CountingDelegate>();
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    web->setDelegate(delegate);
    ASSERT_TRUE(load(*web, writePage("www/frames.html", frames)));
    const std::string shown =
        "Array.prototype.filter.call(frames, function (f) { return f.document.body && "
        "f.document.body.textContent === 'part'; }).length";
    ASSERT_TRUE(waitFor([&] { return web->runPageScript(shown).value == "15"; }))
        << web->runPageScript(shown).value << " frames shown";
    settle();
    EXPECT_EQ(delegate->asked, 16u);  // the page and its frames
    EXPECT_EQ(events("dropped"), std::vector<std::string>{});
}

// A move merged while the merged report still waits, after the line that told
// of the moves merged before it went out, is told of within its second too.
TEST_F(LiveNavigationBounds, EveryMergedMoveIsToldOfWithinItsSecond) {
    // One move at once, then one each ten seconds: the merged report waits ten
    // seconds, the line of what was merged one.
    scratch.env().settings().set(kPageNavigationsPerSecondKey, "0.1");
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    web->setDelegate(std::make_shared<CountingDelegate>());
    ASSERT_TRUE(load(*web, writePage("www/moves.html", "<p>moves</p>")));
    settle();
    // The first move takes the allowance, the second is merged and told of a
    // second later; the third comes between that line and the merged report
    // (4 s: three seconds' room on either side).
    web->runPageScript(
        "history.pushState(null, '', '#1'); history.pushState(null, '', '#2');"
        "setTimeout(function () { history.pushState(null, '', '#3'); }, 4000);");
    ASSERT_TRUE(waitFor([&] { return dropped("moves") == 2; })) << dropped("moves") << " moves merged";
    EXPECT_EQ(events("dropped").size(), 2u);
    // The merged report brings the view to where the page is (ten seconds after
    // the second move).
    EXPECT_TRUE(waitFor([&] {
        settle();
        return web->currentUrl() == web->runPageScript("location.href").value;
    })) << web->currentUrl();
}

}  // namespace
}  // namespace tovimar::test
