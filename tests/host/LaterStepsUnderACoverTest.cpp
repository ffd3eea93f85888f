// Every step a screen takes later on its own (after a timer, a network or
// device answer, another screen's callback) that presents or closes a screen,
// fired while something the user did not ask for is over it: a notice's detail
// screen, a push alert, and, where the user can open one there, a share sheet.
// The cover stays until the user closes it; then the step happens, on the
// step's own screen; and the screen the user ends on has a control that leads
// on. Nothing is refused on the way.
//
// The rows are scenario lines run in this process against the real app, as a
// user's scenario would run them; where no line can bring the step about under
// a cover (a read of the barcode reader, a page's message), a row does it as
// the device or the page would. A row whose step waits for a network answer
// holds that answer on a loopback server until the cover is up.
//
// Elsewhere: the ad banner's browser after its click check (tests/ads, in the
// ad world its banner needs). Not here, since no user can fire them under a
// cover: the picture plugin's camera (on the turn after the user's choice), a
// notice detail screen's own late close (its screen has closed by then), and
// the steps no command reaches (the reader's close of a book read without its
// contents, the card payment page's end).

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenCovers.h"
#include "notifications/NotificationViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Http.h"
#include "platform/services/PushService.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarcodeReader.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

using platform::ui::ViewController;

// The app, and a loopback server a row may hold answers on.
struct Case : Covered {
    std::unique_ptr<LoopbackServer> server;
};

// A screen of the presentation stack, by its class name.
ViewController* screenNamed(Case& c, const std::string& name) {
    for (ViewController* s = &c.app.container(); s; s = s->presentedViewController().get())
        if (s->className() == name) return s;
    return nullptr;
}

// The web view the screen `name` of the stack shows, if any.
platform::ui::WebView* webViewOf(Case& c, const std::string& name) {
    auto* screen = screenNamed(c, name);
    return screen ? host::findTopmost<platform::ui::WebView>(*screen->view()) : nullptr;
}

// A check that the page was called with `call`.
std::function<void(Case&)> pageHeard(std::string call) {
    return [call](Case& c) {
        auto calls = c.app.pageCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
    };
}

// A push while the app is in front: its alert over every screen. (Not the
// `push` line: its settle would wait for the answer a row holds.)
void showAlert(Case& c) {
    platform::PushService::current().deliver({{"aps", {{"alert", "Sale today"}}}});
    c.app.runUntilIdle();
    ASSERT_TRUE(c.app.topAlert());
    ASSERT_EQ(c.app.topAlert()->message, "Sale today");
}

// Whether the screen shown has something the user can take further: a page,
// or a visible control that is enabled and does something.
bool hasControl(const std::string& shown) {
    std::size_t start = 0;
    while (start < shown.size()) {
        std::size_t end = shown.find('\n', start);
        if (end == std::string::npos) end = shown.size();
        const std::string line = shown.substr(start, end - start);
        start = end + 1;
        if (line.find(" hidden") != std::string::npos || line.find(" disabled") != std::string::npos) continue;
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        if (line.find(" action=") != std::string::npos || line.compare(first, 8, "WebView ") == 0) return true;
    }
    return false;
}

// One later step.
struct Row {
    const char* name;
    const char* screen;                  // in front once `open` ran
    std::vector<std::string> open = {};  // the user's way to the screen
    // What starts the step's wait, before the cover comes (the app's loop not run after it).
    std::function<void(Case&)> arm = {};
    // What makes the step come due under the cover: lines, or the device's or page's doing.
    std::vector<std::string> fire = {};
    std::function<void(Case&)> fireHere = {};
    // Lines that open a share sheet over the screen, and the user's lines that close it.
    std::vector<std::string> share = {}, unshare = {};
    // Whether a push alert can come before the step: not where the step is the
    // answer to a question of the screen's own (the alert on top takes the user's answer first).
    bool underAlert = true;
    std::vector<std::string> then = {};  // what the user does once the cover has gone
    const char* front = nullptr;         // the screen the user ends on
    std::vector<std::string> shows = {};
    std::function<void(Case&)> keeps = {};
    std::function<void(Case&)> prepare = {};
};

