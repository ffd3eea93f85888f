/*
 * Applies the elements of a parsed configuration document to the main screen. Each element name is
 * looked up in a table built once. The matching row writes the value to a user-defaults key, to a
 * string property of the screen's configuration, or to the fence lists kept here, or it runs a
 * step of this class. The title-bar step picks a defaults key by device, orientation and screen
 * side. When the document ends, the collected fence lists go to the geofence regions and their
 * region step runs.
 */
#include "app/ScreenParse.h"

#include "ads/MainScreenAds.h"
#include "app/GeofenceRegions.h"
#include "app/MainViewController.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace {

using C = MainViewController::Configuration;
using Step = void (ScreenParse::*)(std::string_view element, const std::string& value);

// An ad unit the builder leaves unset.
bool isRejectedAdUnit(const std::string& v) { return v == "NULL" || v == " " || v.empty() || v == "Null"; }

// The four user-defaults keys that title-bar images are stored under, one per device kind and
// orientation.
constexpr const char* kPadLandscape = "ipadcustomlandscapeheaderimage";
constexpr const char* kPadPortrait = "ipadcustomportraitheaderimage";
constexpr const char* kPhoneLandscape = "iphonecustomlandscapeheaderimage";
constexpr const char* kPhonePortrait = "iphonecustomportraitheaderimage";

// The title-bar image an element gives, by device, by the status-bar
// orientation and by the screen's side at the moment of the parse: the width in
// landscape, the height in portrait, compared exactly (0: any side).
struct TitleBarCell {
    bool tablet;
    bool landscape;
    // Every tablet cell has 0 here, so a tablet matches at any size. A phone whose side is none of
    // the four listed matches no cell.
    double side;
    std::string_view element;
    const char* key;
};

// Searched in order, and the first match wins. Example: a phone in portrait with 375 x 667 bounds
// has side 667, so "header_750_88" is stored under the phone-portrait key. "header_320_44" serves
// both 480 and 568.
constexpr TitleBarCell kTitleBarCells[] = {
    {true, true, 0, "header_2048_88", kPadLandscape},
    {true, true, 0, "nav_header_ipad_image_name", kPadLandscape},
    {true, false, 0, "header_1536_88", kPadPortrait},
    {true, false, 0, "nav_header_ipad_image_name", kPadPortrait},
    {false, true, 480, "header_480_44", kPhoneLandscape},
    {false, true, 568, "header_1136_88", kPhoneLandscape},
    {false, true, 667, "header_1334_88", kPhoneLandscape},
    {false, true, 736, "header_2208_132", kPhoneLandscape},
    {false, false, 480, "header_320_44", kPhonePortrait},
    {false, false, 568, "header_320_44", kPhonePortrait},
    {false, false, 667, "header_750_88", kPhonePortrait},
    {false, false, 736, "header_1242_132", kPhonePortrait},
    {false, true, 480, "nav_header_image_name", kPhoneLandscape},
    {false, true, 568, "nav_header_image_name", kPhoneLandscape},
    {false, true, 667, "nav_header_image_name", kPhoneLandscape},
    {false, true, 736, "nav_header_image_name", kPhoneLandscape},
    {false, false, 480, "nav_header_image_name", kPhonePortrait},
    {false, false, 568, "nav_header_image_name", kPhonePortrait},
    {false, false, 667, "nav_header_image_name", kPhonePortrait},
    {false, false, 736, "nav_header_image_name", kPhonePortrait},
};

}  // namespace

// One element's effect: a user-defaults key, a property or a fence list takes
// the value, or a named step runs.
struct ScreenParse::Row {
    // Each set field acts on its own in apply. The helper lambdas in table() set exactly one field
    // per row.
    std::string_view element;
    const char* defaultsKey = nullptr;
    std::string C::*property = nullptr;
    bool fence = false;  // the element appends to its fence list
    Step step = nullptr;
};

