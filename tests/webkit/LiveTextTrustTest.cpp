// What the app keeps of its pages' texts on the live engine is budgeted per
// trust: the app's own pages (files of the app's) have web.pageTextBudgetBytes
// of their own, and every other page (a site) as much again, so no outside
// site the user opens can spend what the app's own pages need, and the whole
// stays within twice the budget however many views come and go. A dialog is
// the app's own only when a document of the app's shows it: an outside frame
// in one of the app's pages spends the outside pages' budget.

#include <cstddef>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveEngineTest.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/PageMessages.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using Texts = std::vector<std::string>;

class LiveTextTrust : public LiveEngineTest {
protected:
    // The texts of view `name` dropped past the budget, as its dropped lines count them (one a second).
    std::size_t droppedTexts(const std::string& name) {
        const std::string head = name + ": ";
        const std::string tail =
            " texts of the page past the 200 bytes of its texts the app keeps (web.pageTextBudgetBytes)";
        std::size_t n = 0;
        for (const auto& line : events("dropped")) {
            EXPECT_TRUE(line.starts_with(head) && line.ends_with(tail)) << line;
            if (line.starts_with(head) && line.ends_with(tail))
                n += std::stoul(line.substr(head.size(), line.size() - head.size() - tail.size()));
        }
        return n;
    }
};

TEST_F(LiveTextTrust, AnOutsideSiteDoesNotSpendWhatTheAppsOwnPagesKeep) {
    // Each line reaches the app as {"kind":"console","text":"line N"}: 34 bytes, so five fit.
    scratch.env().settings().set(kPageTextBudgetBytesKey, "200");
    LoopbackServer outside;
    outside.reply("/", htmlReply("<script>for (var i = 1; i <= 9; ++i) console.log('line ' + i);</script>"));
    const std::string own =
        writePage("www/own.html", "<script>for (var i = 1; i <= 5; ++i) console.log('line ' + i);</script>");
    {
        WebView site(Rect(0, 0, 320, 480));
        site.setIdentifier("site");
        ASSERT_TRUE(load(site, outside.url("/")));
        ASSERT_TRUE(waitFor([&] { return droppedTexts("site") == 4; }));
        settle();
    }
    EXPECT_EQ(events("console").size(), 5u);
    EXPECT_EQ(droppedTexts("site"), 4u);
    scratch.env().recorder().clear();

    // The app's own page keeps its whole budget.
    WebView page(Rect(0, 0, 320, 480));
    page.setIdentifier("page");
    ASSERT_TRUE(load(page, own));
    ASSERT_TRUE(waitFor([&] { return events("console").size() == 5; }));
    settle();
    EXPECT_EQ(events("console"),
              (Texts{"page: line 1", "page: line 2", "page: line 3", "page: line 4", "page: line 5"}));
    EXPECT_EQ(events("dropped"), Texts{});

    // Another outside site in a new view gets nothing more: the outside pages' budget is spent.
    scratch.env().recorder().clear();
    WebView next(Rect(0, 0, 320, 480));
    next.setIdentifier("next");
    ASSERT_TRUE(load(next, outside.url("/")));
    ASSERT_TRUE(waitFor([&] { return droppedTexts("next") == 9; }));
    settle();
    EXPECT_EQ(events("console"), Texts{});
    EXPECT_EQ(droppedTexts("next"), 9u);
}

TEST_F(LiveTextTrust, AnOutsideFramesDialogsInTheAppsPageDoNotSpendWhatItsOwnTextsKeep) {
    // An alert of the frame reaches the app as {"kind":"dialog","dialog":"alert","text":"frame N"}: 51 bytes, so
    // three fit. The frame tries every dialog it can reach, its own child's and its parent's too (refused to it).
    scratch.env().settings().set(kPageTextBudgetBytesKey, "200");
    LoopbackServer outside;
    outside.reply("/frame", htmlReply("<body><script>for (var i = 1; i <= 6; ++i) alert('frame ' + i);"
                                      "confirm('frame 7'); prompt('frame 8');"
                                      "try { parent.alert('frame 9'); } catch (e) {}"
                                      "var child = document.createElement('iframe'); document.body.appendChild(child);"
                                      "child.contentWindow.alert('frame 10');</script></body>"));
    // Once the frame is done, the app's page logs and shows an alert of its own: 113 bytes of its budget.
    const std::string own = writePage("www/own.html", "<iframe src='" + outside.url("/frame") +
                                                          "' onload=\"console.log('own 1'); console.log('own 2');"
                                                          "alert('own');\"></iframe>");
    WebView page(Rect(0, 0, 320, 480));
    page.setIdentifier("page");
    ASSERT_TRUE(load(page, own));
    // Nine dialogs of the frame and three texts of the page's own: each kept or dropped.
    ASSERT_TRUE(waitFor([&] { return events("console").size() + droppedTexts("page") == 12; }));
    settle();
    EXPECT_EQ(events("console"), (Texts{"page: alert: frame 1", "page: alert: frame 2", "page: alert: frame 3",
                                        "page: own 1", "page: own 2", "page: alert: own"}));
    EXPECT_EQ(droppedTexts("page"), 6u);
}

