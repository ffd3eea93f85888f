#pragma once
// What a command handler reaches of the main screen: page calls, presenting a
// screen over it, the page web view and the main screen that opened screens
// keep as their way back to the page, the roles a command works with, the
// router's own state, and the few operations of the screen that commands run.
// Handlers never see the screen's other members, nor need its header.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "app/ScreenState.h"
#include "platform/core/Recorder.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {
class BeaconRanging;
class MainScreenAds;
class MainViewController;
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
    void evaluatePageCall(const platform::MarkedText& script);
    void presentViewController(std::shared_ptr<platform::ui::ViewController> screen, bool animated,
                               std::function<void()> completion = {});
    // The page web view, and the main screen as an opened screen keeps it.
    const std::shared_ptr<platform::ui::WebView>& webView() const;
    std::shared_ptr<MainViewController> mainScreen() const;
    // The main screen's view, for sheets and overlays shown in it.
    std::shared_ptr<platform::ui::View> view() const;
    // The delegate of the alerts the commands show (they only close).
    std::weak_ptr<platform::ui::AlertViewDelegate> alertDelegate();

    // ---- the roles and the state commands work with ----
    WebsiteViews& website();
    WebsiteLogin& login();
    MainScreenAds& ads();
    BeaconRanging& beacons();
    RouterState& state();
    const ScreenConfiguration& configuration() const;
    const AudioHandBack& audio() const;

    // ---- operations of the screen that commands run ----
    void loadDataFromXML();
    void removeSplashScreen();
    bool openAudioPlayerScreen();
    void setM_pAppName(const std::string& name);
    void useBottomLayout();
    std::string getUniqueDeviceIdentifierAsString();
    std::string getTransactionID();
    std::string createCheckSumString(const std::string& text) const;
    void petTapped(const std::string& name, const std::string& phno, const std::string& email,
                   const std::string& url);
    void socialShareimage(const std::optional<platform::ui::Image>& picture, const std::string& text);
    // The main screen as the owner of the router's sheet and reader delegates,
    // which answer for it.
    MainViewController& owner() { return screen_; }

private:
    MainViewController& screen_;
};

}  // namespace tovimar::router