// Built on the first call into a function-local static, so every parser shares one table and it is
// initialised only once.
const ElementTable<ScreenParse::Row>& ScreenParse::table() {
    static const ElementTable<Row> table = [] {
        auto key = [](std::string_view element, const char* k) { return Row{element, k}; };
        auto property = [](std::string_view element, std::string C::*p) { return Row{element, nullptr, p}; };
        auto step = [](std::string_view element, Step s) { return Row{element, nullptr, nullptr, false, s}; };
        std::vector<Row> rows = {
            step("plan", &ScreenParse::plan),
            key("reseller", "reseller"),
            key("servernamekulo", "servernamekulo"),
            step("appName", &ScreenParse::appName),
            step("layout", &ScreenParse::layout),
            property("uaId", &C::trakingid),
            property("inAppNavigation", &C::hasNavigationSupport),
            property("appUpdate", &C::refresh_appUpdate),
            property("autoUpdatePage", &C::refresh_autoUpdate),
            property("appUpdateAvailable", &C::refresh_appUpdateAvailable),
            property("updateButton", &C::refresh_updateButton),
            property("rateAndShare", &C::refresh_rateAndShare),
            property("appUpdateAvailableDesc", &C::refresh_appUpdateAvailableDesc),
            property("enableShare", &C::refresh_enableShare),
            step("rateAndShareDesc", &ScreenParse::rateAndShareDesc),
            property("rateNow", &C::refresh_rateNow),
            property("shareNow", &C::refresh_shareNow),
            property("date", &C::refresh_date),
            property("applicationUpdated", &C::refresh_applicationUpdated),
            property("lastNotification", &C::refresh_lastNotification),
            property("noUpdateAbailable", &C::refresh_noUpdateAbailable),
            step("fence", &ScreenParse::fence),
            step("scheduleType", &ScreenParse::scheduleType),
            key("appBackground", "Bgimage"),
            key("pageTextColor", "textcolor"),
            key("appTheme", "themecolor"),
            key("headerBarFont", "headerBarFont"),
            key("headerBarBackgroundColor", "barBackgroundColor"),
            key("headerBarTextColor", "barTextColor"),
            key("secondaryButtonBgColor", "secondaryButtonBgColor"),
            key("primaryButtonBgColor", "primaryButtonBgColor"),
            key("buttonTextColor", "buttonTextColor"),
            key("navigationBarType", "barType"),
            step("appMobIdBannerIphone", &ScreenParse::bannerUnit),
            step("appMobIdInterstitialIphone", &ScreenParse::interstitialUnit),
            step("brezmontiPhone", &ScreenParse::inHouseBanner),
        };
        // Each fence column element gets a row that only appends its value under its element name.
        for (std::string_view element : FenceColumns::elements()) rows.push_back(Row{element, nullptr, nullptr, true});
        // All title-bar elements share one step, which picks the defaults key from kTitleBarCells.
        for (std::string_view element : {"header_2048_88", "header_1536_88", "nav_header_ipad_image_name",
                                         "header_480_44", "header_1136_88", "header_1334_88", "header_2208_132",
                                         "header_320_44", "header_750_88", "header_1242_132", "nav_header_image_name"})
            rows.push_back(step(element, &ScreenParse::titleBarImage));
        return ElementTable<Row>(std::move(rows));
    }();
    return table;
}

// config_ refers to the screen's own configuration, so the parse writes straight into the screen.
// The screen must therefore outlive this parser.
ScreenParse::ScreenParse(MainViewController& screen, GeofenceRegions& regions)
    : ConfigurationReader(screen.currentStringValue_),
      screen_(screen),
      config_(screen.configuration_),
      regions_(regions) {}

// An element with no row is ignored. Otherwise the row's actions run in this order: stored
// default, configuration property, fence append, step.
void ScreenParse::apply(std::string_view element, const std::string& value) {
    const Row* row = table().find(element);
    if (!row) return;
    if (row->defaultsKey) storeDefault(row->defaultsKey, value);
    if (row->property) config_.*(row->property) = value;
    if (row->fence) fences_.append(element, value);
    if (row->step) (this->*(row->step))(element, value);
}

