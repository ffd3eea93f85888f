/*
 * Builds the places map screen, along with the helpers that turn the page's lists into pins. Each
 * appearance rebuilds the screen from the launch values. A count of zero or more shows one pin per
 * pin-list entry, a count of -1 shows the directory pins, and any other count shows one place on
 * the route map view with a share link built for it. The pin modes use a platform map with the
 * controller as its delegate and MyAnnotation pins. Callout taps and detail buttons call back into
 * the page through mainWebView and dismiss the screen. reopen merges new launch values into the
 * old ones before a later build.
 */
#include "maps/MapClasses/currentLocationViewController.h"

#include <algorithm>

#include "common/ArabicFrame.h"
#include "common/MapHosts.h"
#include "common/PageCall.h"
#include "common/SingletonClass.h"
#include "maps/MapScreenParts.h"
#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/services/Device.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;
using maps::leadingNumber;
using platform::replaceAll;

// ---- pins ----

std::shared_ptr<MyAnnotation> MyAnnotation::initWithCoordinate(platform::Coordinate coordinate, std::string title,
                                                               std::int32_t index) {
    // index is the pin's position in the list it was built from.
    auto a = std::make_shared<MyAnnotation>();
    a->coordinate_ = coordinate;
    a->title_ = std::move(title);
    a->index = index;
    return a;
}

std::shared_ptr<MyAnnotation> MyAnnotation::initWithCoordinate(platform::Coordinate coordinate, std::string title,
                                                               std::string subTitle, std::string time) {
    // Pins made with a subtitle and a time always get index 0.
    auto a = initWithCoordinate(coordinate, std::move(title), 0);
    a->subTitle = std::move(subTitle);
    a->time = std::move(time);
    return a;
}

// Decodes the whole title first, an invalid escape giving the empty text. It then turns "%23" into
// "#" and the marker "@@@###" into a comma, so "Caf%C3%A9@@@###Main" gives "Café,Main".
std::string pinListTitle(const std::string& raw) {
    std::string title = platform::percentDecodeUtf8(raw).value_or("");
    return replaceAll(replaceAll(title, "%23", "#"), "@@@###", ",");
}

// Unlike pinListTitle, the replacements come before decoding, and only when the marker is present.
// Without the marker the raw text is decoded, so "A%23B" still gives "A#B".
std::string directoryTitle(const std::string& raw) {
    std::string hashed = replaceAll(raw, "%23", "#");
    if (hashed.find("@@@###") != std::string::npos)
        return platform::percentDecodeUtf8(replaceAll(hashed, "@@@###", ",")).value_or("");
    return platform::percentDecodeUtf8(raw).value_or("");
}

namespace {

// A list that the page sends percent-encoded: decoded, then split at ","; an
// invalid escape gives no entries.
std::vector<std::string> decodedList(const std::string& text) {
    auto decoded = platform::percentDecodeUtf8(text);
    return decoded ? platform::splitFields(*decoded, ",") : std::vector<std::string>{};
}

// The pins of directory mode from the decoded latitude and longitude lists and
// the raw title list.
std::vector<PinEntry> directoryEntries(const std::vector<std::string>& lats, const std::vector<std::string>& longs,
                                       const std::vector<std::string>& titles, bool& complete) {
    // Walks the longitude list. At the first position lacking a latitude or a title, it stops and
    // clears complete, keeping the pins made so far. Three longitudes with two latitudes give two
    // pins and complete false; extra latitudes or titles are ignored.
    std::vector<PinEntry> entries;
    complete = true;
    for (std::size_t i = 0; i < longs.size(); ++i) {
        if (i >= titles.size() || i >= lats.size()) {
            complete = false;
            break;
        }
        entries.push_back({{leadingNumber(lats[i]), leadingNumber(longs[i])}, directoryTitle(titles[i])});
    }
    return entries;
}

}  // namespace

std::vector<PinEntry> pinListEntries(const std::string& dirIndex, const std::string& dirLat, const std::string& dirLong,
                                     const std::string& dirAdd) {
    // The index list only bounds the count: 3 indexes, 3 latitudes, 2 longitudes and 4 titles give
    // 2 pins. Titles are split before decoding, so an encoded comma inside one title does not
    // split it, and pinListTitle decodes each title on its own.
    const auto indexes = decodedList(dirIndex), lats = decodedList(dirLat), longs = decodedList(dirLong);
    const auto titles = platform::splitFields(dirAdd, ",");
    const std::size_t n = std::min({indexes.size(), lats.size(), longs.size(), titles.size()});
    std::vector<PinEntry> entries;
    for (std::size_t i = 0; i < n; ++i)
        entries.push_back({{leadingNumber(lats[i]), leadingNumber(longs[i])}, pinListTitle(titles[i])});
    return entries;
}

