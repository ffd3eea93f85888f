#pragma once
// The main web screen: the web container that shows the app's pages, and the
// object through which other screens reach the page and the shared screen
// state. Over the pages it lays out the splash with its spinner and branding,
// a hidden title bar with browser buttons for opened websites, the hidden close
// button of the ad banner and the web view of web maps. It parses the Documents
// copy of the configuration file whenever asked (theme keys, update-screen
// labels, ads, geofences), sets up the geofence regions at the end of that
// parse, hands the cross-app device identifier to the page and runs the
// deferred analytics step after each appearance.
//
// Besides the page web view it keeps the website view `aWebView` (outside
// sites, code pages, password-protected sites) and the web-map view, and is
// the delegate of the page web view and of the website view. Whole roles live
// in small classes that the screen holds, each keeping its own state, and the
// screen's methods of that name forward to them: the website views and their
// flags (WebsiteViews), the HTTP login of protected sites (WebsiteLogin), the
// rotation layout (RotationLayout), the geofences and beacons (GeofenceRegions,
// notifications/GeofenceNotices and BeaconRanging), the push token and badge
// calls (notifications/MainScreenPush), the ads (ads/MainScreenAds) and the
// router (router/MainScreenRouter: the navigation decision and the router's
// state, with the sheets, composers, contact and sharing its commands use).
// The router reaches the screen through a context of its own
// (app/MainScreenCommands). The screen itself keeps its splash views, what its
// parse of the configuration sets and the audio player handed back to it;
// nothing outside it writes them.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "app/ScreenState.h"
#include "platform/core/RunLoop.h"
#include "platform/net/UrlConnection.h"
#include "platform/services/Location.h"
#include "platform/ui/Alert.h"
#include "platform/ui/BarcodeReader.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/WebContainer.h"

namespace platform {
class AudioPlayer;
}  // namespace platform

