#pragma once
// Helpers of the menu-screen and inbox tests: an app whose App Store look-up
// goes to a loopback server, theme keys set before launch, pictures made at
// test time, and screens presented over the main screen.

#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/MainViewController.h"
#include "common/AppSettings.h"
#include "menu/UpdateRefeshViewController.h"
#include "platform/net/Http.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "router/InboxCommands.h"
#include "support/AppWaits.h"
#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace tovimar::test {

// The App Store's answers.
inline std::string storeListing(const std::string& trackViewUrl) {
    return nlohmann::json{{"resultCount", 1}, {"results", {{{"trackViewUrl", trackViewUrl}}}}}.dump();
}
inline const char* kNotInStore = R"({"resultCount":0,"results":[]})";

inline void storeAnswers(LoopbackServer& store, const std::string& body) {
    store.reply("/lookup", ServerReply{200, body, "application/json", {}});
}

// A test app on `device` whose look-up goes to `store` (answering `answer`),
// with `defaults` stored before launch.
inline TestAppOptions menuApp(LoopbackServer& store, const std::string& answer = kNotInStore,
                              const std::string& device = "iphone6",
                              nlohmann::json defaults = nlohmann::json::object()) {
    storeAnswers(store, answer);
    TestAppOptions o;
    o.device = device;
    // A bundle without a configuration file, so the launch parse leaves the theme keys set here.
    o.sampleBundle = false;
    o.defaults = std::move(defaults);
    o.settings[settings::kAppStoreLookupUrl] = store.url("/lookup");
    o.settings[settings::kAppStoreLookupTimeout] = "5";
    o.settings[platform::ui::ImageLoader::kTimeoutKey] = "5";
    return o;
}

// An update screen's launch linked to the main screen of `t` as an inbox the
// router opened links it: the page web view and the main screen's notices.
inline UpdateRefeshViewController::Launch updateLaunch(TestApp& t) {
    UpdateRefeshViewController::Launch launch;
    launch.webView = t.mainScreen().webView();
    launch.notices = router::inbox::mainScreenNotices(t.mainScreen().routerState());
    return launch;
}

// PNG bytes of a `width` x `height` picture.
inline std::string pngBytes(int width, int height) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 200);
    return *platform::ui::Image::fromPixels(width, height, rgba)->pngData();
}

// `path` of `server` answers a `width` x `height` PNG.
inline std::string servePicture(LoopbackServer& server, const std::string& path, int width = 4, int height = 4) {
    server.reply(path, ServerReply{200, pngBytes(width, height), "image/png", {}});
    return server.url(path);
}

// Presents `screen` over the main screen (its view loads) and lets it appear.
template <class Screen>
std::shared_ptr<Screen> presentOverMain(TestApp& t, std::shared_ptr<Screen> screen) {
    t.mainScreen().presentViewController(screen, false);
    t.runUntilIdle();
    return screen;
}

// The page calls of `t`, without the "callOnOrientation()" the main screen sends
// each time it appears again (after every screen over it closes).
inline std::vector<std::string> screenPageCalls(const TestApp& t) {
    std::vector<std::string> calls;
    for (auto& call : t.pageCalls())
        if (call != "callOnOrientation()") calls.push_back(call);
    return calls;
}

// The update screen's look-up of the store page (Rate's and Share's), waited
// for: whether it found one (then in `resultantTrackURL`).
template <class UpdateScreen>
bool lookUpStorePage(TestApp& t, UpdateScreen& screen) {
    bool found = false;
    screen.lookUpStorePage([&found] { found = true; });
    settleFetches(t);
    return found;
}

}  // namespace tovimar::test
