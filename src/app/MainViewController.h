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
// in small classes that the screen holds, and the screen's methods of that
// name forward to them: the website views (WebsiteViews), the HTTP login of
// protected sites with the login connections and alerts (WebsiteLogin), the
// rotation layout (RotationLayout), the push token and badge calls
// (notifications/MainScreenPush) and the ads (ads/MainScreenAds). The state those roles share with the router
// and the website commands stays on the screen.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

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
class MobileAdsBannerView;
class MobileAdsInterstitial;
}  // namespace platform

namespace tovimar {

// The router's sender rule, and its delegates for the sheets and screens its
// commands open.
namespace router {
class MailResultDelegate;
class PhoneSheetDelegate;
class ScannerDelegate;
class ShareSheet;
class WebsiteSenderRule;
}  // namespace router
class BrezmontBannerView;
class Camera;
class BeaconRanging;
class GeofenceNotices;
class GeofenceRegions;
class MainScreenAds;
class MainScreenPush;
class PDF;
class RotationLayout;
class WebsiteLogin;
class WebsiteViews;
class Websites;
class currentLocationViewController;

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

    // ---- PayU checkout (MainViewControllerPayments.cpp) ----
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

    // The number of fences every fence list has an entry for: fences past it are
    // incomplete and are not made into regions.
    std::size_t completeFenceCount() const;
    // Every fence list by name, for the code that reads them and for tests.
    std::map<std::string, const std::vector<std::string>*> fenceLists() const;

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
    // Beacon mode's fresh location manager (`beaconcheck`).
    void startBeaconManager();
    // The watched beacon region, and the busy flag of once-per-stay notices.
    std::optional<platform::BeaconRegion> beaconRegion;
    int deviceservice2 = 0;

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
    int fixupAdViewCount() const { return fixupAdViewCount_; }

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
    // The navigation decision: the router (src/router/Router.cpp). A "newtab:"
    // link goes to the system browser and is allowed; a command URL runs its
    // command and is refused; any other URL takes the default path.
    bool shouldStartLoadWithRequest(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                                    platform::ui::NavigationType type) override;
    // Whether the page web view's page may call plugins: the router's sender
    // rule, the same trust test as for commands (src/router/Router.cpp).
    bool pageMayCallPlugins(const platform::ui::WebView& page) const override;
    // The default path of a navigation that names no command: lays an open
    // website out again, dismisses the login alert on a link click, starts the
    // HTTP-login probe while a protected site is open, notes the calendar
    // sign-in page, and returns the web container's own decision.
    bool defaultNavigationPath(platform::ui::WebView& webView, const platform::ui::URLRequest& request,
                               platform::ui::NavigationType type);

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

    // ---- the router's operations (src/router) ----
    // Full percent decoding as UTF-8; no value when the escapes are not valid UTF-8.
    std::optional<std::string> decodeFromPercentEscapeString(const std::string& text) const;
    // A new contact: asks the address book for permission as needed, then adds it.
    void petTapped(const std::string& name, const std::string& phno, const std::string& email, const std::string& url);
    // Builds, checks and saves the contact, and shows the outcome.
    void addPetToContacts(const std::string& name, const std::string& phno, const std::string& email,
                          const std::string& url);
    // The choice in the phone-number sheet: a number is dialled as the page gave
    // it (forwards to `phoneSheetDelegate`).
    void actionSheetClickedButtonAtIndex(platform::ui::ActionSheet& sheet, int index);
    // The end of a mail composer this screen presented: a short notice of the
    // result, and the composer goes (forwards to `mailResultDelegate`).
    void mailComposeControllerDidFinishWithResult(platform::ui::MailComposer& controller,
                                                  platform::ui::MailComposeResult result,
                                                  const std::optional<platform::ui::Error>& error);
    // A title-only notice that closes itself after 1 second (`mailResultDelegate`).
    void displayText(const std::string& text);
    // The barcode reader's result: one page call per symbol read, then the
    // reader goes (forwards to `scannerDelegate`).
    void barcodeReaderDidFinish(platform::ui::BarcodeReaderController& reader,
                                const std::vector<platform::ui::BarcodeSymbol>& symbols);
    // Opens the address of a "newtab:" link in the system browser.
    void openNewTabLink(const std::string& absolute);