namespace tovimar {

namespace router {
class MainScreenRouter;
class RouterState;
}  // namespace router
class BeaconRanging;
class GeofenceNotices;
class GeofenceRegions;
class MainScreenAds;
class MainScreenCommands;
class MainScreenPush;
class RotationLayout;
class WebsiteLogin;
class WebsiteViews;

class MainViewController : public platform::ui::WebContainerViewController {
public:
    // The plain initialiser; sets the shared audio session to playback.
    MainViewController();
    ~MainViewController() override;
    std::string className() const override { return "MainViewController"; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // Only forward to the base class.
    void didReceiveMemoryWarning() override { WebContainerViewController::didReceiveMemoryWarning(); }
    void viewDidUnload() override { WebContainerViewController::viewDidUnload(); }

    // Evaluates a page call in the page web view (nothing when there is none).
    void evaluatePageCall(const platform::MarkedText& script);

    // The device's hardware platform, such as "iPad2,5".
    std::string platform() const;
    // The page's edit menu: copy, cut and paste are answered by
    // `copyCutAndPasteEnabled` (so the menu offers none of them); every other
    // action goes to the base class.
    bool canPerformAction(const std::string& action) const override;
    // Ends the splash: the ad banner (when there is one) goes onto the view, the
    // ad close button to the front, the spinner and the splash image go away.
    void removeSplashScreen();

    // Sends the cross-app device identifier to the page ("uniqueToken").
    void getToken();
    // The deferred analytics step: a fresh screen parse, then the analytics set-up.
    void PerformGoogleAnalytics();
    void performAnalyticsWithTrackingId();
    // Runs the page's torch function.
    void torchtest();
    // The device identifier kept in the keychain (the same as the delegate's).
    std::string getUniqueDeviceIdentifierAsString();

    // ---- PayU checkout (the router's: router/PayUTransactions) ----
    // A transaction id: the calendar clock's date and time as "yyyyMMddHHmmss"
    // (24-hour clock, ASCII digits); never the same twice in a run (a second
    // checkout in the same second takes the next free second).
    std::string getTransactionID();
    // The SHA-512 of `hashText`'s UTF-8 bytes, 128 lower-case hex digits.
    std::string createCheckSumString(const std::string& hashText) const;

    // ---- push token and badge (the role: notifications/MainScreenPush) ----
    // Hands the page the token kept under `savedDeviceTokenID` ("setDeviceToken").
    void getSavedDeviceToken();
    // Sets the icon badge to 0, hides the page's badge element and tells the
    // builder's server (when a token is stored).
    void setnotificationbadgemain();

    // ---- the screen parse (MainViewControllerConfig.cpp; the work is ScreenParse's) ----
    // Parses the Documents copy of the configuration; ends with the geofence region step.
    void loadDataFromXML();
    // The Documents copy could not be made (the device's storage failed it):
    // while it is missing, the parse reads `bundleCopy`, which holds the same
    // configuration, so the app is not left without its configuration.
    void readBundleCopyWhileNoDocumentsCopy(std::filesystem::path bundleCopy);

    // A circular region from its description: the texts "identifier", "latitude",
    // "longitude" and "radius" (metres).
    platform::CircularRegion dictToRegion(const std::map<std::string, std::string>& dictionary);
    // In geofence mode watches the region (unless it is watched already); in
    // beacon mode ranges the beacon region. The location managers' own reports
    // arrive here too (GeofenceRegions).
    void didStartMonitoringForRegion(platform::LocationManager& manager, const platform::Region& region);

    // ---- geofences and beacons (MainViewControllerLocation.cpp; the roles:
    // notifications/GeofenceNotices and notifications/BeaconRanging) ----
    void didChangeAuthorizationStatus(platform::LocationManager& manager, platform::AuthorizationStatus status);
    void didUpdateToLocation(platform::LocationManager& manager, const platform::Location& newLocation,
                             const std::optional<platform::Location>& oldLocation);
    void didEnterRegion(platform::LocationManager& manager, const platform::Region& region);
    void didExitRegion(platform::LocationManager& manager, const platform::Region& region);
    void didDetermineState(platform::LocationManager& manager, platform::RegionState state,
                           const platform::Region& region);
    void didFailWithError(platform::LocationManager& manager, const platform::LocationError& error);
    double calculateDistanceInMetersBetweenCoord(const platform::Coordinate& a, const platform::Coordinate& b);
    void clearDataForDateChange();
    void getDate(const std::string& index);
    void notification(const std::string& message, const std::optional<std::string>& tone,
                      const std::optional<std::string>& imageUrl, const std::optional<std::string>& webUrl,
                      const std::optional<std::string>& local, const std::string& loc);
    void initRegion();
    void didRangeBeacons(platform::LocationManager& manager, const std::vector<platform::Beacon>& beacons,
                         const platform::BeaconRegion& region);
    void callWebservice(const std::string& uuid, const std::string& major2, const std::string& minor2,
                        const std::string& message2, const std::string& status, const std::string& couponIndex,
                        const std::string& selectedPage, const std::string& notifytime);
    // Beacon mode's fresh location manager.
    void startBeaconManager();
    // The geofence role (fences, switch, region step, location manager and its
    // delegate) and the beacon role (the page's beacon list, its UUID and the
    // watched region), each made on first use.
    GeofenceRegions& geofenceRegions();
    BeaconRanging& beaconRanging();
    const std::optional<platform::BeaconRegion>& beaconRegion();
    // The screen's location manager (made by the geofence switch or beacon mode).
    std::shared_ptr<platform::LocationManager> locationManager();

    // ---- ads (MainViewControllerAds.cpp; the role: ads/MainScreenAds) ----
    // The in-house ad banner and its close button (once: `brezmontflag`).
    void createBannerView();
    // The mobile-ads banner (made once, then only moved) and a fresh interstitial.
    void createAdmobBanner();
    void createAndLoadInterstitial();
    // The iAd slot's close button: hides it (and places the slot's banner, if any).
    void aMethod();
    // Called after every turn with the orientation the screen turned from, and by
    // the router's `iad`: re-reads the configuration, sets `bottomSize` from its
    // layout and places the slot's close button (hidden while no iAd ad shows).
    void fixupAdView(platform::Orientation from);
    // The same for hiding: no configuration read, `bottomSize` as it stands.
    void fixupAdViewFromHide(platform::Orientation from);
    // The autorotation check lays the in-house banner out (and brings it back
    // after a close while the configuration asks for it).
    bool shouldAutorotate() const override;
    // How often fixupAdView has run.
    int fixupAdViewCount() const;

    // ---- website views (the role: WebsiteViews) ----
    // Loads an address into the website view.
    void setWebURL(const std::string& address);
    // Close the website view and the web-map view; the first loads a request
    // with no address, the second one with the empty address.
    void removeWebView();
    void removeWebViewFromWebsite();
    // The browser buttons of the title bar.
    void setBrowserButtonsStatus();
    void goBackButtonClicked();
    void goRealoadButtonClicked();
    void goForwardButtonClicked();

    // Load callbacks of the page web view and the website view: the website
    // views' work, then the web container's own.
    void webViewDidStartLoad(platform::ui::WebView& webView) override;
    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const platform::ui::Error& error) override;
    // The navigation decision: the router (router/MainScreenRouter). A
    // "newtab:" link goes to the system browser and is allowed; a command URL
    // runs its command and is refused; any other URL takes the default path.
    bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                    platform::ui::NavigationType type) override;
    // Whether the page web view's page may call plugins: the router's sender
    // rule, the same trust test as for commands.
    bool pageMayCallPlugins(const platform::ui::WebView& page) const override;
    // ---- HTTP login (the role: WebsiteLogin, the delegate of the login
    // connections and of the screen's alerts) ----
    // Answers `challenge` with the user name and password, kept for the session.
    void handleChallenge(const platform::AuthChallenge& challenge, const std::string& user,
                         const std::string& password);
    // Starts a login connection for `url`.
    void startLoginConnection(const std::string& url);
    // Shows a login-and-password alert. The alert names the host of the last
    // challenge received, and what the user types into it answers only
    // challenges of that host; shown while no challenge is waiting, it names no
    // host and answers none.
    std::shared_ptr<platform::ui::AlertView> showLoginAlert(const std::string& title, const std::string& message,
                                                            const std::string& cancelButton,
                                                            const std::string& otherButton);
    // The delegate of the alerts this screen shows: login alerts answer the
    // challenge, every other alert only closes.
    std::weak_ptr<platform::ui::AlertViewDelegate> alertDelegate();

