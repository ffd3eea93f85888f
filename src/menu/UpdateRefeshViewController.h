#pragma once
// The app's menu screen behind the notification inbox's bell: the rate-and-
// share panel (rate the app in the App Store, share it), the account menu and
// a search bar along the bottom edge. The inbox makes it from a `Launch` (the
// texts it hands on, and the links to the main screen) and presents it over
// itself.
//
// Its view is the menu screen header (MenuHeader), built in code when the view
// loads; the share sheet is AppShareSheet and the account menu AccountMenu,
// which the named methods forward to. The update panel is always hidden and
// the bell never placed, so the screen has no update action and never opens
// an inbox of its own.

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menu/AccountMenu.h"
#include "menu/MenuHeader.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class AppShareSheet;

// The main screen's answers the share sheet ends with: its self-closing notice
// and its mail results (the same notices its own mail commands show).
struct MainScreenNotices {
    std::function<void(const std::string&)> displayText;
    std::weak_ptr<platform::ui::MailComposeDelegate> mailResults;
};

class UpdateRefeshViewController : public platform::ui::ViewController,
                                   public platform::ui::TextFieldDelegate,
                                   public platform::ui::AlertViewDelegate {
public:
    // What the opener gives the screen.
    struct Launch {
        std::string appName;  // the title; handed on to the page search
        std::string appUpdate, appUpdateAvailable, autoUpdate, appUpdateAvailableDesc;
        std::string updateButton, noUpdateAbailable;
        std::string rateAndShare, rateAndShareDesc, rateNow, shareNow;
        std::string applicationUpdated, date, lastNotification;
        std::string enableShare;         // "Off" hides the rate-and-share controls
        std::string m_pLoginAvailable;   // "false" leaves the account button out
        std::string m_pAutoUpdateValue;  // "true" stores `AutoUpdate` YES

        // ---- live links ----
        // The main web view: this screen's page calls go there; handed on to
        // the page search and the change-password screen.
        std::weak_ptr<platform::ui::WebView> webView;
        MainScreenNotices notices;
        // Asked as the screen appears: whether the screen that opened it has
        // closed itself since (its answer is given once); this screen then
        // closes too. None: it never closes so.
        std::function<bool()> dismissView;
    };

    explicit UpdateRefeshViewController(Launch launch);
    ~UpdateRefeshViewController() override;
    std::string className() const override { return "UpdateRefeshViewController"; }

    // ---- life cycle ----
    void viewDidLoad() override;
    // Does nothing (not even the platform's own step).
    void viewWillAppear(bool animated) override {}
    // Closes the screen when the launch's `dismissView` says its opener has closed.
    void viewDidAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }
    bool shouldAutorotateToInterfaceOrientation(platform::Orientation o) const override;

    // ---- actions ----
    // Back, the search bar's close button and the logout's last step: the
    // spinner stops, the menu goes, the page hears "firstPageCall('false');"
    // and the screen closes.
    void backButtonClicked();
    // The App Store look-up, then the store page opened (web addresses only).
    void rateButtonClick();
    // The App Store look-up, then the share sheet.
    void shareButtonClick();
    // The look-up Rate and Share share, asked without waiting (one at a time:
    // a tap while one is on its way asks nothing more): once it has answered
    // and nothing covers the screen, `then` runs when it left a store page in
    // `resultantTrackURL`; "Oops" when the store does not list the app, and
    // "Cannot connect to app store" when no reply came that could be read.
    void lookUpStorePage(std::function<void()> then);

    // ---- the account menu (AccountMenu) ----
    // Builds the menu; gives back the views the header mirrors again.
    std::vector<std::shared_ptr<platform::ui::View>> addslideMenu();
    void performApplicationMenu();
    // What Rate and Share do with the store page found.
    void openStorePage();
    void openShareSheet();
    // Slides the menu up and opens the change-password screen.
    void profileButtonClick();
    // Slides the menu up and asks "Log Out" / "Log out now" (NO, YES).
    void logoutButtonClick();
    // Only button 1 acts: YES of the logout confirmation starts the logout.
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // The search field never starts editing on this screen: it opens the page
    // search instead.
    bool textFieldShouldBeginEditing(platform::ui::TextField& field) override;

    // The share sheet (made on first use).
    AppShareSheet& shareSheet();

    // ---- what the screen holds, for its share sheet and the tests ----
    const Launch& launch() const { return launch_; }
    // The store page of the last successful look-up.
    const std::string& resultantTrackURL() const { return resultantTrackURL_; }
    // Initial text of the Facebook share dialog; nobody fills it.
    const std::string& shareMessage() const { return shareMessage_; }
    const MenuHeader& header() const { return header_; }
    const AccountMenu& accountMenu() const { return accountMenu_; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& m_pSpinner() const { return m_pSpinner_; }

private:
    // `method` of this screen, run only while the screen exists.
    std::function<void()> weakAction(void (UpdateRefeshViewController::*method)());
    // The logout after YES: spinner, every screen over the main screen closed,
    // "logoutUser();", and Back 4 seconds later on this screen, kept alive until then.
    void logOut();
    // A page call through the main screen's web view.
    void sendPageCall(const platform::MarkedText& call);

    Launch launch_;
    std::string updateAvailable;  // overwritten with "false" when the view loads
    std::string shareMessage_;
    std::string isUpdate = "false";  // the word sent back to the page on Back
    std::string resultantTrackURL_;
    std::string pageName;  // handed to the page search; nothing fills it
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_pSpinner_;
    MenuHeader header_;
    AccountMenu accountMenu_;
    std::shared_ptr<AppShareSheet> shareSheet_;
    platform::HttpClient::Handle storePageLookup_;  // Rate's or Share's look-up on its way
    platform::TimerGroup timers_;
};

}  // namespace tovimar