    // ---- sharing and the social-network account (src/router) ----
    // Look up the signed-in user and answer the page with "loadFBUser" (the
    // first) or "loadFBUser_social" (the second); nothing without an access token.
    void fetchUserInfo();
    void fetchUserInfo1();
    // The share sheet for one picture and one text, and its three branches
    // (forward to `shareSheet`).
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

    // ---- declared properties ----
    std::string appName;
    std::string refresh_appUpdate, refresh_autoUpdate, refresh_appUpdateAvailable, refresh_updateButton,
        refresh_rateAndShare, refresh_appUpdateAvailableDesc, refresh_enableShare, refresh_rateAndShareDesc,
        refresh_rateNow, refresh_shareNow, refresh_date, refresh_applicationUpdated, refresh_lastNotification,
        refresh_noUpdateAbailable;
    std::string currentStringValue;
    std::shared_ptr<platform::AudioPlayer> avplayer;
    std::string checkvalue;
    std::int64_t TrackCount_avplayer = 0;
    bool checkFristTimeClick = false;
    std::string beaconUUID;
    // The ad banner: nothing here creates one, so it stays empty.
    std::shared_ptr<platform::ui::View> _adBannerView;
    // The size class the banner was last told to take ("portrait" or "landscape").
    std::string adBannerContentSize;
    bool adBannerViewIsVisible = false;
    std::shared_ptr<platform::ui::Button> button11;
    // The in-house banner (none before it is made and after it is closed), its
    // close button, the plan flag and the last orientation of the autorotation check.
    std::shared_ptr<BrezmontBannerView> bannerView1;
    std::shared_ptr<platform::ui::Button> btnClose;
    bool flagtovimarads = false;
    platform::Orientation orientation = platform::Orientation::Unknown;
    bool adBannerViewCreated = false;
    // The mobile-ads banner and the current interstitial.
    std::shared_ptr<platform::MobileAdsBannerView> admobBanner;
    std::shared_ptr<platform::MobileAdsInterstitial> interstitial;

    // ---- views of the screen ----
    std::shared_ptr<platform::ui::ImageView> splash;
    // The splash animation (from the screen's layout; not on screen by itself).
    std::shared_ptr<platform::ui::ImageView> animatedImageView;
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_pSpinner;
    std::shared_ptr<platform::ui::ImageView> addBrandingImage, addsecondBrandingImage;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> m_pGoBackButton, m_pGoReloadButton, m_pGoForwardButton;
    std::shared_ptr<platform::ui::WebView> aWebView;
    std::shared_ptr<platform::ui::WebView> websiteMapView;
    std::shared_ptr<platform::ui::View> mapHeaderView, mapFooterView;
    std::shared_ptr<platform::ui::Label> mapAddressLabel, mapCurAddressLabel;
    std::shared_ptr<platform::ui::Button> mapButton;
    // The HTTP-login alert on screen, if any.
    std::shared_ptr<platform::ui::AlertView> filenameDialog;

    // ---- screen state shared with other code ----
    bool isNavigationNeeded = true;
    bool websitePageClicked = false;
    bool isWebsitePageClicked = false;
    bool changeOrientation = false;
    bool m_bCodePageEnable = false;
    int authVisitWebsite = 1;
    // The flag "websites open with the title bar"; the base class already has a
    // `title` (the screen's title text), hence the suffix.
    bool titleFlag = true;
    bool bottomhide = false;
    std::int32_t bottomSize = 0;
    bool flagcalenderloginpage = false;
    bool brezmontflag = false;
    bool brezmontflagparsecheck = false;
    std::string resellerInitial;
    std::vector<std::string> beaconarray;
    std::string layout;
    std::string hasNavigationSupport;
    std::string trakingid;
    std::string m_pAppName;
    bool geofenceFlag = false;
    bool copyCutAndPasteEnabled = false;

    // ---- website state ----
    int visitWebsite = 0;
    bool m_bIswebsiteOpen = false;
    int pmodifiedSize = 0;
    bool isCalender = false;
    bool m_bIsAuthWebsiteOpen = false;
    bool authflag2times = false;
    std::optional<platform::AuthChallenge> challengeAuth;
    std::string outhUserName, outhPassword;
    std::string AuthenticateUrl;
    // The last request that reached the navigation decision.
    platform::ui::URLRequest hostRequest;

