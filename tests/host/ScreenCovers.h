#pragma once
// What comes over a screen and goes, for the tests that cover screens: the app
// after its start with every scenario line at hand, a notice's detail screen,
// a notice's pop-up panel and a push alert (each shown, then closed by the
// user), what the user keeps on the device less what the covers write
// themselves, and a short movie as the video recorder stores it.

#include <filesystem>
#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "ScreenScenario.h"
#include "ads/MainScreenAds.h"
#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/MobileAds.h"
#include "platform/services/LocalNotifications.h"
#include "platform/services/PushService.h"
#include "support/MediaFiles.h"
#include "support/ScreenControl.h"
#include "support/TempFiles.h"
#include "support/TestPaths.h"

namespace tovimar::test {

// The app, with every scenario line at hand.
struct Covered : AppScenario {
    Covered() { start(); }
    // The app just launched, up to where the user begins.
    void start() {
        run("wait 1");
        run("click #remove-splash");
        // The app's start ends with its configuration copied into Documents, 8
        // seconds in: the user begins after that, so nothing sees the copy arrive.
        run("wait 8");
        EXPECT_TRUE(std::filesystem::is_regular_file(platform::Sandbox::current().documents() / "Tovimar.xml"));
    }
    // Runs a line; "<source>" stands for the checkout's root.
    void run(std::string line) {
        for (auto at = line.find("<source>"); at != std::string::npos; at = line.find("<source>"))
            line.replace(at, 8, TOVIMAR_SOURCE_DIR);
        out.str("");
        ASSERT_TRUE(AppScenario::run(line)) << line << ": " << err.str();
    }
    // What "show" prints.
    std::string screen() {
        run("show");
        return out.str();
    }
    std::string front() { return app.topScreen() ? app.topScreen()->className() : "(none)"; }
};

// The texts of the covers, as the user reads them.
inline const char* const kNoticeText = "Welcome to the square";
inline const char* const kPopUpText = "The tower shop is open";
inline const char* const kPushText = "Sale today";

// A geofence notice with a picture and a link comes to the app (its loop not
// run after it, so that something else may come in the same turn): its detail
// screen comes over the screen in front.
inline void deliverNotice(Covered& c, const char* text = kNoticeText, const char* url = "http://offers.example") {
    platform::ui::LocalNotification n;
    n.alertBody = text;
    n.userInfo = {{"kind", "geofence"}, {"image", "http://127.0.0.1:9/notice.png"}, {"url", url}};
    c.app.appDelegate().didReceiveLocalNotification(c.app.application(), n);
}
// The same, shown.
inline void showNotice(Covered& c) {
    deliverNotice(c);
    c.app.runUntilIdle();
    ASSERT_EQ(c.front(), "NotificationDetailsViewController");
}
// The user closes it with its back button.
inline void closeNotice(Covered& c) { c.run("tap back"); }

// A geofence notice with a link alone comes (the app's loop not run after
// it): its pop-up panel lies over every screen.
inline void deliverPopUp(Covered& c, const char* text = kPopUpText, const char* url = "http://shop.example/tower") {
    platform::ui::LocalNotification n;
    n.alertBody = text;
    n.userInfo = {{"kind", "geofence"}, {"url", url}};
    c.app.appDelegate().didReceiveLocalNotification(c.app.application(), n);
}
// The same, shown.
inline void showPopUp(Covered& c) {
    deliverPopUp(c);
    c.app.runUntilIdle();
    ASSERT_TRUE(c.app.appDelegate().subView());
}
// Whether the panel is up: in the window, above everything in it.
inline bool popUpShown(Covered& c) {
    const auto& panel = c.app.appDelegate().subView();
    auto* window = c.app.application().keyWindow();
    return panel && window && panel->superview() == window && window->subviews().back() == panel &&
           panel->isVisible();
}
// The user taps its OK.
inline void closePopUp(Covered& c) { c.run("tap OK"); }

// A push comes while the app is in front (the app's loop not run after it):
// its alert over every screen.
inline void deliverPush(const char* text = kPushText) {
    platform::PushService::current().deliver({{"aps", {{"alert", text}}}});
}
// The same as the host's `push` line brings it (which settles the app after it).
inline void showPushAlert(Covered& c) { c.run(std::string("push {\"aps\":{\"alert\":\"") + kPushText + "\"}}"); }
// The user taps it away.
inline void closePushAlert(Covered& c) { c.run("tap alert OK"); }

// The configuration names an interstitial unit (written in unless a run
// before on the same home did), and its ad is ready.
inline void readyInterstitial(Covered& c) {
    const auto file = platform::Sandbox::current().documents() / "Tovimar.xml";
    std::string config = readFileOrEmpty(file);
    const std::string unit = "<appMobIdInterstitialIphone>NULL</appMobIdInterstitialIphone>",
                      named = "<appMobIdInterstitialIphone>unit-i</appMobIdInterstitialIphone>";
    if (config.find(named) == std::string::npos) {
        const auto at = config.find(unit);
        ASSERT_NE(at, std::string::npos);
        config.replace(at, unit.size(), named);
        c.app.writeHomeFile("Documents/Tovimar.xml", config);
    }
    c.app.mainScreen().loadDataFromXML();
    c.run("interstitial ready");
    ASSERT_TRUE(c.app.mainScreen().ads().interstitial());
    ASSERT_TRUE(c.app.mainScreen().ads().interstitial()->isReady());
}

// What the covers write themselves, left out of what the user keeps: a push
// keeps its history, and the token store opens as the push comes.
inline const std::set<std::string> kCoversOwnSettings = {"text", "date", "image", "web", "local"};
inline const std::set<std::string> kCoversOwnFiles = {"TovimarDataBase.sqlite"};

// The paths under Documents the user keeps, the covers' own files left out:
// its files, and its folders too when asked.
inline std::set<std::string> storedDocuments(bool withFolders) {
    std::set<std::string> out;
    const std::filesystem::path documents = platform::Sandbox::current().documents();
    std::error_code ec;
    for (std::filesystem::recursive_directory_iterator it(documents, ec), end; !ec && it != end; it.increment(ec))
        if (withFolders || it->is_regular_file(ec))
            if (auto name = std::filesystem::relative(it->path(), documents).string(); !kCoversOwnFiles.contains(name))
                out.insert(name);
    return out;
}

// The stored settings as they are on disk, less what the covers write themselves.
inline std::string storedSettings() {
    auto& defaults = platform::UserDefaults::standard();
    defaults.synchronize();
    auto values = nlohmann::json::parse(readFileOrEmpty(defaults.file()), nullptr, false);
    if (values.is_object())
        for (const auto& key : kCoversOwnSettings) values.erase(key);
    return values.dump();
}

// A movie of `seconds` in Documents/MyFolder/clip.mov, as the video recorder
// stores them (each length made once for the test program: every case gets
// the same bytes).
inline void storeClipOf(double seconds) {
    static std::map<double, std::string> made;
    auto& bytes = made[seconds];
    if (bytes.empty()) {
        MovieFile movie;
        movie.seconds = seconds;
        movie.container = "mov";
        TempDir scratch;
        ASSERT_TRUE(writeMovie(scratch.path() / "clip.mov", movie));
        bytes = readFileOrEmpty(scratch.path() / "clip.mov");
    }
    ASSERT_FALSE(bytes.empty());
    const std::filesystem::path folder = platform::Sandbox::current().documents() / "MyFolder";
    std::filesystem::create_directories(folder);
    writeFile(folder / "clip.mov", bytes);
}
// One of two seconds.
inline void storeClip(Covered&) { storeClipOf(2); }

}  // namespace tovimar::test
