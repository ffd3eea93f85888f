#pragma once
// What a command handler reaches of the main screen: page calls, presenting a
// screen over it, the page web view, the roles a command works with, the
// router's own state, and the few operations of the screen that commands run;
// and what it reaches of the app: the token store and the push history. The
// main screen gives its router one (a small object of the app's,
// app/MainScreenCommands); handlers and the router's own objects never see the
// screen's class nor the app delegate, nor need their headers.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/ScreenState.h"
#include "platform/core/Recorder.h"
#include "platform/ui/Alert.h"
#include "platform/ui/ProgressOverlay.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace platform {
class AudioPlayer;
}  // namespace platform

namespace tovimar {
class BeaconRanging;
class MainScreenAds;
class MainScreenPush;
class ManagedObjectContext;
class PushHistory;
class WebsiteLogin;
class WebsiteViews;
}  // namespace tovimar

namespace tovimar::router {

class RouterState;

class CommandContext {
public:
    virtual ~CommandContext() = default;

    // ---- the page and the screens over it ----
    // Evaluates a page call in the page web view (nothing when there is none).
    virtual void evaluatePageCall(const platform::MarkedText& script) = 0;
    // The page web view, as the screens a command opens keep it.
    virtual const std::shared_ptr<platform::ui::WebView>& webView() const = 0;
    // Presents `screen` over the main screen: the one way a command brings up
    // its screen at once. The platform refuses a present while the main
    // screen already presents one (a notice's detail screen, or a sheet, came
    // over it), and a refused command leaves everything as it was, so that
    // the same command works once the cover has gone: what a command sets for
    // its screen (a flag, a timer, an object kept for the next command) goes
    // in `presented`, which runs only once the screen came up. Whether it came
    // up.
    bool present(std::shared_ptr<platform::ui::ViewController> screen, bool animated,
                 const std::function<void()>& presented = {}) {
        auto& main = presenter();
        main.presentViewController(screen, animated);
        if (!screen || screen->presentingViewController() != &main) return false;
        if (presented) presented();
        return true;
    }
    // The same for an action sheet, shown in the main screen's view: what the
    // command keeps for the sheet (the numbers its buttons dial) is set in
    // `presented`, once the sheet is up. Whether it came up.
    bool present(const std::shared_ptr<platform::ui::ActionSheet>& sheet, const std::function<void()>& presented = {}) {
        if (!sheet) return false;
        sheet->showInView(presenter().view().get());
        if (!sheet->visible()) return false;
        if (presented) presented();
        return true;
    }
    // A later step of a command (after a fetch, an answer of the device):
    // it runs once nothing covers the main screen (ViewController::whenInFront).
    void whenInFront(std::function<void()> step) { presenter().whenInFront(std::move(step)); }
    void presentWhenInFront(std::shared_ptr<platform::ui::ViewController> screen, bool animated) {
        presenter().presentWhenInFront(std::move(screen), animated);
    }
    // A progress overlay over the main screen's view, shown at once.
    std::weak_ptr<platform::ui::ProgressOverlay> showProgressOverlay(const std::string& label) {
        return platform::ui::ProgressOverlay::showAddedTo(*presenter().view(), true, label);
    }
    // This context for a call that comes later (an upload's answer, the
    // player's hand-back): it expires with the main screen.
    virtual std::weak_ptr<CommandContext> later() = 0;
    // The delegate of the alerts the commands show (they only close).
    virtual std::weak_ptr<platform::ui::AlertViewDelegate> alertDelegate() = 0;

    // ---- the roles and the state commands work with ----
    virtual WebsiteViews& website() = 0;
    virtual WebsiteLogin& login() = 0;
    virtual MainScreenAds& ads() = 0;
    virtual BeaconRanging& beacons() = 0;
    // The push token handed to the page, the badge shown in it and its reset.
    virtual MainScreenPush& push() = 0;
    virtual RouterState& state() = 0;
    virtual const ScreenConfiguration& configuration() const = 0;
    virtual const AudioHandBack& audio() const = 0;

    // ---- operations of the screen that commands run ----
    // Re-reads the Documents copy of the configuration.
    virtual void loadDataFromXML() = 0;
    virtual void removeSplashScreen() = 0;
    // The app name the reading commands hand on; the "bottom" layout from now on.
    virtual void setM_pAppName(const std::string& name) = 0;
    virtual void useBottomLayout() = 0;
    // `musicplayer` notes that its player screen is open (true) until that
    // screen closes (`audio().checkFristTimeClick`).
    virtual void setCheckFristTimeClick(bool open) = 0;
    // The player screen hands its running player back as it closes, and the track it plays.
    virtual void handBackAudioPlayer(std::shared_ptr<platform::AudioPlayer> player) = 0;
    virtual void setTrackCount(std::int64_t index) = 0;

    // ---- what commands reach of the app ----
    // The store that keeps the device token; null when it cannot be opened.
    virtual ManagedObjectContext* tokenStore() = 0;
    // The pushes received so far, one record each (none before the app read them).
    virtual const PushHistory& pushHistory() const = 0;

private:
    // The main screen as the platform knows it. Only the context presents
    // from it, so no command has a way to bring up a screen or a sheet other
    // than `present`, whose hook keeps the command's state.
    virtual platform::ui::ViewController& presenter() = 0;
};

}  // namespace tovimar::router
