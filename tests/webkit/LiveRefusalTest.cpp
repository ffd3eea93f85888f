// What a page asks for and the live engine refuses, it can ask for again and
// again: the app's record holds a line for each refusal while the view's
// allowance of such lines lasts (one a second, ten at once), and the rest are
// counted in a `dropped` line a second. And one tap of the user's opens at
// most one outside window in the system browser or another app, however many
// the tapped handler asks for.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveEngineTest.h"
#include "platform/ui/Application.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using Texts = std::vector<std::string>;

class LiveRefusal : public LiveEngineTest {
protected:
    LiveRefusal() : LiveEngineTest(platform::RunLoop::ClockKind::Real) {}
    void SetUp() override {
        LiveEngineTest::SetUp();
        web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    }
    // The requests refused past the lines, as the dropped lines count them.
    std::size_t countedRefusals() {
        const std::string after = "WebView: ";
        const std::string tail = " more requests of the page refused past a line a second";
        std::size_t n = 0;
        for (const auto& line : events("dropped"))
            if (line.starts_with(after) && line.ends_with(tail))
                n += std::stoul(line.substr(after.size(), line.size() - after.size() - tail.size()));
        return n;
    }

    // Whether the page shown says `what` (holding, below) within the wait.
    bool pageSaid(const std::string& what) {
        return waitFor([&] { return web->runPageScript("said").value.find(what) != std::string::npos; });
    }
    // What the record holds but the refusals and their counts, for a test that fails.
    std::string record() {
        std::string out;
        for (const auto& event : scratch.env().recorder().events())
            if (event.kind != "refused" && event.kind != "dropped") out += event.kind + ": " + event.text + "\n";
        return out;
    }

    LoopbackServer outside;
    std::shared_ptr<WebView> web;
};

// A page and an outside frame in it each print 500 times: every print is
// refused, ten or so are said a line each, the rest are counted.
TEST_F(LiveRefusal, RepeatedRefusalsAreCountedPastALineASecond) {
    // (Once each has loaded: the engine holds a print asked for while the page loads until it has loaded.)
    const std::string prints = "window.addEventListener('load', function () { setTimeout(function () {"
                               " for (var i = 0; i < 500; ++i) window.print(); fetch('" +
                               outside.url("/printed") + "'); }, 0); });";
    outside.reply("/frame", htmlReply("<script>" + prints + "</script>"));
    ASSERT_TRUE(load(*web, writePage("www/index.html", "<script>" + prints + "</script><iframe src='" +
                                                          outside.url("/frame") + "'></iframe>")));
    ASSERT_TRUE(waitFor([&] { return outside.requestsTo("/printed").size() == 2; }));
    ASSERT_TRUE(waitFor([&] { return events("refused").size() + countedRefusals() == 1000; }))
        << events("refused").size() << " " << countedRefusals();
    settle();
    const Texts refused = events("refused");
    EXPECT_EQ(refused.size() + countedRefusals(), 1000u);
    for (const auto& line : refused) EXPECT_EQ(line, "WebView: print (a page prints nothing)");
    // Ten at once, and one more for each second the prints took (a dropped line each second).
    EXPECT_GE(refused.size(), 10u);
    EXPECT_LE(refused.size(), 11 + events("dropped").size()) << refused.size();
}

// One tap on a site's link whose handler asks for thirty new windows (links
// with a target, some from a timer it starts) sends the user to the system
// browser once; the next tap once more; the rest are refused and said.
TEST_F(LiveRefusal, OneTapOpensOneOutsideWindow) {
    outside.reply("/", htmlReply("<a id='tap' href='#'>tap</a><script>"
                                 "function open(n) { var a = document.createElement('a'); a.target = '_blank';"
                                 " a.href = '/window' + n; document.body.appendChild(a); a.click(); }"
                                 "document.getElementById('tap').addEventListener('click', function (e) {"
                                 " e.preventDefault(); for (var i = 0; i < 20; ++i) open(i);"
                                 " setTimeout(function () { for (var j = 20; j < 30; ++j) open(j);"
                                 "   fetch('/opened'); }, 0); });</script>"));
    ASSERT_TRUE(load(*web, outside.url("/")));
    settle();
    auto& app = Application::shared();
    for (std::size_t taps = 1; taps <= 2; ++taps) {
        SCOPED_TRACE(taps);
        ASSERT_TRUE(web->clickElement("#tap"));
        ASSERT_TRUE(waitFor([&] { return outside.requestsTo("/opened").size() == taps; }));
        settle();
        EXPECT_EQ(app.openedURLs().size(), taps);
    }
    EXPECT_EQ(app.openedURLs(), (Texts{outside.url("/window0"), outside.url("/window0")}));
    EXPECT_EQ(outside.requestsTo("/window1").size(), 0u);
    for (const auto& line : events("refused"))
        EXPECT_EQ(line, "WebView: a new window (one user action opens one at most)");
    EXPECT_FALSE(events("refused").empty());
}

