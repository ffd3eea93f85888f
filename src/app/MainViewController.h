#pragma once
// The main web screen: the web container that shows the app's pages, and the
// object through which other screens reach the page and the shared screen
// state. It parses the Documents copy of the configuration file whenever asked
// (theme keys, update-screen labels, ads, geofences), sets up the geofence
// regions at the end of that parse, hands the cross-app device identifier to
// the page and runs the deferred analytics step after each appearance.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/Location.h"
#include "platform/RunLoop.h"
#include "platform/XmlParser.h"
#include "platform/ui/WebContainer.h"

namespace tovimar {

class MainViewController : public platform::ui::WebContainerViewController,
                           public platform::XmlParserDelegate,
                           public platform::LocationManagerDelegate {
public:
    // The plain initialiser; sets the shared audio session to playback.
    MainViewController();
    ~MainViewController() override;
    std::string className() const override { return "MainViewController"; }

    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;

    // Evaluates a page call in the page web view (nothing when there is none).
    void evaluatePageCall(const std::string& script);

    // Sends the cross-app device identifier to the page ("uniqueToken").
    void getToken();
    // The deferred analytics step: a fresh screen parse, then the analytics set-up.
    void PerformGoogleAnalytics();
    void performAnalyticsWithTrackingId();
    // Runs the page's torch function.
    void torchtest();
    // The device identifier kept in the keychain (the same as the delegate's).
    std::string getUniqueDeviceIdentifierAsString();

    // ---- push token and badge (MainViewControllerPush.cpp) ----
    // Hands the page the token kept under `savedDeviceTokenID` ("setDeviceToken").
    void getSavedDeviceToken();
    // Sets the icon badge to 0, hides the page's badge element and tells the
    // builder's server (when a token is stored).
    void setnotificationbadgemain();

    // ---- the screen parse (MainViewControllerConfig.cpp) ----
    void loadDataFromXML();
    void didStartElement(platform::XmlParser& parser, const std::string& elementName, const std::string& namespaceUri,
                         const std::string& qualifiedName,
                         const std::map<std::string, std::string>& attributes) override;
    void foundCharacters(platform::XmlParser& parser, std::string_view text) override;
    void didEndElement(platform::XmlParser& parser, const std::string& elementName, const std::string& namespaceUri,
                       const std::string& qualifiedName) override;
    void parseErrorOccurred(platform::XmlParser& parser, const platform::XmlError& error) override {}
    // The geofence region step.
    void parserDidEndDocument(platform::XmlParser& parser) override;

    // The number of fences every fence list has an entry for: fences past it are
    // incomplete and are not made into regions.
    std::size_t completeFenceCount() const;
    // Every fence list by name, for the code that reads them and for tests.
    std::map<std::string, const std::vector<std::string>*> fenceLists() const;

    // A circular region from its description: the texts "identifier", "latitude",
    // "longitude" and "radius" (metres).
    platform::CircularRegion dictToRegion(const std::map<std::string, std::string>& dictionary);
    // In geofence mode watches the region (unless it is watched already).
    void didStartMonitoringForRegion(platform::LocationManager& manager, const platform::CircularRegion& region) override;

    // ---- ads, laid out by the ads code; here they only record that they were asked for ----
    void createBannerView();
    void createAdmobBanner();
    void createAndLoadInterstitial();

    // ---- declared properties ----
    std::string appName;
    std::string refresh_appUpdate, refresh_autoUpdate, refresh_appUpdateAvailable, refresh_updateButton,
        refresh_rateAndShare, refresh_appUpdateAvailableDesc, refresh_enableShare, refresh_rateAndShareDesc,
        refresh_rateNow, refresh_shareNow, refresh_date, refresh_applicationUpdated, refresh_lastNotification,
        refresh_noUpdateAbailable;
    std::string currentStringValue;
    std::string checkvalue;
    std::int64_t TrackCount_avplayer = 0;
    bool checkFristTimeClick = false;
    std::string beaconUUID;
    bool adBannerViewIsVisible = false;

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

    // ---- fence lists (entry i of every list belongs to fence i) ----
    std::vector<std::string> lat0, long0, distType, radius0, fenceMessage;
    std::vector<std::string> pushScheduleDate, pushScheduleDateEnd;
    std::vector<std::string> pushScheduleMon, pushScheduleTue, pushScheduleWed, pushScheduleThur, pushScheduleFri,
        pushScheduleSat, pushScheduleSun;
    std::vector<std::string> internalUrl, webLinkurl, image, sound;

    // The geofence location manager (made by the geofence switch).
    const std::shared_ptr<platform::LocationManager>& locationManager() const { return _locationManager; }

private:
    void clearFenceLists();
    void applyGeofenceSwitch();
    void applyTitleBarImage(const std::string& element, const std::string& value);
    void runRegionStep();

    std::shared_ptr<platform::LocationManager> _locationManager;
    // Delayed calls of this screen; cancelled when it goes.
    platform::TimerGroup timers_;
};

}  // namespace tovimar
