#pragma once
// Every step a screen takes later on its own (after a timer, a network or
// device answer, another screen's callback) that presents or closes a screen,
// as a row: the user's way to the screen, what makes the step come due, and
// what the user ends on. Where no line can bring the step about (a read of the
// barcode reader, a page's message), a row does it as the device or the page
// would; a row whose step waits for a network answer holds that answer on a
// loopback server until a cover is up. LaterStepsUnderACoverTest fires each
// under each cover; CoversTheUserClosesTest crosses them with every cover and
// moment.

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenCovers.h"
#include "common/AppSettings.h"
#include "menu/UpdateRefeshViewController.h"
#include "notifications/NotificationViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/media/AudioRecorder.h"
#include "platform/net/Http.h"
#include "platform/services/PushService.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarcodeReader.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {

// The app, and a loopback server a row may hold answers on.
struct StepCase : Covered {
    std::unique_ptr<LoopbackServer> server;
};

// A screen of the presentation stack, by its class name.
inline platform::ui::ViewController* screenNamed(StepCase& c, const std::string& name) {
    for (platform::ui::ViewController* s = &c.app.container(); s; s = s->presentedViewController().get())
        if (s->className() == name) return s;
    return nullptr;
}

// The web view the screen `name` of the stack shows, if any.
inline platform::ui::WebView* webViewOf(StepCase& c, const std::string& name) {
    auto* screen = screenNamed(c, name);
    return screen ? host::findTopmost<platform::ui::WebView>(*screen->view()) : nullptr;
}

// A check that the page was called with `call`.
inline std::function<void(StepCase&)> pageHeard(std::string call) {
    return [call](StepCase& c) {
        auto calls = c.app.pageCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), call), calls.end()) << call;
    };
}

// A push while the app is in front: its alert over every screen. (Not the
// `push` line: its settle would wait for the answer a row holds.)
inline void showAlert(StepCase& c) {
    deliverPush();
    c.app.runUntilIdle();
    ASSERT_TRUE(c.app.topAlert());
    ASSERT_EQ(c.app.topAlert()->message, kPushText);
}

// One later step.
struct LaterStep {
    const char* name;
    const char* screen;                  // in front once `open` ran
    std::vector<std::string> open = {};  // the user's way to the screen
    // What starts the step's wait, before the cover comes (the app's loop not run after it).
    std::function<void(StepCase&)> arm = {};
    // What makes the step come due under the cover: lines, or the device's or page's doing.
    std::vector<std::string> fire = {};
    std::function<void(StepCase&)> fireHere = {};
    // Lines that open a share sheet over the screen, and the user's lines that close it.
    std::vector<std::string> share = {}, unshare = {};
    // Whether a push alert can come before the step: not where the step is the
    // answer to a question of the screen's own (the alert on top takes the user's answer first).
    bool underAlert = true;
    std::vector<std::string> then = {};  // what the user does once the cover has gone
    const char* front = nullptr;         // the screen the user ends on
    std::vector<std::string> shows = {};
    std::function<void(StepCase&)> keeps = {};
    std::function<void(StepCase&)> prepare = {};
};

inline const char* const kPlayClip = "navigate openvideoplayer:@@@MyFolder/clip.mov%23%23%23clip%23%23%23YES";

// A loopback server of the row's that answers `path` with `reply` once the
// row's step is fired: until then it holds the request the app sent there.
inline void holdAnswer(StepCase& c, const std::string& path, ServerReply reply) {
    c.server = std::make_unique<LoopbackServer>();
    c.server->reply(path, std::move(reply));
    c.server->hold(path);
}
// The step comes due: the server answers what it held, and the exchange ends.
inline std::function<void(StepCase&)> answerHeld(std::string path) {
    return [path](StepCase& c) {
        c.server->release(path);
        platform::HttpClient::waitForAll(5);
    };
}
// The store's look-up answer of an app the store lists.
inline ServerReply storeListsTheApp() {
    return {200, R"({"resultCount":1,"results":[{"trackViewUrl":"https://store.example/app/id7"}]})",
            "application/json", {}};
}
// The app asks the store's look-up on the row's server, which holds that
// answer until the step is fired (answerHeld("/lookup")).
inline void holdStoreLookup(StepCase& c) {
    holdAnswer(c, "/lookup", storeListsTheApp());
    c.app.settings().set(settings::kAppStoreLookupUrl, c.server->url("/lookup"));
}