std::vector<PinEntry> directoryEntries(const std::string& dirLat, const std::string& dirLong, const std::string& dirAdd,
                                       bool& complete) {
    return directoryEntries(decodedList(dirLat), decodedList(dirLong), platform::splitFields(dirAdd, ","), complete);
}

// ---- the screen ----

currentLocationViewController::currentLocationViewController(Launch launch) { reopen(std::move(launch)); }

void currentLocationViewController::reopen(Launch launch) {
    // Only launch values that are set replace the fields, so a reopen without a count keeps the
    // last one. The page view is always replaced, even by an empty one.
    const auto take = [](auto& field, auto& value) {
        if (value) field = std::move(*value);
    };
    take(count, launch.count);
    take(appName, launch.appName);
    take(latitudee_javascript, launch.latitudee_javascript);
    take(longitudee_javascript, launch.longitudee_javascript);
    take(currentAddress, launch.currentAddress);
    take(showValueLocationShare, launch.showValueLocationShare);
    take(dirLat, launch.dirLat);
    take(dirLong, launch.dirLong);
    take(dirIndex, launch.dirIndex);
    take(dirAdd, launch.dirAdd);
    take(isFrom, launch.isFrom);
    mainWebView = std::move(launch.mainWebView);
}

std::shared_ptr<currentLocationViewController> currentLocationViewController::self() {
    return std::static_pointer_cast<currentLocationViewController>(shared_from_this());
}

unsigned currentLocationViewController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

// Every view of a build goes through here so the next appearance can take it down; built_ keeps
// only weak references.
void currentLocationViewController::addBuilt(const std::shared_ptr<View>& v) {
    view()->addSubview(v);
    built_.push_back(v);
}

void currentLocationViewController::viewDidAppear(bool) {
    // The views of the last build go: a new build covers them anyway.
    for (auto& weak : built_)
        if (auto v = weak.lock()) v->removeFromSuperview();
    built_.clear();
    // The route request of the previous build is stopped before anything is rebuilt, so its answer
    // cannot land on the old map.
    if (mapView) mapView->cancelRoute();

    singletonObj = &SingletonClass::singleton();
    const auto& device = platform::Device::current();
    Rect screen = Screen::mainBounds();
    double W = screen.width(), H = screen.height();
    if (platform::isLandscape(device.orientation()) && device.systemVersionNumber() >= 8.0) std::swap(W, H);
    appName = replaceAll(appName, "%20", " ");
    const bool tablet = maps::tabletLayout();

    std::weak_ptr<currentLocationViewController> weak = self();
    const maps::MapTitleBar bar = maps::makeMapTitleBar(tablet, W, appName, [weak] {
        if (auto s = weak.lock()) s->backButtonClicked();
    });
    titlebar = bar.titlebar;
    pbackButton = bar.pbackButton;
    titleLabel = bar.titleLabel;
    m_pShareBtn = Button::withType(ButtonType::Custom);
    // The share button sits in the bar's top right corner; with W of 320 it spans x from 280 to
    // 320.
    m_pShareBtn->setFrame(Rect(W - 40, 0, 40, 40));
    m_pShareBtn->setBackgroundImage(Image::named("shareLocation.png"));
    m_pShareBtn->addTarget("OpenShareActivity", [weak] {
        if (auto s = weak.lock()) s->OpenShareActivity();
    });
    // The title spans the bar.
    titleLabel->setFrame(Rect(0, 0, W, 35));

    addBuilt(titlebar);
    addBuilt(pbackButton);
    // Only a screen opened from the tools gets the share button. singlePlaceMode checks the
    // button's superview to know whether it was added.
    if (showValueLocationShare == "FromTools") addBuilt(m_pShareBtn);
    bar.addGradient();
    addBuilt(titleLabel);

    // A count of 0 or more picks pin list mode and -1 picks directory mode, both on a fresh pin
    // map. Any count below -1 gets a new route map view for one place. In the pin modes, mapView
    // keeps whatever an earlier build left.
    if (count >= 0 || count == -1) {
        buildPinMap(W, H);
        if (count >= 0)
            pinListMode();
        else
            directoryMode();
    } else {
        mapView = MapView::initWithFrame(tablet ? Rect(0, 52, W, H) : Rect(0, 45, W, H));
        singlePlaceMode();
    }
}

