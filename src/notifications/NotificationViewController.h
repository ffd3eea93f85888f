#pragma once
// The notification inbox: a full-screen list of notifications under the app's
// themed title bar, handed in as parallel lists (message, date, picture, web
// link, internal page, id). Rows read before are marked across launches; a
// row's full text shows in an alert; its link opens in a web view inside the
// screen; its internal page is asked of the main page; its picture opens in
// DisplayNotificationViewController. The bell, shown when the App Store knows
// the app, opens the update screen with the update-screen texts handed in.
// The opener makes it from a `Launch`.
//
// The row rules are pure functions (rowDisplay, rowSelection, markRead) so
// they can be read and tested apart from the screen.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menu/UpdateRefeshViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/net/Http.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

// The update screen's texts as the inbox hands them on, each given text or its
// default: an empty text takes the default (through the localisation lookup,
// but "Date"); the builder's placeholder "Auto Update Description" becomes the
// empty text.
struct UpdateScreenTexts {
    std::string appUpdate, appUpdateAvailable, autoUpdate, updateButton, rateAndShare, appUpdateAvailableDesc,
        rateAndShareDesc, rateNow, shareNow, date, applicationUpdated, lastNotification, noUpdateAbailable;
    UpdateScreenTexts withDefaults() const;
};

// How row i shows.
struct RowDisplay {
    bool empty = false;        // an empty message: the row shows no message, mark, link or picture
    bool placeholder = false;  // the empty row 0: "No New Notification", not selectable
    std::string message;       // the text shown (cut to 15 characters and ".." beside a picture)
    std::string fullText;      // the whole text, for the alert
    bool read = false;         // its id is marked read
    std::optional<std::string> imageUrl;  // the picture's address, with "http://" before a "www" one
    std::optional<std::string> link;      // the web link, with "http://" before a "www" one
};

// The inbox's lists; row i takes entry i of each.
struct InboxLists {
    std::vector<std::string> notificationName, notificationDate, notificationId, notificationImage, notificationLink,
        internalLink;
    std::size_t rows() const { return notificationName.size(); }
};

// The message text of an entry: percent escapes decoded as UTF-8 (an entry
// whose escapes do not decode shows as it was sent) and every "1234" a comma.
std::string messageText(const std::string& entry);
// How row `i` shows given the read ids. An address that begins with "www" is
// written back into `lists` with "http://" before it.
RowDisplay rowDisplay(InboxLists& lists, std::size_t i, const std::vector<std::string>& readIds);

// What selecting row i shows: one alert with "View" for an internal page, one
// for a link longer than 4 characters (both for a row with both), or the plain
// "OK" alert.
struct RowSelection {
    bool pageAlert = false;
    bool linkAlert = false;
    bool plainAlert() const { return !pageAlert && !linkAlert; }
};
RowSelection rowSelection(const InboxLists& lists, std::size_t i);

// The read ids after row `id` was selected: added unless present, the oldest
// dropped first when more than 10 are kept (only when one is added). A row
// without an id changes nothing.
std::vector<std::string> markRead(std::vector<std::string> readIds, const std::optional<std::string>& id);

// What "View" or the link button opens for row i.
enum class RowTarget { Link, Page, Nothing };
RowTarget rowTarget(const InboxLists& lists, std::size_t i);