// The dropped lines of view `name` that count with `words`, and their counts added up.
std::size_t countedIn(const Texts& dropped, const std::string& name, const std::string& words) {
    const std::string head = name + ": ";
    std::size_t n = 0;
    for (const auto& line : dropped)
        if (line.starts_with(head) && line.find(words) != std::string::npos)
            n += std::stoul(line.substr(head.size()));
    return n;
}

// An outside frame that shows dialogs in bursts (nine hundred a timer turn,
// through its own dialog functions and those of two frames of its own, none
// of its scripts past the limit) costs neither the app nor the page's process
// a round trip for each: past the rate of the page's frames (the page's
// message rate) its dialogs are answered in the page, and each said in the
// view's dropped lines. So the app's own page, which logs a line each time
// the frame tells it of a burst and shows an alert every tenth, keeps every
// line and alert it sent. What the frame showed is counted in the frame, what
// reached the app in the app: no speed of the machine changes either.
TEST_F(LiveTextTrust, AnOutsideFramesDialogBurstsAreAnsweredInThePagePastTheirRate) {
    constexpr int kBursts = 40;
    LoopbackServer outside;
    outside.reply("/frame", htmlReply(
        "<body><script>var shown = 0, bursts = 0;"
        "function child(attribute, value) { var f = document.createElement('iframe');"
        " if (attribute) f.setAttribute(attribute, value); document.body.appendChild(f); return f.contentWindow; }"
        "var windows = [window, child(), child('srcdoc', '<p>child</p>')];"
        "function burst() { windows.forEach(function (w) { for (var i = 0; i < 100; ++i) {"
        " w.alert('frame'); w.confirm('frame'); w.prompt('frame'); shown += 3; } });"
        " parent.postMessage('burst', '*');"
        " if (++bursts < " + std::to_string(kBursts) + ") setTimeout(burst, 0);"
        " else fetch('/done?' + shown); }"
        "setTimeout(burst, 0);</script></body>"));
    const std::string own = writePage(
        "www/own.html", "<script>var lines = 0, alerts = 0;"
                        "window.addEventListener('message', function () { console.log('own ' + ++lines);"
                        " if (lines % 10 == 0) alert('own ' + ++alerts); });</script>"
                        "<iframe src='" + outside.url("/frame") + "'></iframe>");
    WebView page(Rect(0, 0, 320, 480));
    page.setIdentifier("page");
    ASSERT_TRUE(load(page, own));
    ASSERT_TRUE(waitFor([&] { return outside.requestsTo("/done").size() == 1; }));
    const std::size_t shown = std::stoul(outside.requestsTo("/done")[0].query);
    ASSERT_EQ(shown, kBursts * 900u);
    // Every line and alert the page sent, once the last has come. (The frame's
    // last message is a task of the page's still to run when its `/done` may
    // already have reached the server: the page is waited for, not asked once.)
    const std::string sent = std::to_string(kBursts) + " " + std::to_string(kBursts / 10);
    ASSERT_TRUE(waitFor([&] { return page.runPageScript("lines + ' ' + alerts").value == sent; }))
        << page.runPageScript("lines + ' ' + alerts").value;
    ASSERT_TRUE(waitFor([&] { return !events("console").empty() && events("console").back() == "page: alert: own 4"; }));
    // What was answered in the page is told when its second ends.
    ASSERT_TRUE(waitFor([&] {
        std::size_t frames = 0;
        for (const auto& line : events("console")) frames += line.starts_with("page: ") && line.ends_with(": frame");
        const Texts dropped = events("dropped");
        return frames + countedIn(dropped, "page", " messages of the page past ") +
                   countedIn(dropped, "page", " dialogs of the page's frames answered in the page ") ==
               shown;
    }));
    Texts pages, expected;
    std::size_t reached = 0;
    for (const auto& line : events("console")) {
        if (line.starts_with("page: own") || line.starts_with("page: alert: own"))
            pages.push_back(line);
        else
            reached += line.ends_with(": frame");
    }
    for (int n = 1; n <= kBursts; ++n) {
        expected.push_back("page: own " + std::to_string(n));
        if (n % 10 == 0) expected.push_back("page: alert: own " + std::to_string(n / 10));
    }
    EXPECT_EQ(pages, expected);
    // Of the frame's dialogs, those that reached the app: kept, or dropped there past the rate.
    reached += countedIn(events("dropped"), "page", " messages of the page past ");
    EXPECT_LE(reached, shown / 10) << "of the frame's " << shown << " dialogs, a round trip to the app each";
    EXPECT_GT(reached, 0u);
}

// The dialogs of the app's own frames (files of the app's) are the app's page's:
// none is answered in the page, however many there are.
TEST_F(LiveTextTrust, TheAppsOwnFramesDialogsAllReachTheApp) {
    writePage("www/inner.html", "<script>for (var i = 1; i <= 150; ++i) alert('inner ' + i);</script>");
    const std::string own = writePage("www/own.html", "<iframe src='inner.html'></iframe>");
    WebView page(Rect(0, 0, 320, 480));
    page.setIdentifier("page");
    ASSERT_TRUE(load(page, own));
    ASSERT_TRUE(waitFor([&] { return events("console").size() == 150; }));
    settle();
    EXPECT_EQ(events("console").size(), 150u);
    EXPECT_EQ(events("console").back(), "page: alert: inner 150");
    EXPECT_EQ(events("dropped"), Texts{});
}

}  // namespace
}  // namespace tovimar::test