void currentLocationViewController::buildPinMap(double W, double H) {
    // The pin map starts 45 points down in both layouts. It is handed to the singleton and forgets
    // the pins of the previous build.
    pinMap_ = std::make_shared<platform::ui::MapView>(Rect(0, 45, W, H));
    singletonObj->setMapViewDir(pinMap_);
    pinMap_->mapType = MapType::Standard;
    pinMap_->showsUserLocation = true;
    pinMap_->setDelegate(std::shared_ptr<MapViewDelegate>(self(), static_cast<MapViewDelegate*>(this)));
    addBuilt(pinMap_);
    pins.clear();
}

void currentLocationViewController::pinListMode() {
    isCalloutOn = false;
    const auto entries = pinListEntries(dirIndex, dirLat, dirLong, dirAdd);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        // Each pin moves the map to itself with a 0.25 degree span as it is added; the fit after
        // the loop decides where the map ends.
        pinMap_->setRegion({entries[i].coordinate, {0.25, 0.25}}, true);
        auto pin =
            MyAnnotation::initWithCoordinate(entries[i].coordinate, entries[i].title, static_cast<std::int32_t>(i));
        pinMap_->addAnnotation(pin);
        pins.push_back(pin);
    }
    fitMapToPins();
}

void currentLocationViewController::directoryMode() {
    // Callouts act only when the screen was not opened from the directory.
    isCalloutOn = isFrom != "isFromDirectory";
    // The lists are decoded here as well, because the checks after the pins need their entries.
    const auto lats = decodedList(dirLat), longs = decodedList(dirLong);
    bool complete = true;
    const auto entries = directoryEntries(lats, longs, platform::splitFields(dirAdd, ","), complete);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        pinMap_->setRegion({entries[i].coordinate, {0.25, 0.25}}, true);
        auto pin =
            MyAnnotation::initWithCoordinate(entries[i].coordinate, entries[i].title, static_cast<std::int32_t>(i));
        pins.push_back(pin);
        pinMap_->addAnnotation(pin);
    }
    // A latitude or title list shorter than the longitude list ends the build
    // at its first missing entry: the pins so far stay, nothing else happens.
    if (!complete) {
        platform::debugLog("exception=======%s=======", "a place list is shorter than the longitude list");
        return;
    }
    // An empty first longitude only adds a one-second notice; the fit still runs after it.
    if (!longs.empty() && longs.front().empty()) {
        maps::showSelfClosingAlert("Alert!", "Location not found..", 1.0, timers_);
    }
    fitMapToPins();
    if (lats.empty()) return;
    // The map ends on the last latitude and the longitude at its position; a
    // longitude list too short for that keeps the fit.
    const std::size_t n = lats.size();
    if (n > longs.size()) {
        platform::debugLog("exception=======%s=======", "the longitude list is shorter than the latitude list");
        return;
    }
    // Three latitudes and three longitudes centre the map on the third pair with a 0.4 degree
    // span, replacing the fit.
    pinMap_->setRegion({{leadingNumber(lats[n - 1]), leadingNumber(longs[n - 1])}, {0.4, 0.4}}, true);
}

// Joins a zero-size rectangle at each pin's map point, so one pin gives a point and several give
// their bounding box. The map is set without animation.
void currentLocationViewController::fitMapToPins() {
    MapRect zoomRect = MapRect::null();
    for (const auto& pin : pins) {
        const MapPoint p = mapPointForCoordinate(pin->coordinate());
        zoomRect = zoomRect.unionWith(MapRect{p, {0, 0}});
    }
    // With no pins the rectangle stays null and the map keeps its region.
    pinMap_->setVisibleMapRect(zoomRect, false);
}