// What the pages ask the app to open in another app (the phone, mail): the
// delegate takes none, and counts them; and the loads the view tells of.
struct OtherApps : WebViewDelegate {
    bool shouldStartLoadWithRequest(WebView&, const URLRequest& request, NavigationType) override {
        const std::string& url = request.urlString;
        if (!url.starts_with("tel:") && !url.starts_with("mailto:") && (also.empty() || !url.starts_with(also)))
            return true;
        asked.push_back(url);
        return false;
    }
    void webViewDidStartLoad(WebView&) override { loads.push_back("start"); }
    void webViewDidFinishLoad(WebView& view) override { loads.push_back("finish " + view.request().urlString); }
    void webViewDidFailLoadWithError(WebView&, const Error& error) override {
        loads.push_back("fail " + error.description);
    }
    Texts asked;
    Texts loads;
    std::string also;  // another scheme counted as another app's
};

// A script that sends the page to the phone and to mail, by turns, `times`
// times from its timers, `apart` ms apart, once it has loaded (what it starts
// while it loads gives way to the load), then runs `done`; the numbers it
// calls start with `number`, and the mail goes to `to`.
std::string sendsOtherApps(int times, int apart, const std::string& done, const std::string& number = "555",
                           const std::string& to = "a@b.c") {
    return "function sendOtherApps(left) { location.href = left % 2 ? 'tel:" + number + "' + left : 'mailto:" + to +
           "?subject=' + left; setTimeout(function () { if (left > 1) sendOtherApps(left - 1); else { " + done +
           "; } }, " + std::to_string(apart) +
           "); }"
           "window.addEventListener('load', function () { setTimeout(function () { sendOtherApps(" +
           std::to_string(times) + "); }, 0); });";
}

// A request to `url` that the page makes without reading its answer.
std::string fetches(const std::string& url) { return "fetch('" + url + "', {mode: 'no-cors'})"; }

// The app's page that holds `frame`: what it and its frames say (`say(what)`,
// a frame's message) is kept in `said`, which the test reads. (A frame's own
// request may never leave: the frame's navigation to another app's address,
// which the engine goes on with, stops what the frame is loading.)
std::string holding(const std::string& frame, const std::string& script = "") {
    return "<iframe src='" + frame +
           "'></iframe><script>var said = ''; function say(what) { said += '[' + what + ']'; }"
           "window.addEventListener('message', function (e) { say(e.data); });" +
           script + "</script>";
}

// An outside page that sends the phone's and mail's addresses from its timers
// gets none to the app without a tap; one tap on its link, whose handler sends
// twenty, gets one there; the app's own page sends them by its script as it asks.
TEST_F(LiveRefusal, AnOutsidePageOpensAnotherAppOnlyOnATapAndOnceForIt) {
    auto apps = std::make_shared<OtherApps>();
    web->setDelegate(apps);
    outside.reply(
        "/", htmlReply("<a id='tap' href='#'>tap</a><script>" + sendsOtherApps(40, 0, fetches(outside.url("/sent"))) +
                       "document.getElementById('tap').addEventListener('click', function (e) {"
                       " e.preventDefault(); for (var i = 0; i < 20; ++i) { var a = document.createElement('a');"
                       " a.href = 'tel:666' + i; document.body.appendChild(a); a.click(); }"
                       " fetch('/tapped'); });</script>"));
    ASSERT_TRUE(load(*web, outside.url("/")));
    ASSERT_TRUE(waitFor([&] { return outside.requestsTo("/sent").size() == 1; }));
    settle();
    EXPECT_EQ(apps->asked, Texts{}) << "without a tap";
    ASSERT_TRUE(web->clickElement("#tap"));
    ASSERT_TRUE(waitFor([&] { return outside.requestsTo("/tapped").size() == 1; }));
    settle();
    ASSERT_EQ(apps->asked.size(), 1u) << "for one tap: " << ::testing::PrintToString(apps->asked);
    EXPECT_TRUE(apps->asked[0].starts_with("tel:666")) << apps->asked[0];
    for (const auto& line : events("refused"))
        EXPECT_EQ(line, "WebView: another app's address (one user action opens one at most)");
    EXPECT_FALSE(events("refused").empty());

    // The app's own page (in a view of its own, whose navigations the outside page did not spend): its
    // script is the app's code. The view tells of no load on the page's way to another app: the page stays.
    apps->asked.clear();
    apps->loads.clear();
    auto own = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    own->setDelegate(apps);
    const std::string page =
        writePage("www/index.html", "<script>" + sendsOtherApps(3, 300, fetches(outside.url("/own"))) + "</script>");
    ASSERT_TRUE(load(*own, page));
    ASSERT_TRUE(waitFor([&] { return outside.requestsTo("/own").size() == 1; }));
    settle();
    EXPECT_EQ(apps->asked, (Texts{"tel:5553", "mailto:a@b.c?subject=2", "tel:5551"}));
    EXPECT_EQ(apps->loads, (Texts{"start", "finish " + page}));
}