    // ---- the router's operations (MainViewControllerRouter.cpp; each forwards
    // to an object of the router's state) ----
    // Full percent decoding as UTF-8; no value when the escapes are not valid UTF-8.
    std::optional<std::string> decodeFromPercentEscapeString(const std::string& text) const;
    // A new contact: asks the address book for permission as needed, then adds
    // it (router/NewContact).
    void petTapped(const std::string& name, const std::string& phno, const std::string& email, const std::string& url);
    // Builds, checks and saves the contact, and shows the outcome.
    void addPetToContacts(const std::string& name, const std::string& phno, const std::string& email,
                          const std::string& url);
    // The choice in the phone-number sheet: a number is dialled as the page gave
    // it (router/PhoneSheetDelegate).
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index);
    // The end of a mail composer this screen presented: a short notice of the
    // result, and the composer goes (router/MailResultDelegate).
    void mailComposeControllerDidFinishWithResult(platform::ui::MailComposer& controller,
                                                  platform::ui::MailComposeResult result,
                                                  const std::optional<platform::ui::Error>& error);
    // A title-only notice that closes itself after 1 second (router/MailResultDelegate).
    void displayText(const std::string& text);
    // The barcode reader's result: one page call per symbol read, then the
    // reader goes (router/ScannerDelegate).
    void barcodeReaderDidFinish(platform::ui::BarcodeReaderController& reader,
                                const std::vector<platform::ui::BarcodeSymbol>& symbols);

    // ---- sharing and the social-network account (the router's) ----
    // Look up the signed-in user and answer the page with "loadFBUser" (the
    // first) or "loadFBUser_social" (the second); nothing without an access
    // token (router/SocialAccount).
    void fetchUserInfo();
    void fetchUserInfo1();
    // The share sheet for one picture and one text, and its three branches
    // (router/ShareSheet).
    void socialShareimage(const std::optional<platform::ui::Image>& picture, const std::string& text);
    void shareimageOnFacebook(const std::optional<platform::ui::Image>& picture, const std::string& text);
    void shareTextOnTwitter(const std::optional<platform::ui::Image>& picture, const std::string& text);
    void shareTextOnMail(const std::optional<platform::ui::Image>& picture, const std::string& text);
    // Runs `action` once the login session may publish, asking for that first.
    void performPublishAction(std::function<void()> action);
    // The alert after a status post: only the error is read.
    void showAlert(const nlohmann::json& result, const std::optional<std::string>& error);

    // ---- rotation (the role: RotationLayout) ----
    // Always YES; each call also places the splash and branding again.
    bool shouldAutorotateToInterfaceOrientation(platform::Orientation o) const override;
    // Places the views for the new orientation by the device orientation.
    void willRotateToInterfaceOrientation(platform::Orientation to, double duration) override;
    void didRotateFromInterfaceOrientation(platform::Orientation from) override;

    // ---- the roles, each keeping its own state ----
    WebsiteViews& website() { return *website_; }
    const WebsiteViews& website() const { return *website_; }
    WebsiteLogin& login() { return *login_; }
    const WebsiteLogin& login() const { return *login_; }
    MainScreenAds& ads() const;
    // The push role: the token handed to the page, the badge reset.
    MainScreenPush& push() { return *push_; }
    // The router's state kept across commands (made with the router).
    router::RouterState& routerState();

    // ---- the screen's own views, and the website views by their names ----
    const std::shared_ptr<platform::ui::ImageView>& splash() const { return splash_; }
    // The splash animation (from the screen's layout; not on screen by itself).
    const std::shared_ptr<platform::ui::ImageView>& animatedImageView() const { return animatedImageView_; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& m_pSpinner() const { return spinner_; }
    // Takes the spinner off the screen and makes a new one of `style` (not on screen).
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& replaceSpinner(
        platform::ui::ActivityIndicatorStyle style);
    const std::shared_ptr<platform::ui::ImageView>& addBrandingImage() const { return addBrandingImage_; }
    const std::shared_ptr<platform::ui::ImageView>& addsecondBrandingImage() const { return addsecondBrandingImage_; }
    const std::shared_ptr<platform::ui::WebView>& aWebView() const;
    const std::shared_ptr<platform::ui::WebView>& websiteMapView() const;
    const std::shared_ptr<platform::ui::View>& titlebar() const;

    // ---- what the screen's parse of the configuration sets ----
    using Configuration = ScreenConfiguration;
    const Configuration& configuration() const { return configuration_; }
    // Tests set a configuration up directly; the app sets it only by its parse.
    Configuration& configurationForTesting() { return configuration_; }
    // The app name the reading commands hand on (the stored `appName`).
    void setM_pAppName(const std::string& name) { configuration_.m_pAppName = name; }
    // The page's `setbottomlayout`: the "bottom" layout from now on.
    void useBottomLayout() { configuration_.layout = "bottom"; }

    // ---- the audio player handed back by its screen ----
    const AudioHandBack& audio() const { return audio_; }
    // Tests set a hand-back up directly; the app changes it only through the steps below.
    AudioHandBack& audioForTesting() { return audio_; }
    // `musicplayer` notes its player screen open (true) once it came up.
    void setCheckFristTimeClick(bool open) { audio_.checkFristTimeClick = open; }
    // The player screen closes and hands its running player back.
    void handBackAudioPlayer(std::shared_ptr<platform::AudioPlayer> player);
    // The track the player screen plays.
    void setTrackCount(std::int64_t index) { audio_.TrackCount_avplayer = index; }

    // Whether the page's edit menu offers copy, cut and paste (it never does).
    bool copyCutAndPasteEnabled() const { return copyCutAndPasteEnabled_; }
    void setCopyCutAndPasteEnabled(bool enabled) { copyCutAndPasteEnabled_ = enabled; }

    // The last request that reached the navigation decision's command tests.
    const platform::ui::URLRequest& hostRequest() const;

private:
    // The screen's parse writes what the configuration sets.
    friend class ScreenParse;

    // The default path of a navigation that names no command: lays an open
    // website out again, dismisses the login alert on a link click, starts the
    // HTTP-login probe while a protected site is open, notes the calendar
    // sign-in page, and returns the web container's own decision.
    bool defaultNavigationPath(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                               platform::ui::NavigationType type);

    // ---- build steps of the view load, in order ----
    void resetFlagsBeforeLoad();
    void registerUserNotificationTypes();
    void resetSharedState();
    void buildLayoutViews();
    void buildBranding();
    void buildSplashSpinner();
    void showSplash();
    void captureUserAgent();

    std::shared_ptr<GeofenceRegions> geofenceRegions_;
    std::optional<std::filesystem::path> bundleCopyWhileNoDocumentsCopy_;
    // The geofence notices and beacon roles, made on first use.
    GeofenceNotices& geofenceNotices();
    std::shared_ptr<GeofenceNotices> geofenceNotices_;
    std::shared_ptr<BeaconRanging> beaconRanging_;

    // The roles of this screen. The router reaches the screen through its
    // context, made first and gone last.
    std::unique_ptr<MainScreenCommands> commands_;
    std::unique_ptr<router::MainScreenRouter> router_;
    std::unique_ptr<WebsiteLogin> login_;
    std::unique_ptr<WebsiteViews> website_;
    std::unique_ptr<RotationLayout> rotation_;
    std::unique_ptr<MainScreenPush> push_;
    // The ads, made on first use (also by the autorotation question, which is const).
    mutable std::shared_ptr<MainScreenAds> ads_;

    std::shared_ptr<platform::ui::ImageView> splash_, animatedImageView_;
    std::shared_ptr<platform::ui::ActivityIndicatorView> spinner_;
    std::shared_ptr<platform::ui::ImageView> addBrandingImage_, addsecondBrandingImage_;
    Configuration configuration_;
    // The element text of the parse in progress (`currentStringValue`).
    std::string currentStringValue_;
    AudioHandBack audio_;
    bool copyCutAndPasteEnabled_ = false;
    // Delayed calls of this screen; cancelled when it goes.
    platform::TimerGroup timers_;
};

}  // namespace tovimar