class NotificationViewController : public platform::ui::ViewController,
                                   public platform::ui::TableViewDataSource,
                                   public platform::ui::TableViewDelegate,
                                   public platform::ui::AlertViewDelegate,
                                   public platform::ui::WebViewDelegate {
public:
    // What the opener gives the inbox.
    struct Launch {
        InboxLists lists;
        std::string appName;           // the title; handed to the picture and update screens
        std::string lastNotification;  // the section header
        std::string dateLabelText;     // kept, shown nowhere
        std::string updateAvailable;   // the update screen's `m_pAutoUpdateValue`
        std::string m_pLoginAvailable;
        std::string refresh_enableShare;
        // The update screen's texts (`refresh.lastNotification` is also the heading under the bar).
        UpdateScreenTexts refresh;

        // ---- live links ----
        // The main web view: every page call goes there; handed to the update screen.
        std::weak_ptr<platform::ui::WebView> webView;
        // The main screen's notices, handed to the update screen.
        MainScreenNotices notices;
    };

    explicit NotificationViewController(Launch launch);
    ~NotificationViewController() override;
    std::string className() const override { return "NotificationViewController"; }

    // ---- life cycle ----
    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override;

    // ---- table ----
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                       const platform::ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::TableView&, const platform::ui::IndexPath&) override {
        return 86;
    }
    std::optional<double> heightForHeaderInSection(platform::ui::TableView&, int) override { return 35; }
    std::shared_ptr<platform::ui::View> viewForHeaderInSection(platform::ui::TableView& table, int section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;

    // ---- actions ----
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;
    void urlClicked(platform::ui::Button& sender);
    void imageTapped(platform::ui::GestureRecognizer& sender);
    // Asks the page to open `page`, then closes the inbox 3 seconds later.
    void getPage(const std::string& page);
    void dismiss();
    // The bell: the update screen, filled and presented over the inbox.
    void updateviewcontroller();
    // Closes the inner web view when it is open, else the inbox.
    void backButtonClicked();

    // ---- the inner web view ----
    void webViewDidStartLoad(platform::ui::WebView& webView) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const platform::ui::Error& error) override;

    // ---- what the inbox holds, for the tests ----
    // Its launch, with the lists as the rows have rewritten them.
    const Launch& launch() const { return launch_; }
    const std::shared_ptr<platform::ui::TableView>& table() const { return table_; }
    const std::shared_ptr<platform::ui::View>& themeView() const { return themeView_; }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return backButton_; }
    const std::shared_ptr<platform::ui::Button>& bell() const { return bell_; }
    const std::shared_ptr<platform::ui::WebView>& innerWebView() const { return innerWebView_; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& webSpinner() const { return webSpinner_; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& pageSpinner() const { return pageSpinner_; }
    // The inner web view is open.
    bool check() const { return check_; }

    // Runs `present` at once when the bytes stored under `BgImgData` form a
    // picture; otherwise after the fetch of the `Bgimage` address has ended,
    // well or not (a picture fetched is stored under `BgImgData` first).
    static void afterBackgroundImage(std::function<void()> present);

    // Whether the bell shows, from the look-up's answer and the bundle identifier.
    static bool bellShown(bool replyIsObject, std::size_t resultCount, const std::string& bundleIdentifier);

private:
    void buildViews();
    void buildTitleBar();
    void applyTheme();
    void placeBell();
    void openRow(std::size_t row);
    void openLink(const std::string& link);
    void sendPageCall(const platform::MarkedText& call);
    std::optional<std::size_t> rowAt(platform::ui::View& view, const platform::ui::Point& point) const;
    template <class Delegate>
    std::weak_ptr<Delegate> selfAs() {
        return std::shared_ptr<Delegate>(shared_from_this(), static_cast<Delegate*>(this));
    }

    Launch launch_;
    // ---- views ----
    std::shared_ptr<platform::ui::TableView> table_;
    std::shared_ptr<platform::ui::ImageView> bgImage, titleImage;
    std::shared_ptr<platform::ui::View> bgColor, themeView_, overlayView, titlebar;
    std::shared_ptr<platform::ui::Label> titleLabel, headingLabel;
    std::shared_ptr<platform::ui::Button> backButton_, bell_;
    std::shared_ptr<platform::ui::WebView> innerWebView_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> webSpinner_, pageSpinner_;
    // ---- state ----
    bool check_ = false;  // the inner web view is open
    std::vector<std::string> checkId;
    std::string primaryButtonBgColor, secondaryButtonBgColor, textcolor;
    // Set when the inbox closes itself after asking for an internal page: an
    // update screen it opened closes as it appears (and clears this).
    bool dismissView = false;
    platform::TimerGroup timers_;
    platform::HttpClient::Handle bellLookup_;  // the App Store look-up that places the bell
};

}  // namespace tovimar
