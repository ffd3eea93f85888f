// The main screen's parse of the configuration file: theme keys, update-screen
// labels, ads, the fence lists, the geofence switch, and the geofence region
// step at the end of the document.

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "app/MainViewController.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

void storeDefault(const std::string& key, const std::string& value) {
    defaults().setString(value, key);
    defaults().synchronize();
}

// A number read from the start of a text as the platform's text-to-number
// conversion reads it: leading blanks skipped, then as much of a decimal number
// as there is; 0 when there is none.
double numberValue(const std::string& text) {
    const char* s = text.c_str();
    while (*s == ' ' || *s == '\t' || *s == '\n' || *s == '\r') ++s;
    char* end = nullptr;
    double d = std::strtod(s, &end);
    if (end == s) return 0;
    return d;
}

std::string formatF(double d) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", d);
    return buf;
}

bool isRejectedAdUnit(const std::string& v) { return v == "NULL" || v == " " || v.empty() || v == "Null"; }

}  // namespace

void MainViewController::clearFenceLists() {
    for (auto* list : {&lat0, &long0, &distType, &radius0, &fenceMessage, &pushScheduleDate, &pushScheduleDateEnd,
                       &pushScheduleMon, &pushScheduleTue, &pushScheduleWed, &pushScheduleThur, &pushScheduleFri,
                       &pushScheduleSat, &pushScheduleSun, &internalUrl, &webLinkurl, &image, &sound})
        list->clear();
}

std::map<std::string, const std::vector<std::string>*> MainViewController::fenceLists() const {
    return {{"lat0", &lat0},
            {"long0", &long0},
            {"distType", &distType},
            {"radius0", &radius0},
            {"fenceMessage", &fenceMessage},
            {"pushScheduleDate", &pushScheduleDate},
            {"pushScheduleDateEnd", &pushScheduleDateEnd},
            {"pushScheduleMon", &pushScheduleMon},
            {"pushScheduleTue", &pushScheduleTue},
            {"pushScheduleWed", &pushScheduleWed},
            {"pushScheduleThur", &pushScheduleThur},
            {"pushScheduleFri", &pushScheduleFri},
            {"pushScheduleSat", &pushScheduleSat},
            {"pushScheduleSun", &pushScheduleSun},
            {"internalUrl", &internalUrl},
            {"webLinkurl", &webLinkurl},
            {"image", &image},
            {"sound", &sound}};
}

std::size_t MainViewController::completeFenceCount() const {
    std::size_t n = long0.size();
    for (const auto& [name, list] : fenceLists()) n = std::min(n, list->size());
    return n;
}

void MainViewController::loadDataFromXML() {
    clearFenceLists();
    auto file = platform::Sandbox::current().documents() / "Tovimar.xml";
    auto bytes = platform::readFile(file);
    // A missing copy gives no elements: nothing is written and no regions are made.
    if (!bytes) return;
    platform::XmlParser parser(std::move(*bytes));
    parser.setDelegate(this);
    parser.parse();
}

void MainViewController::didStartElement(platform::XmlParser&, const std::string&, const std::string&,
                                         const std::string&, const std::map<std::string, std::string>&) {
    currentStringValue.clear();
}

void MainViewController::foundCharacters(platform::XmlParser&, std::string_view text) {
    currentStringValue.append(text);
}

void MainViewController::applyTitleBarImage(const std::string& element, const std::string& value) {
    auto& app = platform::ui::Application::shared();
    bool landscape = platform::isLandscape(app.statusBarOrientation());
    auto bounds = platform::ui::Screen::mainBounds();
    std::string key;
    if (platform::Device::current().isPad()) {
        if (element == "header_2048_88" || element == "header_1536_88" || element == "nav_header_ipad_image_name") {
            if (landscape && element != "header_1536_88") key = "ipadcustomlandscapeheaderimage";
            if (!landscape && element != "header_2048_88") key = "ipadcustomportraitheaderimage";
        }
    } else if (landscape) {
        double w = bounds.width();
        bool nav = element == "nav_header_image_name";
        if ((w == 480 && (nav || element == "header_480_44")) || (w == 568 && (nav || element == "header_1136_88")) ||
            (w == 667 && (nav || element == "header_1334_88")) || (w == 736 && (nav || element == "header_2208_132")))
            key = "iphonecustomlandscapeheaderimage";
    } else {
        double h = bounds.height();
        bool nav = element == "nav_header_image_name";
        if (((h == 480 || h == 568) && (nav || element == "header_320_44")) ||
            (h == 667 && (nav || element == "header_750_88")) || (h == 736 && (nav || element == "header_1242_132")))
            key = "iphonecustomportraitheaderimage";
    }
    if (!key.empty()) storeDefault(key, value);
}