// An outside frame in the app's own page that sends the phone's and mail's
// addresses from its timers gets none to the app without a tap, and one tap in
// it (the app's evaluation tells the frame, which the engine counts as the
// user's action) whose handler sends twenty gets one there at most; the app's
// own page's script, beside it, sends its own as it asks. The view tells of no
// load but the page's own.
TEST_F(LiveRefusal, AnOutsideFrameInTheAppsPageOpensAnotherAppOnlyOnATap) {
    auto apps = std::make_shared<OtherApps>();
    web->setDelegate(apps);
    outside.reply("/frame",
                  htmlReply("<script>" + sendsOtherApps(40, 0, "parent.postMessage('sent', '*')", "444", "f@b.c") +
                            "window.addEventListener('message', function () {"
                            " for (var i = 0; i < 20; ++i) { var a = document.createElement('a');"
                            " a.href = 'tel:666' + i; document.body.appendChild(a); a.click(); }"
                            " parent.postMessage('tapped', '*'); });</script>"));
    const std::string page =
        writePage("www/index.html", holding(outside.url("/frame"), sendsOtherApps(3, 300, "say('own')")));
    ASSERT_TRUE(load(*web, page));
    ASSERT_TRUE(pageSaid("[sent]") && pageSaid("[own]"))
        << web->runPageScript("said").value << "; asked " << ::testing::PrintToString(apps->asked)
        << "; the view's loads " << ::testing::PrintToString(apps->loads) << "; the record:\n"
        << record();
    settle();
    EXPECT_EQ(apps->asked, (Texts{"tel:5553", "mailto:a@b.c?subject=2", "tel:5551"}))
        << "the app's own script's, and none of the frame's without a tap";
    const Texts refused = events("refused");
    ASSERT_FALSE(refused.empty());
    for (const auto& line : refused)
        EXPECT_EQ(line, "WebView: another app's address (one user action opens one at most)");

    apps->asked.clear();
    web->runPageScript("document.querySelector('iframe').contentWindow.postMessage('tap', '*');");
    ASSERT_TRUE(pageSaid("[tapped]"));
    settle();
    EXPECT_LE(apps->asked.size(), 1u) << "for one tap: " << ::testing::PrintToString(apps->asked);
    for (const auto& url : apps->asked) EXPECT_TRUE(url.starts_with("tel:666")) << url;
    EXPECT_EQ(apps->loads, (Texts{"start", "finish " + page}));
}