enum class CoverKind { Notice, Alert, ShareSheet };

struct Param {
    const Row* row;
    CoverKind cover;
};

void PrintTo(const Param& p, std::ostream* out) { *out << p.row->name; }

// How a cover comes, and how the user closes it.
struct Cover {
    std::function<void(Case&)> show, close;
};

Cover coverOf(const Row& row, CoverKind kind) {
    auto lines = [](const std::vector<std::string>& list) {
        return [&list](Case& c) {
            for (const auto& line : list) c.run(line);
        };
    };
    switch (kind) {
        case CoverKind::Notice: return {[](Case& c) { showNotice(c); }, [](Case& c) { closeNotice(c); }};
        case CoverKind::Alert: return {showAlert, [](Case& c) { closePushAlert(c); }};
        case CoverKind::ShareSheet: break;
    }
    return {lines(row.share), lines(row.unshare)};
}

void checkStep(const Row& row, CoverKind kind) {
    Case c;
    if (row.prepare) row.prepare(c);
    for (const auto& line : row.open) c.run(line);
    if (row.arm) row.arm(c);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(c.front(), row.screen);

    // The cover comes.
    const Cover cover = coverOf(row, kind);
    cover.show(c);
    if (::testing::Test::HasFatalFailure()) return;
    const std::string covering = c.front();
    c.app.clearEvents();

    // The step comes due under it: nothing happens yet, and the cover stays.
    for (const auto& line : row.fire) c.run(line);
    if (row.fireHere) row.fireHere(c);
    c.app.runUntilIdle();
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(c.front(), covering) << "the cover is still in front";
    if (kind == CoverKind::Alert) {
        ASSERT_TRUE(c.app.topAlert());
        EXPECT_EQ(c.app.topAlert()->message, "Sale today") << "the alert is still up";
    }
    EXPECT_TRUE(screenNamed(c, row.screen)) << row.screen << " waits under the cover";

    // The user closes the cover: the step happens, on its own screen.
    cover.close(c);
    c.app.runUntilIdle();
    for (const auto& line : row.then) c.run(line);
    if (::testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(c.front(), row.front);
    const std::string shown = c.screen();
    EXPECT_TRUE(hasControl(shown)) << "the screen in front has a control that leads on:\n" << shown;
    for (const auto& text : row.shows) EXPECT_NE(shown.find(text), std::string::npos) << text << " in\n" << shown;
    EXPECT_EQ(c.app.events("refused"), std::vector<std::string>{}) << "nothing was refused";
    if (row.keeps) row.keeps(c);
}

// ---- the table ----------------------------------------------------------------------

const char* const kPlayClip = "navigate openvideoplayer:@@@MyFolder/clip.mov%23%23%23clip%23%23%23YES";

const std::vector<Row>& rows() {
    static const std::vector<Row> table = {
        {.name = "TheVideoLauncherOpensThePlayerAfterItsSecond",
         .screen = "PlayerCallViewController",
         .open = {kPlayClip},
         .fire = {"wait 1"},
         .front = "PlayerController",
         .prepare = storeClip},
        {.name = "ThePlayerClosesWithItsLauncherAtTheVideosEnd",
         .screen = "PlayerController",
         .open = {kPlayClip, "wait 1"},
         // The video pauses under a screen (not under an alert) and goes on when it has gone.
         .fire = {"wait 3"},
         .then = {"wait 3"},
         .front = "MainViewController",
         .keeps =
             [](Case& c) {
                 auto closed = c.app.events("dismiss");
                 EXPECT_NE(std::find(closed.begin(), closed.end(), "PlayerController"), closed.end());
                 EXPECT_NE(std::find(closed.begin(), closed.end(), "PlayerCallViewController"), closed.end());
             },
         .prepare = storeClip},
        {.name = "TheCameraEndsTheTakeAtItsLimit",
         .screen = "ImagePickerController",
         .open = {"navigate videorecoder:My%20Clips", "wait 1", "tap loadCamera", "wait 1", "film start"},
         .fire = {"wait 20"},
         // The camera has closed and the name is asked for: the film is listed under it.
         .then = {"type holiday", "tap alert \"Use Video\"", "wait 1"},
         .front = "PlayVideoViewController",
         .shows = {"\"holiday.mov\""}},
        {.name = "TheCameraScreenOpensItsCameraAfterTwoSeconds",
         .screen = "Camera",
         .open = {"navigate camera:"},
         .fire = {"wait 2"},
         .front = "ImagePickerController"},
        {.name = "TheVideoListsPlayerClosesAtTheClipsEnd",
         .screen = "MoviePlayerViewController",
         .open = {"navigate videorecoder:My%20Clips", "wait 1", "tap openList", "wait 1", "row 0"},
         // The clip pauses under a screen (not under an alert) and goes on when it has gone.
         .fire = {"wait 3"},
         .then = {"wait 3"},
         .front = "PlayVideoViewController",
         .prepare = storeClip},
        {.name = "TheInboxClosesThreeSecondsAfterView",
         .screen = "NotificationViewController",
         .open = {"appstore live https://store.example/app/id7", "click #inbox-two", "wait 1", "row 1",
                  "tap alert View"},
         .fire = {"wait 3"},
         // Its bell's update screen and that screen's share sheet: the update
         // screen closes as it appears again, since its inbox asked to close.
         .share = {"tap updateviewcontroller", "wait 1", "tap shareButtonClick", "tap alert \"E Mail\""},
         .unshare = {"compose cancel", "wait 1"},
         .front = "MainViewController"},
        {.name = "TheInboxsBellOpensTheUpdateScreenOnceItsPictureCame",
         .screen = "NotificationViewController",
         .open = {"appstore live https://store.example/app/id7", "click #inbox-two", "wait 1"},
         // The background picture's answer is held while the cover comes.
         .arm =
             [](Case& c) {
                 // No picture comes (a 404), so none is kept and the bell fetches it;
                 // only the bell's fetch is held (a notice's detail screen fetches it too).
                 c.server = std::make_unique<LoopbackServer>();
                 c.server->reply("/bg.png", ServerReply{.status = 404, .body = "none"});
                 c.server->holdFirst("/bg.png", 1);
                 platform::UserDefaults::standard().setString(c.server->url("/bg.png"), "Bgimage");
                 platform::UserDefaults::standard().removeObjectForKey("BgImgData");
                 static_cast<NotificationViewController*>(c.app.topScreen())->updateviewcontroller();
                 ASSERT_TRUE(c.server->waitForHeld("/bg.png", 1));
             },
         .fireHere =
             [](Case& c) {
                 c.server->release("/bg.png");
                 platform::HttpClient::waitForAll(5);
             },
         .front = "UpdateRefeshViewController"},
        {.name = "TheLogOutClosesTheScreensOverTheMainScreen",
         .screen = "UpdateRefeshViewController",
         .open = {"appstore live https://store.example/app/id7", "click #show-logout", "click #inbox-two", "wait 1",
                  "tap updateviewcontroller", "wait 1", "tap performApplicationMenu", "tap logoutButtonClick"},
         // The user answers the question, which stays over the notice; the screen's own close comes 4 s later.
         .fire = {"tap alert YES", "wait 4"},
         .underAlert = false,
         .front = "MainViewController",
         .keeps = pageHeard("logoutUser();")},
        {.name = "ThePageCommandsInboxComesOnceItsPictureCame",
         .screen = "MainViewController",
         // The page's own navigation (a script's timer) while the main screen is covered.
         .fire = {"navigate refreshandnot:Welcome%20to%20the%20app@$@1%20Jan@$@false@$@Tovimar%20Sample@$@x@$@y@$@0@$@"
                  "0@$@offers@$@n1"},
         .share = {"click #share-picture", "tap alert EMail"},
         .unshare = {"compose cancel", "wait 2"},
         .front = "NotificationViewController"},
        {.name = "ThePayUResultClosesTheCheckout",
         .screen = "PayUResultWebViewController",
         .open = {"serve payu.checkoutUrl", "reply /_payment 200 <html><body>PayU checkout</body></html>",
                  "click #payu-food", "wait 1"},
         // The checkout page sends its result through the message bridge.
         .fireHere =
             [](Case& c) {
                 auto* web = webViewOf(c, "PayUResultWebViewController");
                 ASSERT_TRUE(web);
                 ASSERT_TRUE(web->sendBridgeMessage(std::string(R"({"status":"success"})")));
             },
         .front = "MainViewController",
         .keeps = pageHeard("successView('Success,payu');")},
        {.name = "ThePayPalReturnClosesTheCheckout",
         .screen = "PaypalWebViewViewController",
         .open = {"click #paypal", "wait 1"},
         // The checkout's page reaches the return address (a redirect of PayPal's).
         .fireHere =
             [](Case& c) {
                 auto* web = webViewOf(c, "PaypalWebViewViewController");
                 ASSERT_TRUE(web);
                 web->navigate("http://www.tovimar.com/paypalmobile/success?token=EC-1",
                               platform::ui::NavigationType::Other);
             },
         .front = "MainViewController"},
        {.name = "TheVideoAdsFailureBringsTheInterstitial",
         .screen = "ThirdViewController",
         // The ad server has no video, nor an interstitial.
         .open = {"serve ads.server", "reply /md.request_test1.php 200 <error>no video</error>"},
         // The page asks for the video ad; the server's answer comes once the cover is up.
         .arm = [](Case& c) { c.app.pageWebView().navigate("interstitialvideo:"); },
         .fireHere = [](Case&) { platform::HttpClient::waitForAll(5); },
         // The interstitial comes once the video ad's screen is in front, fails
         // as well and closes both.
         .front = "MainViewController",
         .keeps =
             [](Case& c) {
                 EXPECT_EQ(c.app.events("present"), std::vector<std::string>{"SecondViewController"});
             }},
        {.name = "TheBarcodeReaderClosesAfterARead",
         .screen = "BarcodeReaderController",
         .open = {"navigate scanner:"},
         // The camera reads a code under the cover.
         .fireHere =
             [](Case& c) {
                 auto* reader = dynamic_cast<platform::ui::BarcodeReaderController*>(
                     screenNamed(c, "BarcodeReaderController"));
                 ASSERT_TRUE(reader);
                 auto delegate = reader->readerDelegate.lock();
                 ASSERT_TRUE(delegate);
                 delegate->barcodeReaderDidFinish(*reader, {{"4006381333931", "EAN-13", 13}});
             },
         .front = "MainViewController",
         .keeps = pageHeard("barcode_view('4006381333931','EAN-13')")},
    };
    return table;
}

std::vector<Param> params() {
    std::vector<Param> out;
    for (const auto& row : rows()) {
        out.push_back({&row, CoverKind::Notice});
        if (row.underAlert) out.push_back({&row, CoverKind::Alert});
        if (!row.share.empty()) out.push_back({&row, CoverKind::ShareSheet});
    }
    return out;
}

std::string paramName(const ::testing::TestParamInfo<Param>& info) {
    static const char* const covers[] = {"UnderANotice", "UnderAPushAlert", "UnderItsShareSheet"};
    return std::string(info.param.row->name) + "_" + covers[static_cast<int>(info.param.cover)];
}

class LaterStepUnderACover : public ::testing::TestWithParam<Param> {};

TEST_P(LaterStepUnderACover, WaitsForTheUserToCloseTheCoverThenActsOnItsOwnScreen) {
    checkStep(*GetParam().row, GetParam().cover);
}

INSTANTIATE_TEST_SUITE_P(EveryLaterStep, LaterStepUnderACover, ::testing::ValuesIn(params()), paramName);

}  // namespace
}  // namespace tovimar::test