// Only fence rows add a placeholder; any other over-long element is dropped.
void ScreenParse::skipOverlong(std::string_view element) {
    const Row* row = table().find(element);
    if (row && row->fence) fences_.append(element, "");
}

// fences_ is not cleared, so fences() still returns the lists after the document ends.
void ScreenParse::parserDidEndDocument(platform::XmlParser&) {
    regions_.setFences(fences_);
    regions_.regionStep();
}

// The plan is stored as given, and only the exact value "Free" tells the ads role. Separately,
// when the "codepage" default holds "codepage", the now-playing title becomes one space; a missing
// key reads as "" and changes nothing.
void ScreenParse::plan(std::string_view, const std::string& value) {
    storeDefault("planType", value);
    if (value == "Free") {
        screen_.ads().planIsFree();
    }
    if (platform::UserDefaults::standard().stringForKey("codepage").value_or("") == "codepage")
        platform::ui::Application::shared().nowPlayingInfo = nlohmann::json{{"title", " "}};
}

void ScreenParse::appName(std::string_view, const std::string& value) {
    config_.appName = value;
    storeDefault("appName", value);
    config_.m_pAppName = std::string(value);
}

void ScreenParse::layout(std::string_view, const std::string& value) {
    config_.layout = value;
    storeDefault("layout", value);
    // Only "bottom" gives the ads a bottom size of 70; any other layout value is only stored.
    if (value == "bottom") screen_.ads().setBottomSize(70);
}

void ScreenParse::rateAndShareDesc(std::string_view, const std::string& value) {
    // The builder writes this placeholder when the owner left the text empty.
    if (value != "Rate & Share Description") config_.refresh_rateAndShareDesc = value;
}

void ScreenParse::fence(std::string_view, const std::string& value) {
    // Only "true" turns geofencing on; any other value leaves it unchanged.
    if (value == "true") regions_.geofenceSwitch();
}

void ScreenParse::scheduleType(std::string_view, const std::string& value) {
    // Only "anyTime" adds a schedule entry to the fence lists.
    if (value == "anyTime") fences_.appendAnyTimeSchedule();
}

// The side compared is the bounds width in landscape and the height in portrait, with landscape
// read from the status bar. Without a matching cell the value is stored nowhere.
void ScreenParse::titleBarImage(std::string_view element, const std::string& value) {
    bool tablet = platform::Device::current().isPad();
    bool landscape = platform::isLandscape(platform::ui::Application::shared().statusBarOrientation());
    auto bounds = platform::ui::Screen::mainBounds();
    double side = landscape ? bounds.width() : bounds.height();
    for (const auto& cell : kTitleBarCells) {
        if (cell.element != element || cell.tablet != tablet || cell.landscape != landscape) continue;
        if (cell.side != 0 && cell.side != side) continue;
        storeDefault(cell.key, value);
        return;
    }
}

void ScreenParse::bannerUnit(std::string_view, const std::string& value) {
    adUnit("appMobIdBannerIphone", value, &MainViewController::createAdmobBanner);
}

void ScreenParse::interstitialUnit(std::string_view, const std::string& value) {
    adUnit("appMobIdInterstitialIphone", value, &MainViewController::createAndLoadInterstitial);
}

// A rejected value ("NULL", "Null", " " or empty) only logs. Otherwise the unit is stored in the
// defaults before the ad is created through the given member of the screen.
void ScreenParse::adUnit(const char* key, const std::string& value, void (MainViewController::*create)()) {
    if (isRejectedAdUnit(value)) {
        platform::debugLog("%s is not set", key);
        return;
    }
    storeDefault(key, value);
    (screen_.*create)();
}

void ScreenParse::inHouseBanner(std::string_view, const std::string& value) {
    // The match is case-sensitive: only "True" requests the in-house banner.
    if (value == "True") screen_.ads().requestInHouseBanner();
}

}  // namespace tovimar