    // ---- router state ----
    // The numbers of the last phone-number sheet, as the page gave them.
    std::vector<std::string> DirCallarray;
    // The delegates of the phone-number sheet, the mail composers and the
    // barcode reader (src/router), each made on first use.
    std::shared_ptr<router::PhoneSheetDelegate> phoneSheetDelegate;
    std::shared_ptr<router::MailResultDelegate> mailResultDelegate;
    std::shared_ptr<router::ScannerDelegate> scannerDelegate;
    // The last camera screen the `camera` command opened (nothing else reads it).
    std::shared_ptr<Camera> cam;
    // The last second given out as a PayU transaction id (-1: none yet).
    double lastTransactionSecond = -1;
    // The share sheet and its branches (src/router), made on first use.
    std::shared_ptr<router::ShareSheet> shareSheet;
    // Set while a share sheet of a directory entry has not yet led to a mail:
    // the next mail of the share sheet gets the directory subject.
    bool sharedirectory = false;
    // "true" / "false" once the page has said whether a login is available.
    std::optional<std::string> m_pLoginAvailable;
    // Which commands the page web view and the website view may send; made with the router.
    std::shared_ptr<router::WebsiteSenderRule> websiteSenderRule;
    // The last simple PDF screen the `pdf` command opened (its presentation owns it).
    std::weak_ptr<PDF> pdf;
    // Start and destination of the last direction or web-map command, as the page gave them.
    std::string sourceLat, sourceLong, destLat, destLong;
    // The last in-app web page screen `zopim` opened (its presentation owns it).
    std::shared_ptr<Websites> ws;
    // The website commands' delayed steps: the calendar pause before a website
    // opens (a newer website command replaces it) and `removewebsite`'s second
    // reset. Cancelled when the screen goes.
    platform::ScopedTimer websiteCalendarPause;
    platform::TimerGroup websiteCommandTimers;
    // The one places map screen, made by the first map command and shown again by each later one.
    std::shared_ptr<currentLocationViewController> cLocationController;

    // ---- fence lists (entry i of every list belongs to fence i) ----
    std::vector<std::string> lat0, long0, distType, radius0, fenceMessage;
    std::vector<std::string> pushScheduleDate, pushScheduleDateEnd;
    std::vector<std::string> pushScheduleMon, pushScheduleTue, pushScheduleWed, pushScheduleThur, pushScheduleFri,
        pushScheduleSat, pushScheduleSun;
    std::vector<std::string> internalUrl, webLinkurl, image, sound;

    // The geofence location manager (made by the geofence switch).
    const std::shared_ptr<platform::LocationManager>& locationManager() const { return _locationManager; }

    // This screen as the delegate of the objects it answers (expires with it).
    template <class Delegate>
    std::weak_ptr<Delegate> selfAs() {
        return std::shared_ptr<Delegate>(shared_from_this(), static_cast<Delegate*>(this));
    }

private:
    // The sender rule of a new screen; defined with the router.
    static std::shared_ptr<router::WebsiteSenderRule> makeWebsiteSenderRule();

    // ---- build steps of the view load, in order ----
    void resetFlagsBeforeLoad();
    void buildAdCloseButton();
    void registerUserNotificationTypes();
    void resetSharedState();
    void buildLayoutViews();
    void buildBranding();
    void buildSplashSpinner();
    void showSplash();
    void captureUserAgent();

    void clearFenceLists();
    // The geofence switch, region step and location-manager delegate, made on first use.
    GeofenceRegions& geofenceRegions();

    std::shared_ptr<platform::LocationManager> _locationManager;
    std::shared_ptr<GeofenceRegions> geofenceRegions_;
    // The geofence notices and beacon roles, made on first use.
    GeofenceNotices& geofenceNotices();
    BeaconRanging& beaconRanging();
    std::shared_ptr<GeofenceNotices> geofenceNotices_;
    std::shared_ptr<BeaconRanging> beaconRanging_;
    int fixupAdViewCount_ = 0;

    // The roles of this screen.
    std::unique_ptr<WebsiteLogin> login_;
    std::unique_ptr<WebsiteViews> website_;
    std::unique_ptr<RotationLayout> rotation_;
    std::unique_ptr<MainScreenPush> push_;
    // The ads, made on first use (also by the autorotation question, which is const).
    MainScreenAds& ads() const;
    mutable std::shared_ptr<MainScreenAds> ads_;
    // Delayed calls of this screen; cancelled when it goes.
    platform::TimerGroup timers_;
};

}  // namespace tovimar