// An outside frame in the app's own page, or a frame inside it, that sends
// itself to an address of its own site, which answers with a redirect to the
// phone's address or to the app's command that dials, gets none of them to the
// app without a tap: the redirect is the frame's, as the navigation it ends.
TEST_F(LiveRefusal, AnOutsideFrameThatIsRedirectedToAnotherAppsAddressOpensItOnlyOnATap) {
    for (const char* target : {"tel:777", "tell:777"})
        for (bool nested : {false, true}) {
            SCOPED_TRACE(std::string(target) + (nested ? ", from a frame inside the outside frame" : ""));
            scratch.env().recorder().clear();
            auto apps = std::make_shared<OtherApps>();
            apps->also = "tell:";
            web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
            web->setDelegate(apps);
            ServerReply redirect;
            redirect.status = 302;
            redirect.headers = {{"Location", target}};
            outside.reply("/redirect", redirect);
            // The frame sends itself (or its own frame) to the redirect from its timers, then says so.
            const std::string sends = "var i = 0; function go() { " +
                                      std::string(nested ? "document.querySelector('iframe')" : "window") +
                                      (nested ? ".src" : ".location.href") + " = '" + outside.url("/redirect") +
                                      "?' + (++i); if (i < 10) setTimeout(go, 50); else setTimeout(function () {"
                                      " parent.postMessage('sent', '*'); }, 500); }"
                                      "window.addEventListener('load', function () { setTimeout(go, 0); });";
            outside.reply("/frame", htmlReply(std::string(nested ? "<iframe src='/inner'></iframe>" : "") +
                                              "<script>" + (nested ? sends : "") + "</script>"));
            outside.reply("/inner", htmlReply("<p>inner</p>"));
            outside.reply("/self", htmlReply("<script>" + sends + "</script>"));
            const std::string page =
                writePage("www/index.html", holding(outside.url(nested ? "/frame" : "/self")));
            const std::size_t redirects = outside.requestsTo("/redirect").size();
            ASSERT_TRUE(load(*web, page));
            ASSERT_TRUE(pageSaid("[sent]"));
            settle();
            EXPECT_GT(outside.requestsTo("/redirect").size(), redirects);
            EXPECT_EQ(apps->asked, Texts{}) << "without a tap";
        }
}

// A reply that sends its request on to `location`.
ServerReply redirectTo(const std::string& location) {
    ServerReply reply;
    reply.status = 302;
    reply.headers = {{"Location", location}};
    return reply;
}

// Outside frames in the app's start page whose very first load is redirected
// to another app's address (the phone's, one of the app's commands any page
// may send, the phone's again in two hops) run no script and never have a
// document: they open nothing without the user's tap, as the page loads, when
// it is loaded again, and when the user taps the page's own link home. Each
// is said refused.
TEST_F(LiveRefusal, AnOutsideFrameRedirectedOnItsFirstRequestOpensNothingWithoutATap) {
    auto apps = std::make_shared<OtherApps>();
    apps->also = "tell:";
    web->setDelegate(apps);
    outside.reply("/dial", redirectTo("tel:5550001"));
    outside.reply("/command", redirectTo("tell:5550002"));
    outside.reply("/hop", redirectTo(outside.url("/dial-after-a-hop")));
    outside.reply("/dial-after-a-hop", redirectTo("tel:5550003"));
    const std::string page = writePage(
        "www/index.html", "<a id='home' href='index.html'>home</a><iframe src='" + outside.url("/dial") +
                              "'></iframe><iframe src='" + outside.url("/command") + "'></iframe><iframe src='" +
                              outside.url("/hop") + "'></iframe>");
    // Each of the three ways ends asked or refused.
    auto ended = [&](std::size_t rounds) {
        return waitFor([&] { return apps->asked.size() + events("refused").size() >= 3 * rounds; });
    };
    ASSERT_TRUE(load(*web, page));
    ASSERT_TRUE(ended(1)) << record();
    settle();
    EXPECT_EQ(apps->asked, Texts{}) << "as the page loads";
    web->reload();
    ASSERT_TRUE(ended(2)) << record();
    settle();
    EXPECT_EQ(apps->asked, Texts{}) << "as the page is loaded again";
    ASSERT_TRUE(web->clickElement("#home"));
    ASSERT_TRUE(ended(3)) << record();
    settle();
    EXPECT_EQ(apps->asked, Texts{}) << "on the tap on the page's link home";
    EXPECT_EQ(events("refused"),
              Texts(9, "WebView: another app's address (one user action opens one at most)"));
    EXPECT_EQ(outside.requestsTo("/dial-after-a-hop").size(), 3u);
}

// What the app's page sends of its own to the app: its commands, another
// app's address, the user's taps. A frame in it that sets its own address
// every 20 ms spends none of it: once the frame is past the rate, the page's
// own script sends `tell:` and `torchstatus:`, and the user taps a button
// whose handler sends `torchstatus:`, and each reaches the app.
struct PageCommands : WebViewDelegate {
    bool shouldStartLoadWithRequest(WebView&, const URLRequest& request, NavigationType) override {
        const std::string& url = request.urlString;
        if (!url.starts_with("tell:") && !url.starts_with("torchstatus:")) return true;
        asked.push_back(url);
        return false;
    }
    Texts asked;
};