void MainViewController::didEndElement(platform::XmlParser&, const std::string& element, const std::string&,
                                       const std::string&) {
    const std::string& v = currentStringValue;
    if (element == "plan") {
        storeDefault("planType", v);
        if (v == "Free") {
            brezmontflagparsecheck = true;
            if (!brezmontflag) createBannerView();
        }
        if (defaults().stringForKey("codepage").value_or("") == "codepage")
            platform::ui::Application::shared().nowPlayingInfo = nlohmann::json{{"title", " "}};
    } else if (element == "reseller") {
        storeDefault("reseller", v);
    } else if (element == "servernamekulo") {
        storeDefault("servernamekulo", v);
    } else if (element == "appName") {
        appName = v;
        storeDefault("appName", v);
        m_pAppName = std::string(v);
    } else if (element == "layout") {
        layout = v;
        storeDefault("layout", v);
        if (v == "bottom") bottomSize = 70;
    } else if (element == "uaId") {
        trakingid = v;
    } else if (element == "inAppNavigation") {
        hasNavigationSupport = v;
    } else if (element == "appUpdate") {
        refresh_appUpdate = v;
    } else if (element == "autoUpdatePage") {
        refresh_autoUpdate = v;
    } else if (element == "appUpdateAvailable") {
        refresh_appUpdateAvailable = v;
    } else if (element == "updateButton") {
        refresh_updateButton = v;
    } else if (element == "rateAndShare") {
        refresh_rateAndShare = v;
    } else if (element == "appUpdateAvailableDesc") {
        refresh_appUpdateAvailableDesc = v;
    } else if (element == "enableShare") {
        refresh_enableShare = v;
    } else if (element == "rateAndShareDesc") {
        // The builder writes this placeholder when the owner left the text empty.
        if (v != "Rate & Share Description") refresh_rateAndShareDesc = v;
    } else if (element == "rateNow") {
        refresh_rateNow = v;
    } else if (element == "shareNow") {
        refresh_shareNow = v;
    } else if (element == "date") {
        refresh_date = v;
    } else if (element == "applicationUpdated") {
        refresh_applicationUpdated = v;
    } else if (element == "lastNotification") {
        refresh_lastNotification = v;
    } else if (element == "noUpdateAbailable") {
        refresh_noUpdateAbailable = v;
    } else if (element == "latitudeFence") {
        lat0.push_back(v);
    } else if (element == "longitudeFence") {
        long0.push_back(v);
    } else if (element == "distanceType") {
        distType.push_back(v);
    } else if (element == "fenceRadius") {
        radius0.push_back(v);
    } else if (element == "fence") {
        if (v == "true") applyGeofenceSwitch();
    } else if (element == "fenceMessage") {
        fenceMessage.push_back(v);
    } else if (element == "scheduleType") {
        if (v == "anyTime")
            for (auto* list : {&pushScheduleDateEnd, &pushScheduleDate, &pushScheduleMon, &pushScheduleTue,
                               &pushScheduleWed, &pushScheduleThur, &pushScheduleFri, &pushScheduleSat,
                               &pushScheduleSun})
                list->emplace_back();
    } else if (element == "pushScheduleDateEnd") {
        pushScheduleDateEnd.push_back(v);
    } else if (element == "pushScheduleDate") {
        pushScheduleDate.push_back(v);
    } else if (element == "pushScheduleMon") {
        pushScheduleMon.push_back(v);
    } else if (element == "pushScheduleTue") {
        pushScheduleTue.push_back(v);
    } else if (element == "pushScheduleWed") {
        pushScheduleWed.push_back(v);
    } else if (element == "pushScheduleThur") {
        pushScheduleThur.push_back(v);
    } else if (element == "pushScheduleFri") {
        pushScheduleFri.push_back(v);
    } else if (element == "pushScheduleSat") {
        pushScheduleSat.push_back(v);
    } else if (element == "pushScheduleSun") {
        pushScheduleSun.push_back(v);
    } else if (element == "fenceMsgInternalUrl") {
        internalUrl.push_back(v);
    } else if (element == "fenceMsgUrl") {
        webLinkurl.push_back(v);
    } else if (element == "fenceMsgImage") {
        image.push_back(v);
    } else if (element == "fenceMsgSound") {
        sound.push_back(v);
    } else if (element == "appBackground") {
        storeDefault("Bgimage", v);
    } else if (element == "pageTextColor") {
        storeDefault("textcolor", v);
    } else if (element == "appTheme") {
        storeDefault("themecolor", v);
    } else if (element == "headerBarFont") {
        storeDefault("headerBarFont", v);
    } else if (element == "headerBarBackgroundColor") {
        storeDefault("barBackgroundColor", v);
    } else if (element == "headerBarTextColor") {
        storeDefault("barTextColor", v);
    } else if (element == "header_2048_88" || element == "header_1536_88" || element == "nav_header_ipad_image_name" ||
               element == "header_480_44" || element == "header_1136_88" || element == "header_1334_88" ||
               element == "header_2208_132" || element == "header_320_44" || element == "header_750_88" ||
               element == "header_1242_132" || element == "nav_header_image_name") {
        applyTitleBarImage(element, v);
    } else if (element == "secondaryButtonBgColor") {
        storeDefault("secondaryButtonBgColor", v);
    } else if (element == "primaryButtonBgColor") {
        storeDefault("primaryButtonBgColor", v);
    } else if (element == "buttonTextColor") {
        storeDefault("buttonTextColor", v);
    } else if (element == "navigationBarType") {
        storeDefault("barType", v);
    } else if (element == "appMobIdBannerIphone") {
        if (!isRejectedAdUnit(v)) {
            storeDefault("appMobIdBannerIphone", v);
            createAdmobBanner();
        } else {
            platform::debugLog("appMobIdBannerIphone is not set");
        }
    } else if (element == "appMobIdInterstitialIphone") {
        if (!isRejectedAdUnit(v)) {
            storeDefault("appMobIdInterstitialIphone", v);
            createAndLoadInterstitial();
        } else {
            platform::debugLog("appMobIdInterstitialIphone is not set");
        }
    } else if (element == "brezmontiPhone") {
        if (v == "True") {
            brezmontflagparsecheck = true;
            if (!brezmontflag) createBannerView();
        }
    }
}

