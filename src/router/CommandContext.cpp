/*
 * Implements the context's operations by forwarding each one to the same-named operation of the
 * main screen held in screen_. No state is added here: every result, and every reference handed
 * out, comes from screen_, so those references stay valid only while screen_ lives.
 */
#include "router/CommandContext.h"

#include "app/MainViewController.h"
#include "notifications/BeaconRanging.h"

namespace tovimar::router {

void CommandContext::evaluatePageCall(const platform::MarkedText& script) { screen_.evaluatePageCall(script); }

// The screen and the completion are moved on to screen_'s own call; the context keeps neither.
void CommandContext::presentViewController(std::shared_ptr<platform::ui::ViewController> screen, bool animated,
                                           std::function<void()> completion) {
    screen_.presentViewController(std::move(screen), animated, std::move(completion));
}

// A reference into screen_'s own storage, not a copy; callers that need it beyond screen_'s life
// must copy the pointer.
const std::shared_ptr<platform::ui::WebView>& CommandContext::webView() const { return screen_.webView(); }

// static_pointer_cast does no runtime check, so this needs screen_ to be a MainViewController;
// shared_from_this also needs screen_ to be owned by a shared_ptr already, or it throws
// std::bad_weak_ptr.
std::shared_ptr<MainViewController> CommandContext::mainScreen() const {
    return std::static_pointer_cast<MainViewController>(screen_.shared_from_this());
}

std::shared_ptr<platform::ui::View> CommandContext::view() const { return screen_.view(); }

std::weak_ptr<platform::ui::AlertViewDelegate> CommandContext::alertDelegate() { return screen_.alertDelegate(); }

WebsiteViews& CommandContext::website() { return screen_.website(); }

WebsiteLogin& CommandContext::login() { return screen_.login(); }

MainScreenAds& CommandContext::ads() { return screen_.ads(); }

BeaconRanging& CommandContext::beacons() { return screen_.beaconRanging(); }

RouterState& CommandContext::state() { return screen_.routerState(); }

const ScreenConfiguration& CommandContext::configuration() const { return screen_.configuration(); }

const AudioHandBack& CommandContext::audio() const { return screen_.audio(); }

void CommandContext::loadDataFromXML() { screen_.loadDataFromXML(); }

void CommandContext::removeSplashScreen() { screen_.removeSplashScreen(); }

bool CommandContext::openAudioPlayerScreen() { return screen_.openAudioPlayerScreen(); }

void CommandContext::setM_pAppName(const std::string& name) { screen_.setM_pAppName(name); }

void CommandContext::useBottomLayout() { screen_.useBottomLayout(); }

std::string CommandContext::getUniqueDeviceIdentifierAsString() { return screen_.getUniqueDeviceIdentifierAsString(); }

std::string CommandContext::getTransactionID() { return screen_.getTransactionID(); }

// The text goes to the screen unchanged, and its result comes back unchanged; the context adds no
// checksum logic of its own.
std::string CommandContext::createCheckSumString(const std::string& text) const {
    return screen_.createCheckSumString(text);
}

void CommandContext::petTapped(const std::string& name, const std::string& phno, const std::string& email,
                               const std::string& url) {
    screen_.petTapped(name, phno, email, url);
}

void CommandContext::socialShareimage(const std::optional<platform::ui::Image>& picture, const std::string& text) {
    screen_.socialShareimage(picture, text);
}

}  // namespace tovimar::router
