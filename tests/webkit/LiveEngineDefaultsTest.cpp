// Nothing a page or a frame in it asks of the live engine makes the engine
// answer with a window of the desktop's own: every signal of the engine's
// types, read from the engine as it runs, is answered by the engine's module
// or named harmless with the reason; and a page's or a frame's print, file
// chooser or colour chooser is refused, said in the transcript, and its
// request for full screen fails in the page, while the app and the page go on.

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveEngineTest.h"
#include "VirtualDisplay.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebView.h"
#include "support/HostRun.h"
#include "support/LoopbackServer.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;
using namespace platform::ui;

class LiveEngineDefaults : public LiveEngineTest {};

// Every signal of the engine's types that a view reaches has a decision: an
// engine that adds one (a new request a page can make) fails here until it is
// answered or named harmless.
TEST_F(LiveEngineDefaults, EverySignalOfTheEngineIsHandledOrNamedHarmless) {
    WebView web(Rect(0, 0, 320, 480));
    ASSERT_TRUE(load(web, writePage("www/index.html", "<p>page</p>")));
    const std::vector<EngineDefault> defaults = liveEngineDefaults(web);
    std::size_t handled = 0;
    for (const EngineDefault& d : defaults) {
        std::cout << d.signal << ": " << d.state << (d.reason.empty() ? "" : " (" + d.reason + ")") << "\n";
        EXPECT_TRUE(d.state == "handled" || d.state == "harmless") << d.signal << " is " << d.state;
        EXPECT_TRUE(d.state == "handled" || !d.reason.empty()) << d.signal << " is harmless without a reason";
        if (d.state == "handled") ++handled;
    }
    // The engine's own list, not a short one: the view's, its context's and their objects'.
    EXPECT_GE(defaults.size(), 60u);
    EXPECT_GE(handled, 15u);
    auto stateOf = [&](const std::string& signal) {
        for (const EngineDefault& d : defaults)
            if (d.signal == signal) return d.state;
        return std::string("(not listed)");
    };
    for (const char* signal :
         {"WebKitWebView::print", "WebKitWebView::run-file-chooser", "WebKitWebView::run-color-chooser",
          "WebKitWebView::show-option-menu", "WebKitWebView::enter-fullscreen", "WebKitWebView::show-notification",
          "WebKitWebView::context-menu", "WebKitWebView::permission-request", "WebKitWebContext::download-started",
          "WebKitDownload::decide-destination"})
        EXPECT_EQ(stateOf(signal), "handled") << signal;
}

// A page that asks for full screen without pause and is then left gets none
// of it, and the app and the next page go on.
TEST_F(LiveEngineDefaults, APageAskingForFullScreenWithoutPauseIsLeftAndTheAppGoesOn) {
    WebView web(Rect(0, 0, 320, 480));
    writePage("www/next.html", "<p id='next'>next</p>");
    ASSERT_TRUE(load(web, writePage("www/index.html",
                                    "<a id='on' href='next.html'>on</a><script>var asked = 0; setInterval(function () { "
                                    "++asked; document.documentElement.requestFullscreen().catch(function () {}); }, 1);"
                                    "</script>")));
    // The page asks a few hundred times before the user leaves it.
    ASSERT_TRUE(waitFor([&] { return std::stoi("0" + web.runPageScript("asked").value) >= 300; }));
    EXPECT_EQ(web.runPageScript("String(document.fullscreenElement)").value, "null");
    ASSERT_TRUE(web.clickElement("#on"));
    ASSERT_TRUE(waitFor([&] { return web.runPageScript("document.getElementById('next') !== null").value == "true"; }));
    settle();
    EXPECT_EQ(web.runPageScript("document.getElementById('next').textContent").value, "next");
}

// A page and an outside frame in it ask for the engine's windows: to print
// (which GTK's print dialog would answer in a main loop of its own, holding
// the app for good), to choose a file or a colour, to fill the screen. Each is
// refused and said, and every later line runs: the page answers.
TEST(LiveEngineDefaultsHost, APageOrFrameThatAsksForTheEnginesWindowsGoesOn) {
    std::string why;
    ASSERT_TRUE(haveDisplay(&why)) << why;
    TempDir dir("tovimar-live-defaults");
    LoopbackServer outside;
    outside.reply("/frame", htmlReply("<script>window.print();</script>"));
    fs::copy(sampleBundle(), dir / "bundle", fs::copy_options::recursive);
    writeFile(dir / "bundle/www/asks.html",
              "<input id='file' type='file'><input id='colour' type='color'>"
              "<script>window.onload = function () { window.print(); };</script><iframe src='" +
                  outside.url("/frame") + "'></iframe>");
    HostRun r = runHostScenario(dir / "bundle", dir / "home",
                                "wait 1\nnavigate file://<bundle>/www/asks.html\nwait 2\njs window.print()\n"
                                "click #file\nclick #colour\njs document.documentElement.requestFullscreen()\n"
                                "wait 1\njs String(document.fullscreenElement)\njs 1 + 1\nquit\n",
                                std::string("--engine ") + kLiveWebEngine, 120);
    ASSERT_EQ(r.exitCode, 0) << r.err << r.out;
    // The page's own print at its load, the frame's, and the line's.
    std::size_t prints = 0;
    for (std::size_t at = r.out.find("] refused  page: print (a page prints nothing)\n"); at != std::string::npos;
         at = r.out.find("] refused  page: print (a page prints nothing)\n", at + 1))
        ++prints;
    EXPECT_EQ(prints, 3u) << r.out;
    for (const char* refused : {"refused  page: a file chooser (a page picks no file)\n",
                                "refused  page: a colour chooser (a page opens no picker)\n"})
        EXPECT_TRUE(contains(r.out, refused)) << refused << r.out;
    EXPECT_TRUE(contains(r.out, "> js String(document.fullscreenElement)\n  answer \"null\"\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "> js 1 + 1\n  answer \"2\"\n> quit\n")) << r.out;
}

}  // namespace
}  // namespace tovimar::test
