/*
 * Answers the router's command context by forwarding each call to the owning screen, or to the
 * role the screen returns, and keeps no state of its own. Only the token store and the push
 * history reach past the screen, to the shared app delegate.
 */
#include "app/MainScreenCommands.h"

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "notifications/PushHistory.h"

namespace tovimar {

void MainScreenCommands::evaluatePageCall(const platform::MarkedText& script) { screen_.evaluatePageCall(script); }

const std::shared_ptr<platform::ui::WebView>& MainScreenCommands::webView() const { return screen_.webView(); }

platform::ui::ViewController& MainScreenCommands::presenter() { return screen_; }

std::weak_ptr<router::CommandContext> MainScreenCommands::later() {
    // Aliasing constructor: the pointer shares ownership of the screen but points at this object,
    // so a weak copy expires when the screen goes. shared_from_this requires the screen to be held
    // by a shared_ptr already.
    return std::shared_ptr<router::CommandContext>(screen_.shared_from_this(), this);
}

std::weak_ptr<platform::ui::AlertViewDelegate> MainScreenCommands::alertDelegate() { return screen_.alertDelegate(); }

WebsiteViews& MainScreenCommands::website() { return screen_.website(); }

WebsiteLogin& MainScreenCommands::login() { return screen_.login(); }

MainScreenAds& MainScreenCommands::ads() { return screen_.ads(); }

BeaconRanging& MainScreenCommands::beacons() { return screen_.beaconRanging(); }

MainScreenPush& MainScreenCommands::push() { return screen_.push(); }

router::RouterState& MainScreenCommands::state() { return screen_.routerState(); }

const ScreenConfiguration& MainScreenCommands::configuration() const { return screen_.configuration(); }

const AudioHandBack& MainScreenCommands::audio() const { return screen_.audio(); }

void MainScreenCommands::loadDataFromXML() { screen_.loadDataFromXML(); }

void MainScreenCommands::removeSplashScreen() { screen_.removeSplashScreen(); }

void MainScreenCommands::setM_pAppName(const std::string& name) { screen_.setM_pAppName(name); }

void MainScreenCommands::useBottomLayout() { screen_.useBottomLayout(); }

void MainScreenCommands::setCheckFristTimeClick(bool open) { screen_.setCheckFristTimeClick(open); }

void MainScreenCommands::handBackAudioPlayer(std::shared_ptr<platform::AudioPlayer> player) {
    screen_.handBackAudioPlayer(std::move(player));
}

void MainScreenCommands::setTrackCount(std::int64_t index) { screen_.setTrackCount(index); }

// ---- the app: the app delegate's, when the app runs one ----

ManagedObjectContext* MainScreenCommands::tokenStore() {
    auto* delegate = AppDelegate::shared();
    // With no app delegate there is no token store, and null is returned, so callers must check
    // the pointer.
    return delegate ? delegate->managedObjectContext() : nullptr;
}

const PushHistory& MainScreenCommands::pushHistory() const {
    // With no app delegate, callers get one empty history that lives for the whole program, so the
    // returned reference stays valid.
    static const PushHistory none{};
    auto* delegate = AppDelegate::shared();
    return delegate ? delegate->pushHistory() : none;
}

}  // namespace tovimar