void MainViewController::applyGeofenceSwitch() {
    geofenceFlag = true;
    if (!platform::LocationManager::locationServicesEnabled()) {
        platform::debugLog("You need to enable location services to use this app");
        platform::ui::AlertView::make(platform::localized("Error"), platform::localized("Enable Location Services"), {},
                                      platform::localized("OK"))
            ->show();
    }
    if (!_locationManager) {
        _locationManager = platform::LocationManager::create();
        auto self = std::static_pointer_cast<MainViewController>(shared_from_this());
        _locationManager->setDelegate(std::weak_ptr<platform::LocationManagerDelegate>(
            std::static_pointer_cast<platform::LocationManagerDelegate>(self)));
        _locationManager->pausesLocationUpdatesAutomatically = false;
        if (platform::Device::current().systemVersionNumber() > 7.0 &&
            _locationManager->respondsToAuthorizationRequests())
            _locationManager->requestAlwaysAuthorization();
    }
    _locationManager->desiredAccuracy = platform::kLocationAccuracyBest;
    _locationManager->startUpdatingLocation();
}

void MainViewController::parserDidEndDocument(platform::XmlParser&) { runRegionStep(); }

void MainViewController::runRegionStep() {
    auto stored = defaults().stringForKey("geofencetocreate");
    if (!stored || stored->empty() || *stored == "(null)") storeDefault("geofencetocreate", "True");
    if (defaults().stringForKey("geofencetocreate").value_or("") != "True") return;
    storeDefault("geofencetocreate", "False");
    // Only fences that every list has an entry for: a fence that lacks one of
    // its elements would otherwise be read past the end of a shorter list.
    std::size_t count = completeFenceCount();
    if (count < long0.size())
        platform::debugLog("%zu of %zu fences lack an element and are left out", long0.size() - count, long0.size());
    for (std::size_t i = 0; i < count; ++i) {
        double radius = numberValue(radius0[i]);
        const std::string& unit = distType[i];
        if (unit == "MTR" || unit == "mtr") {
        } else if (unit == "KM" || unit == "km") {
            radius *= 1000;
        } else {
            radius *= 1609.344;  // miles
        }
        std::map<std::string, std::string> description{{"identifier", std::to_string(i)},
                                                       {"latitude", formatF(numberValue(lat0[i]))},
                                                       {"longitude", formatF(numberValue(long0[i]))},
                                                       {"radius", formatF(radius)}};
        auto region = dictToRegion(description);
        // Without the geofence switch there is no location manager, and nothing is watched.
        if (!_locationManager) continue;
        didStartMonitoringForRegion(*_locationManager, region);
        _locationManager->startMonitoringForRegion(region);
        if (platform::Device::current().systemVersionNumber() >= 8.0) _locationManager->requestAlwaysAuthorization();
        _locationManager->startUpdatingLocation();
    }
}

platform::CircularRegion MainViewController::dictToRegion(const std::map<std::string, std::string>& dictionary) {
    auto text = [&](const char* key) {
        auto it = dictionary.find(key);
        return it == dictionary.end() ? std::string() : it->second;
    };
    platform::CircularRegion region;
    region.identifier = text("identifier");
    region.center = {numberValue(text("latitude")), numberValue(text("longitude"))};
    region.radius = numberValue(text("radius"));
    return region;
}

void MainViewController::didStartMonitoringForRegion(platform::LocationManager& manager,
                                                     const platform::CircularRegion& region) {
    if (!geofenceFlag) return;  // beacon mode: the beacon code ranges its own region
    // The platform reports a started region through this same entry; a region
    // watched already is left alone, so the report does not start it again.
    for (const auto& watched : manager.monitoredRegions())
        if (watched == region) return;
    manager.startMonitoringForRegion(region);
}

void MainViewController::createBannerView() {
    brezmontflag = true;
    platform::record("ad", "in-house banner requested");
}

void MainViewController::createAdmobBanner() {
    platform::record("ad", "banner requested for " + defaults().stringForKey("appMobIdBannerIphone").value_or(""));
}

void MainViewController::createAndLoadInterstitial() {
    platform::record("ad", "interstitial requested for " +
                               defaults().stringForKey("appMobIdInterstitialIphone").value_or(""));
}

}  // namespace tovimar
