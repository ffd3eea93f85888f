#pragma once
// What a command handler reaches of the main screen: page calls, presenting a
// screen over it, the page web view and the main screen that opened screens
// keep as their way back to the page, the roles a command works with, the
// router's own state, and the few operations of the screen that commands run.
// Handlers never see the screen's other members.

#include <functional>
#include <memory>
#include <string>

#include "app/MainViewController.h"

namespace tovimar {
class BeaconRanging;
class MainScreenAds;
class WebsiteLogin;
class WebsiteViews;
}  // namespace tovimar

namespace tovimar::router {

struct RouterState;

class CommandContext {
public:
    explicit CommandContext(MainViewController& screen) : screen_(screen) {}
    CommandContext(const CommandContext&) = delete;
    CommandContext& operator=(const CommandContext&) = delete;

    // ---- the page and the screens over it ----
    void evaluatePageCall(const platform::MarkedText& script) { screen_.evaluatePageCall(script); }
    void presentViewController(std::shared_ptr<platform::ui::ViewController> screen, bool animated,
                               std::function<void()> completion = {}) {
        screen_.presentViewController(std::move(screen), animated, std::move(completion));
    }
    // The page web view, and the main screen as an opened screen keeps it.
    const std::shared_ptr<platform::ui::WebView>& webView() const { return screen_.webView(); }
    std::shared_ptr<MainViewController> mainScreen() const;
    // The main screen's view, for sheets and overlays shown in it.
    std::shared_ptr<platform::ui::View> view() const { return screen_.view(); }
    // The delegate of the alerts the commands show (they only close).
    std::weak_ptr<platform::ui::AlertViewDelegate> alertDelegate() { return screen_.alertDelegate(); }

    // ---- the roles and the state commands work with ----
    WebsiteViews& website() { return screen_.website(); }
    WebsiteLogin& login() { return screen_.login(); }
    MainScreenAds& ads() { return screen_.ads(); }
    BeaconRanging& beacons() { return screen_.beaconRanging(); }
    RouterState& state() { return screen_.routerState(); }
    const MainViewController::Configuration& configuration() const { return screen_.configuration(); }
    const MainViewController::AudioHandBack& audio() const { return screen_.audio(); }

    // ---- operations of the screen that commands run ----
    void loadDataFromXML() { screen_.loadDataFromXML(); }
    void removeSplashScreen() { screen_.removeSplashScreen(); }
    bool openAudioPlayerScreen() { return screen_.openAudioPlayerScreen(); }
    void setM_pAppName(const std::string& name) { screen_.setM_pAppName(name); }
    void useBottomLayout() { screen_.useBottomLayout(); }
    std::string getUniqueDeviceIdentifierAsString() { return screen_.getUniqueDeviceIdentifierAsString(); }
    std::string getTransactionID() { return screen_.getTransactionID(); }
    std::string createCheckSumString(const std::string& text) const { return screen_.createCheckSumString(text); }
    void petTapped(const std::string& name, const std::string& phno, const std::string& email,
                   const std::string& url) {
        screen_.petTapped(name, phno, email, url);
    }
    void socialShareimage(const std::optional<platform::ui::Image>& picture, const std::string& text) {
        screen_.socialShareimage(picture, text);
    }

    // The main screen as the owner of the router's sheet and reader delegates,
    // which answer for it.
    MainViewController& owner() { return screen_; }

private:
    MainViewController& screen_;
};

}  // namespace tovimar::router