void currentLocationViewController::singlePlaceMode() {
    isCalloutOn = false;
    // An address with an invalid escape becomes the empty text, which is then both the pin's title
    // and the share text.
    currentAddress = platform::percentDecodeUtf8(currentAddress).value_or("");
    currentLocationObject = std::make_shared<Place>(
        Place{currentAddress, "", leadingNumber(latitudee_javascript), leadingNumber(longitudee_javascript)});
    addBuilt(mapView);
    const std::string lat = platform::percentEscapeComponent(latitudee_javascript);
    const std::string lon = platform::percentEscapeComponent(longitudee_javascript);
    // Latitude "25.2" and longitude "55.3" give the maps host from settings followed by
    // "/?q=25.2,55.3&sll=25.2,55.3"; the share sheet sends this link.
    resultantTrackURL = "http://" + settings::mapsSystemHost() + "/?q=" + lat + "," + lon + "&sll=" + lat + "," + lon;
    // The place is both ends, so the map gets one pin there and a route request from the place to
    // itself.
    mapView->showRouteFrom(*currentLocationObject, *currentLocationObject);
    // Runs after addBuilt has given the back button a superview. The share button is adjusted only
    // when it was added.
    pbackButton->setFrame(ArabicFrame::setSupportArabic(pbackButton->frame(), pbackButton->superview()->frame()));
    if (m_pShareBtn->superview())
        m_pShareBtn->setFrame(ArabicFrame::setSupportArabic(m_pShareBtn->frame(), m_pShareBtn->superview()->frame()));
}

void currentLocationViewController::backButtonClicked() {
    // The route request is stopped before the screen goes, so its answer is dropped.
    if (mapView) mapView->cancelRoute();
    dismissViewController(true);
}

std::shared_ptr<PinAnnotationView> currentLocationViewController::viewForAnnotation(
    platform::ui::MapView&, const std::shared_ptr<MapAnnotation>& annotation) {
    // Makes a new pin view for every annotation: purple, with a drop animation and a callout. Its
    // info button carries the annotation's title, which showDetails passes to the page.
    auto pin = std::make_shared<PinAnnotationView>(annotation, "AnnotationIdentifier");
    pin->animatesDrop = true;
    pin->canShowCallout = true;
    pin->pinColor = PinColor::Purple;
    auto detail = Button::withType(ButtonType::InfoLight);
    detail->setTitle(annotation->title());
    std::weak_ptr<currentLocationViewController> weak = self();
    std::weak_ptr<Button> weakButton = detail;
    detail->addTarget("showDetails:", [weak, weakButton] {
        auto s = weak.lock();
        auto b = weakButton.lock();
        if (s && b) s->showDetails(*b);
    });
    pin->rightCalloutAccessoryView = detail;
    auto profile = Image::named("profile.png");
    auto left = std::make_shared<ImageView>(profile);
    // A missing profile image gives an empty left view; otherwise the image is shown at half its
    // size.
    const Size size = profile ? profile->size : Size{0, 0};
    left->setFrame(Rect(0, 0, size.width / 2, size.height / 2));
    pin->leftCalloutAccessoryView = left;
    return pin;
}

void currentLocationViewController::showDetails(Button& sender) {
    // count becomes 1, so if this controller is shown again, it builds pin list mode.
    count = 1;
    // Only a screen opened from the directory tells the page, passing count, 0 and the pin's
    // title. The screen is dismissed either way.
    if (isFrom == "isFromDirectory")
        if (auto page = mainWebView.lock())
            page->stringByEvaluatingJavaScriptFromString(
                pageCall("createServiceDetailFromMap(%d,sessionStorage.getItem(\"servicePageIndex\"),%d,'locationMap','"
                         "false','%@');",
                         count, 0, sender.title()));
    dismissViewController(true);
}

void currentLocationViewController::calloutAccessoryControlTapped(platform::ui::MapView&, PinAnnotationView& view,
                                                                  Control&) {
    // Does nothing unless directory mode turned callouts on, which it does only for a screen not
    // opened from the directory.
    if (!isCalloutOn) return;
    // Dismissal starts before the page call and is skipped when one is already under way or the
    // screen is not visible. The page then gets an empty first argument, the pin's title and its
    // coordinate.
    if (!isBeingDismissed() && isVisible()) dismissViewController(true);
    const auto& annotation = view.annotation();
    if (!annotation) return;
    const platform::Coordinate c = annotation->coordinate();
    if (auto page = mainWebView.lock())
        page->stringByEvaluatingJavaScriptFromString(pageCall("directionAddressEvents('%@','%@','%f','%f')",
                                                              std::string(), annotation->title(), c.latitude,
                                                              c.longitude));
}

}  // namespace tovimar