TEST_F(LiveRefusal, AFrameSteppingWithoutPauseSpendsNothingTheAppsPageSends) {
    // The frame keeps the engine busy for good: the waits go by what the page and the app heard.
    scratch.loop().setWaitLimit([] { return 0.0; });
    reserveSchemesForFilePages({"torchstatus"});
    auto commands = std::make_shared<PageCommands>();
    web->setDelegate(commands);
    outside.reply("/frame", htmlReply("<script>setInterval(function () { location.href = '/frame?' + Math.random(); },"
                                      " 20);</script>"));
    const std::string page = writePage(
        "www/index.html",
        "<button id='torch' onclick=\"location.href = 'torchstatus:tap'\">torch</button>" +
            holding(outside.url("/frame"), "function own() { location.href = 'tell:5550'; setTimeout(function () {"
                                           " location.href = 'torchstatus:own'; setTimeout(function () {"
                                           " say('own'); }, 300); }, 300); }"));
    ASSERT_TRUE(load(*web, page));
    // The frame is past the rate of navigations (ten seconds' worth at once, five a second).
    ASSERT_TRUE(waitFor([&] {
        for (const auto& line : events("dropped"))
            if (line.find("navigations past") != std::string::npos) return true;
        return false;
    })) << record();
    web->runPageScript("setTimeout(own, 0)");
    ASSERT_TRUE(pageSaid("[own]"));
    ASSERT_TRUE(waitFor([&] { return commands->asked.size() == 2; })) << record();
    EXPECT_EQ(commands->asked, (Texts{"tell:5550", "torchstatus:own"}));
    ASSERT_TRUE(web->clickElement("#torch"));
    ASSERT_TRUE(waitFor([&] { return commands->asked.size() == 3; })) << record();
    EXPECT_EQ(commands->asked.back(), "torchstatus:tap");
}

// An outside frame in the app's own page that sends itself to seventy
// schemes it makes up takes nothing the page needs: the page's own script
// then sends another app's address and one of the app's commands any page
// may send, and both reach the app.
TEST_F(LiveRefusal, SchemesAnOutsideFrameMakesUpTakeNothingTheAppsPageNeeds) {
    auto apps = std::make_shared<OtherApps>();
    apps->also = "tell:";
    web->setDelegate(apps);
    outside.reply("/frame", htmlReply("<script>var i = 0; function next() { location.href = 'made' + i + ':up';"
                                      " if (++i < 70) setTimeout(next, 20); else parent.postMessage('sent', '*'); }"
                                      "window.addEventListener('load', function () { setTimeout(next, 0); });"
                                      "</script>"));
    const std::string page = writePage(
        "www/index.html",
        holding(outside.url("/frame"), "function own() { location.href = 'tell:5550'; setTimeout(function () {"
                                       " location.href = 'tel:5551'; setTimeout(function () { say('own'); }, 300);"
                                       " }, 300); }"));
    ASSERT_TRUE(load(*web, page));
    ASSERT_TRUE(pageSaid("[sent]"));
    settle();
    web->runPageScript("setTimeout(own, 0)");
    ASSERT_TRUE(pageSaid("[own]"));
    settle();
    EXPECT_EQ(apps->asked, (Texts{"tell:5550", "tel:5551"}));
}

// The user's tap on a link of the app's own page, while an outside frame in it
// sends the phone's address without pause, loads the next page as ever: the
// view tells of its start and its end, and the next page shows.
TEST_F(LiveRefusal, TheAppsPageGoesOnWhileAFrameInItSendsAnotherAppsAddress) {
    auto apps = std::make_shared<OtherApps>();
    web->setDelegate(apps);
    outside.reply("/frame", htmlReply("<script>var i = 0; setInterval(function () { location.href = 'tel:444' + (++i);"
                                      " if (i == 20) parent.postMessage('sending', '*'); }, 0);</script>"));
    const std::string next = writePage("www/next.html", "<p id='next'>next</p>");
    const std::string page =
        writePage("www/index.html", "<a id='next' href='next.html'>next</a>" + holding(outside.url("/frame")));
    ASSERT_TRUE(load(*web, page));
    ASSERT_TRUE(pageSaid("[sending]")) << web->runPageScript("said").value << "; the view's loads "
                                       << ::testing::PrintToString(apps->loads) << "; the record:\n"
                                       << record();
    ASSERT_TRUE(web->clickElement("#next"));
    ASSERT_TRUE(waitFor([&] { return web->request().urlString == next && !web->isLoading(); }))
        << web->request().urlString;
    settle();
    EXPECT_EQ(apps->asked, Texts{});
    EXPECT_EQ(apps->loads, (Texts{"start", "finish " + page, "start", "finish " + next}));
}

}  // namespace
}  // namespace tovimar::test
