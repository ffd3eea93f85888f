// The main screen's router: the navigation decision, the plugin trust test
// and the named methods whose work is the router's, each forwarding to the
// router (router/MainScreenRouter) or an object of its state.

#include "app/MainScreenCommands.h"
#include "app/MainViewController.h"
#include "router/MailResultDelegate.h"
#include "router/MainScreenRouter.h"
#include "router/NewContact.h"
#include "router/PayUTransactions.h"
#include "router/Payload.h"
#include "router/PhoneSheetDelegate.h"
#include "router/ScannerDelegate.h"
#include "router/ShareSheet.h"
#include "router/SocialAccount.h"

namespace tovimar {

// ---- the navigation decision ----

bool MainViewController::shouldStartLoadWithRequest(platform::ui::WebView& webView,
                                                    const platform::ui::URLRequest& request,
                                                    platform::ui::NavigationType type) {
    // The router answers first. An empty optional means it takes no decision, and the request goes
    // the default path of this screen's website part, whose result then stands as the answer.
    if (auto decided = router_->decide(webView, request, type)) return *decided;
    return defaultNavigationPath(webView, request, type);
}

// Whether a page may reach the plugins is the router's test alone; this screen adds no rule of its
// own.
bool MainViewController::pageMayCallPlugins(const platform::ui::WebView& page) const {
    return router_->pageMayCallPlugins(page);
}

// The reference points into the router, so it stays valid only as long as router_ does.
const platform::ui::URLRequest& MainViewController::hostRequest() const { return router_->hostRequest(); }

// Hands out the router's state by reference, so callers change the router's own copy.
router::RouterState& MainViewController::routerState() { return router_->state(); }

// Empty whenever decodedUtf8 gives nothing; the screen adds nothing to the decoding.
std::optional<std::string> MainViewController::decodeFromPercentEscapeString(const std::string& text) const {
    return router::decodedUtf8(text);
}

// ---- contact, sheet, composers and reader ----

void MainViewController::petTapped(const std::string& name, const std::string& phno, const std::string& email,
                                   const std::string& url) {
    // Each delegate method from here on finds its helper through of(*commands_) and passes the
    // arguments on unchanged. commands_ is dereferenced without a check, so it must be set before
    // any of them runs.
    router::NewContact::of(*commands_)->petTapped(name, phno, email, url);
}

void MainViewController::addPetToContacts(const std::string& name, const std::string& phno, const std::string& email,
                                          const std::string& url) {
    router::NewContact::of(*commands_)->addPetToContacts(name, phno, email, url);
}

void MainViewController::actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index) {
    router::PhoneSheetDelegate::of(*commands_)->actionSheetClickedButtonAtIndex(sheet, index);
}

void MainViewController::mailComposeControllerDidFinishWithResult(platform::ui::MailComposer& controller,
                                                                  platform::ui::MailComposeResult result,
                                                                  const std::optional<platform::ui::Error>& error) {
    router::MailResultDelegate::of(*commands_)->mailComposeControllerDidFinishWithResult(controller, result, error);
}

void MainViewController::displayText(const std::string& text) {
    // Text display is answered by the mail result helper, not by this screen.
    router::MailResultDelegate::of(*commands_)->displayText(text);
}

void MainViewController::barcodeReaderDidFinish(platform::ui::BarcodeReaderController& reader,
                                                const std::vector<platform::ui::BarcodeSymbol>& symbols) {
    router::ScannerDelegate::of(*commands_)->barcodeReaderDidFinish(reader, symbols);
}

// ---- sharing and the social-network account ----

void MainViewController::fetchUserInfo() { router::SocialAccount::of(*commands_)->fetchUserInfo(); }

void MainViewController::fetchUserInfo1() { router::SocialAccount::of(*commands_)->fetchUserInfo1(); }

void MainViewController::socialShareimage(const std::optional<platform::ui::Image>& picture, const std::string& text) {
    router::ShareSheet::of(*commands_)->socialShareimage(picture, text);
}

void MainViewController::shareimageOnFacebook(const std::optional<platform::ui::Image>& picture,
                                              const std::string& text) {
    router::ShareSheet::of(*commands_)->shareimageOnFacebook(picture, text);
}

void MainViewController::shareTextOnTwitter(const std::optional<platform::ui::Image>& picture,
                                            const std::string& text) {
    router::ShareSheet::of(*commands_)->shareTextOnTwitter(picture, text);
}

void MainViewController::shareTextOnMail(const std::optional<platform::ui::Image>& picture, const std::string& text) {
    router::ShareSheet::of(*commands_)->shareTextOnMail(picture, text);
}

// The function object, taken by value, is moved on to the share helper.
void MainViewController::performPublishAction(std::function<void()> action) {
    router::ShareSheet::of(*commands_)->performPublishAction(std::move(action));
}

// The JSON result is dropped; only the optional error reaches the share helper's alert.
void MainViewController::showAlert(const nlohmann::json&, const std::optional<std::string>& error) {
    router::ShareSheet::of(*commands_)->showAlert(error);
}

// ---- PayU checkout ----

std::string MainViewController::getTransactionID() {
    // Asks the transaction helper for an ID on every call; nothing is kept here.
    return router::PayUTransactions::of(*commands_)->getTransactionID();
}

std::string MainViewController::createCheckSumString(const std::string& hashText) const {
    // Called on the helper class itself, not on an object found through commands_, so it needs no
    // commands_ and uses no state of this screen.
    return router::PayUTransactions::createCheckSumString(hashText);
}

}  // namespace tovimar