inline const std::vector<LaterStep>& laterStepRows() {
    static const std::vector<LaterStep> table = {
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
             [](StepCase& c) {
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
        {.name = "TheSoundRecorderSaysWhyATakeEndedByItself",
         .screen = "RecoderViewController",
         .open = {"microphone tone 440", "click #record", "wait 1", "tap enableAudioRecording"},
         // The take reaches its size cap under the cover: it ends there, and
         // its alert comes once the cover has gone.
         .fire = {"wait 30"},
         // While a screen or another alert covers the recorder, its alert waits.
         .fireHere =
             [](StepCase& c) {
                 auto* recorder = screenNamed(c, "RecoderViewController");
                 auto* alert = c.app.topAlert();
                 if ((recorder && recorder->presentedViewController()) || (alert && alert->title != "Recording stopped"))
                     EXPECT_EQ(c.app.events("alert"), std::vector<std::string>{}) << "not yet";
             },
         .then = {"tap alert OK"},
         .front = "RecoderViewController",
         .shows = {"\"00:21\""},
         .keeps =
             [](StepCase& c) {
                 const auto alerts = c.app.events("alert");
                 ASSERT_EQ(alerts.size(), 1u);
                 EXPECT_NE(alerts[0].find("\"Recording stopped\""), std::string::npos) << alerts[0];
             },
         .prepare =
             [](StepCase& c) { c.app.settings().set(platform::media::kRecorderMaxTakeBytesKey, "1000000"); }},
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
             [](StepCase& c) {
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
         .fireHere = answerHeld("/bg.png"),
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
             [](StepCase& c) {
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
             [](StepCase& c) {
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
         .arm = [](StepCase& c) { c.app.pageWebView().navigate("interstitialvideo:"); },
         .fireHere = [](StepCase&) { platform::HttpClient::waitForAll(5); },
         // The interstitial comes once the video ad's screen is in front, fails
         // as well and closes both.
         .front = "MainViewController",
         .keeps =
             [](StepCase& c) {
                 EXPECT_EQ(c.app.events("present"), std::vector<std::string>{"SecondViewController"});
             }},
        {.name = "TheQuizShareMenuComesOnceTheStoreAnswered",
         .screen = "MainViewController",
         // The page shares a quiz; the store's answer, which the menu waits for, is held.
         .arm =
             [](StepCase& c) {
                 holdStoreLookup(c);
                 ASSERT_TRUE(c.app.container().pageExec("BrowsePlugin", "shareQuizText",
                                                        nlohmann::json::array({"80"}), "quiz"));
                 ASSERT_TRUE(c.server->waitForHeld("/lookup", 1));
             },
         .fireHere = answerHeld("/lookup"),
         .then = {"tap alert Cancel"},
         .front = "MainViewController"},
        {.name = "TheUpdateScreensShareSheetComesOnceTheStoreAnswered",
         .screen = "UpdateRefeshViewController",
         .open = {"appstore live https://store.example/app/id7", "click #inbox-two", "wait 1",
                  "tap updateviewcontroller", "wait 1"},
         // The user taps Share; the store's answer, which the sheet waits for, is held.
         .arm =
             [](StepCase& c) {
                 holdStoreLookup(c);
                 auto* update = dynamic_cast<UpdateRefeshViewController*>(c.app.topScreen());
                 ASSERT_TRUE(update);
                 update->shareButtonClick();
                 ASSERT_TRUE(c.server->waitForHeld("/lookup", 1));
             },
         .fireHere = answerHeld("/lookup"),
         .then = {"tap alert Cancel"},
         .front = "UpdateRefeshViewController"},
        {.name = "TheDirectoryShareMenuComesWithItsPictureFromTheWeb",
         .screen = "MainViewController",
         // The page shares a directory entry whose picture is on the web; its answer is held.
         .arm =
             [](StepCase& c) {
                 holdAnswer(c, "/entry.png", {200, "not a picture", "image/png", {}});
                 c.app.pageWebView().navigate("sharedirectory:" + c.server->url("/entry.png") +
                                                  "$,$A$,$B$,$C$,$http://a.test",
                                              platform::ui::NavigationType::LinkClicked);
                 ASSERT_TRUE(c.server->waitForHeld("/entry.png", 1));
             },
         .fireHere = answerHeld("/entry.png"),
         .then = {"tap alert Cancel"},
         .front = "MainViewController"},
        {.name = "TheBarcodeReaderClosesAfterARead",
         .screen = "BarcodeReaderController",
         .open = {"navigate scanner:"},
         // The camera reads a code under the cover.
         .fireHere =
             [](StepCase& c) {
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

// Opens the row's screen: its preparation, its lines and what arms its step;
// the screen is then in front.
inline void openRow(const LaterStep& row, StepCase& c) {
    if (row.prepare) row.prepare(c);
    for (const auto& line : row.open) c.run(line);
    if (row.arm) row.arm(c);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_EQ(c.front(), row.screen);
}

// Brings the row's step about: its lines, then what the test does itself.
inline void fireRow(const LaterStep& row, StepCase& c) {
    for (const auto& line : row.fire) c.run(line);
    if (row.fireHere) row.fireHere(c);
}

}  // namespace tovimar::test
