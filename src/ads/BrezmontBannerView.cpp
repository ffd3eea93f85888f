// The banner view's set-up, its request and the location that feeds it, the
// refresh timer and the re-centring of its subviews. The display of a reply is
// in BrezmontBannerViewDisplay.cpp, the click-through in BrezmontBannerViewClick.cpp.

#include "ads/BrezmontBannerView.h"

#include <cmath>
#include <cstdio>

#include "ads/AdRequest.h"
#include "ads/AdSettings.h"
#include "common/SingletonClass.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AdvertisingIdentifier.h"
#include "platform/services/Device.h"
#include "platform/text/Locale.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Text.h"

namespace tovimar {

using platform::ui::Color;
using platform::ui::Rect;

namespace {

// The largest reply and public-address page taken; a longer one counts as none.
constexpr std::size_t kMaxReplyBytes = 1u << 20;

// What the advertising identifier reads while the user limits ad tracking.
constexpr const char* kNoAdvertisingIdentifier = "00000000-0000-0000-0000-000000000000";

}  // namespace

// The view is made through the passkey constructor and only then set up, because setup takes
// weak_from_this, and that pointer stays empty until a shared_ptr owns the view; called from the
// constructor, every observer would hold an empty pointer.
std::shared_ptr<BrezmontBannerView> BrezmontBannerView::initWithFrame(const Rect& frame) {
    auto view = std::make_shared<BrezmontBannerView>(Passkey{}, frame);
    view->setup();
    return view;
}

BrezmontBannerView::~BrezmontBannerView() {
    // A banner that goes stops its video ad.
    if (moviePlayController_) moviePlayController_->stop();
}

// The state reads "loaded", "browsing", "loaded browsing" or nothing, and the space is added only
// when "loaded" is already there.
std::string BrezmontBannerView::describe() const {
    std::string state;
    if (bannerLoaded_) state = "loaded";
    if (bannerViewActionInProgress_) state += state.empty() ? "browsing" : " browsing";
    return describeWith(state);
}

// Each of the four observers is kept through its token field, and each handler holds only a weak
// pointer, so the notification center never keeps the view alive. A notification that arrives
// after the view has gone does nothing.
void BrezmontBannerView::setup() {
    setAutoresizingMask(0);
    setBackgroundColor(Color::clear());
    refreshAnimation = 1;
    auto& center = platform::NotificationCenter::defaultCenter();
    std::weak_ptr<View> weak = weak_from_this();
    // Turns a member function into a notification handler; the static_cast holds because the weak
    // pointer was taken from this view itself.
    auto forward = [weak](void (BrezmontBannerView::*method)()) {
        return [weak, method](const platform::Notification&) {
            if (auto v = weak.lock()) (static_cast<BrezmontBannerView*>(v.get())->*method)();
        };
    };
    activeObserver_ = center.addObserver(platform::ui::kApplicationDidBecomeActiveNotification,
                                         forward(&BrezmontBannerView::appDidBecomeActive));
    resignObserver_ = center.addObserver(platform::ui::kApplicationWillResignActiveNotification,
                                         forward(&BrezmontBannerView::appWillResignActive));
    closeVideoObserver_ = center.addObserver("CloseVideoAd", forward(&BrezmontBannerView::receiveCloseVideoAd));
    rotationObserver_ = center.addObserver(platform::ui::kApplicationDidChangeStatusBarOrientationNotification,
                                           forward(&BrezmontBannerView::checkRotation));
}

// The comparison uses the locked pointers, so setting the current delegate again starts no second
// request. Setting none over an expired delegate is also a no-op and stores nothing. Clearing a
// live delegate stores the empty pointer without a request.
void BrezmontBannerView::setDelegate(std::weak_ptr<BrezmontBannerViewDelegate> delegate) {
    auto next = delegate.lock();
    if (next == delegate_.lock()) return;
    delegate_ = std::move(delegate);
    if (next) requestAd();
}

// A repeated activation changes nothing, since setRefreshTimerActive returns early when the timer
// is already in that state.
void BrezmontBannerView::appDidBecomeActive() { setRefreshTimerActive(true); }

void BrezmontBannerView::appWillResignActive() { setRefreshTimerActive(false); }

// ---- request start ----

void BrezmontBannerView::showErrorLabel(const std::string& text) {
    // The label fills the current bounds and wraps over as many lines as it needs. This method
    // never removes a label, so each failed request adds another on top.
    auto label = std::make_shared<platform::ui::Label>(bounds());
    label->numberOfLines = 0;
    label->setBackgroundColor(Color::white());
    label->font = platform::ui::Font::boldSystem(12);
    label->textAlignment = platform::ui::TextAlignment::Center;
    label->textColor = Color::rgba(1, 0, 0);
    label->shadowColor = Color::black();
    label->shadowOffset = {0, 1};
    label->text = text;
    addSubview(label);
}

// The checks run in order: no delegate, a delegate that does not answer (nullopt), then an empty
// id. Each failure shows its own label and sends nothing. `keep` holds the view until the method
// returns, whatever the delegate does with its references.
void BrezmontBannerView::requestAd() {
    auto keep = self();
    auto d = delegate_.lock();
    if (!d) {
        showErrorLabel("BrezmontBannerViewDelegate not set");
        return;
    }
    auto publisherId = d->publisherIdForBrezmontBannerView(*this);
    if (!publisherId) {
        showErrorLabel("BrezmontBannerViewDelegate does not implement publisherIdForBrezmontBannerView:");
        return;
    }
    if (publisherId->empty()) {
        showErrorLabel("BrezmontBannerViewDelegate returned invalid publisher ID.");
        return;
    }
    asyncRequestAdWithPublisherId(*publisherId);
}

std::string BrezmontBannerView::serverURL() { return ads::settings::adServer() + std::string(ads::kAdRequestPath); }

// The answer is cached on first use. With no delegate at that moment, the empty string is cached,
// and it is not asked again.
const std::string& BrezmontBannerView::adtypeRequest() {
    if (!typeofRequest) {
        auto d = delegate_.lock();
        typeofRequest = d ? d->adTypeRequestForBrezmontBannerView(*this) : std::string();
    }
    return *typeofRequest;
}

std::string BrezmontBannerView::userAgent() { return SingletonClass::singleton().userAgent(); }

// The assignment inside each return stores the word in orientationType and returns it. The other
// orientations leave orientationType as it was.
std::string BrezmontBannerView::stringFromDeviceOrientation(platform::Orientation orientation) {
    if (orientation == platform::Orientation::LandscapeRight) return orientationType = "landscape";
    if (orientation == platform::Orientation::Portrait) return orientationType = "portrait";
    return "UIDeviceOrientationUnknown";
}

// ---- the request ----

void BrezmontBannerView::startLocationUpdates() {
    // One manager for the life of the view, started for a request and stopped
    // again after its fix.
    if (!locationManager_) {
        locationManager_ = platform::LocationManager::create();
        locationManager_->setDelegate(selfAs<platform::LocationManagerDelegate>());
        locationManager_->distanceFilter = -1;
        locationManager_->desiredAccuracy = platform::kLocationAccuracyBest;
    }
    if (!locationManager_->updatingLocation()) locationManager_->startUpdatingLocation();
}

// Every value is read on the main thread into `v`. The background steps then work only on copies
// and never touch the view.
void BrezmontBannerView::asyncRequestAdWithPublisherId(const std::string& publisherId) {
    auto& device = platform::Device::current();
    auto d = delegate_.lock();
    ads::AdRequestValues v;
    v.deviceKind = device.isPad() ? "ipad_app" : "iphone_app";
    v.userAgent = userAgent();
    v.vendorIdentifier = device.vendorIdentifier();
    // An empty vendor identifier is treated as none rather than sent as an empty value.
    if (v.vendorIdentifier->empty()) v.vendorIdentifier.reset();
    v.country = platform::currentCountryCode();
    platform::debugLog("Country: %s (%s)", v.country.c_str(), platform::displayNameForCountryCode(v.country).c_str());
    app_ID_ = d ? d->appIDForBrezmontBannerView(*this) : std::nullopt;
    v.appId = app_ID_;
    v.category = platform::UserDefaults::standard().stringForKey("appCategory");
    v.adType = adtypeRequest();
    v.orientation = stringFromDeviceOrientation(device.orientation());
    // The query only ever carries "landscape" or "portrait"; every other orientation is sent as
    // portrait.
    if (v.orientation == "UIDeviceOrientationUnknown") v.orientation = "portrait";
    v.bundleName = platform::Bundle::main().infoString("CFBundleName");
    v.systemVersion = device.systemVersion();
    v.publisherId = publisherId;
    // The fix arrives later, in didUpdateLocations, so this request sends coordinates from an
    // earlier fix. Location_ is set only by a successful reverse geocode, so until one succeeds,
    // the defaults replace even the coordinates of a fix.
    startLocationUpdates();
    if (Location_.empty()) {
        Lattitude_ = ads::settings::defaultLatitude();
        Logitude_ = ads::settings::defaultLongitude();
        Location_ = ads::settings::defaultAddress();
    }
    v.latitude = Lattitude_;
    v.longitude = Logitude_;
    // The identifier is sent only while the user allows ad tracking.
    auto& ids = platform::AdvertisingIdentifierManager::sharedManager();
    v.advertisingIdentifier = ids.isAdvertisingTrackingEnabled() ? ids.advertisingIdentifier() : kNoAdvertisingIdentifier;

    // The public address first, then the ad server; both answers come back here
    // on the main thread, and nothing happens for a view that has gone.
    std::weak_ptr<View> weak = weak_from_this();
    // Server and agent are copied so the background handlers need nothing from the view.
    std::string server = ads::settings::adServer();
    std::string agent = v.userAgent;
    platform::HttpRequest page;
    page.url = ads::settings::publicIpPage();
    page.maxBodyBytes = ads::kMaxPublicIpPage;
    // `v` is a mutable copy, so the public address can be written into it. If the page fails, the
    // address stays unset and the ad request still goes out.
    platform::HttpClient::sendAsync(page, [weak, v, server, agent](const platform::HttpResponse& answer) mutable {
        if (weak.expired()) return;
        if (answer.error == platform::http_error::None) v.publicAddress = ads::publicAddressFromPage(answer.body);
        platform::HttpRequest request;
        request.url = ads::adRequestUrl(server, v);
        request.header("Accept", "text/xml");
        request.header("User-Agent", agent);
        request.maxBodyBytes = kMaxReplyBytes;
        // The view is checked again here, because it can go while the ad server is being asked.
        platform::HttpClient::sendAsync(request, [weak](const platform::HttpResponse& reply) {
            auto view = weak.lock();
            if (!view) return;
            // The answer's status and error are not read: a body is a reply.
            static_cast<BrezmontBannerView*>(view.get())->handleReply(reply.body);
        });
    });
}

// ---- location ----

void BrezmontBannerView::didUpdateLocations(platform::LocationManager& manager,
                                            const std::vector<platform::Location>& locations) {
    auto keep = self();
    // Updates stop at the first callback, so each request start yields at most one fix. The last
    // entry of the list is the one used.
    manager.stopUpdatingLocation();
    if (locations.empty()) return;
    const platform::Location& last = locations.back();
    Lattitude_ = platform::formatNumber(last.coordinate.latitude);
    Logitude_ = platform::formatNumber(last.coordinate.longitude);
    // The geocoder is kept in a field so it lives through its asynchronous lookup. A later fix
    // replaces it.
    geocoder_ = std::make_shared<platform::Geocoder>();
    std::weak_ptr<View> weak = weak_from_this();
    geocoder_->reverseGeocodeLocation(
        last, [weak](const std::vector<platform::Placemark>& placemarks, const std::optional<platform::LocationError>& error) {
            auto view = weak.lock();
            if (!view) return;
            if (error || placemarks.empty()) {
                platform::debugLog("Geocode failed with error: %s", error ? error->description.c_str() : "no placemark");
                return;
            }
            const platform::Placemark& p = placemarks.back();
            // The address is built as three lines: number and street, postal code and town, then
            // region and country.
            static_cast<BrezmontBannerView*>(view.get())->Location_ = p.subThoroughfare + " " + p.thoroughfare + "\n" +
                                                                      p.postalCode + " " + p.locality + "\n" +
                                                                      p.administrativeArea + "\n" + p.country;
        });
}

void BrezmontBannerView::didFailWithError(platform::LocationManager& manager, const platform::LocationError& error) {
    platform::debugLog("didFailWithError: %s", error.description.c_str());
    // Updates stop here so the failure is not repeated until the next request starts them again.
    manager.stopUpdatingLocation();
    // Told once per view, not at every request.
    if (locationAlertShown_) return;
    locationAlertShown_ = true;
    platform::ui::AlertView::make("Error", "Failed to Get Your Location", {}, "OK")->show();
}

// ---- refresh timer ----

void BrezmontBannerView::setRefreshTimerActive(bool active) {
    // Returning when the timer is already in the wanted state keeps a second start from replacing
    // a running timer. A start also needs no click-through in progress and a nonzero interval;
    // otherwise the timer is cancelled, or stays off.
    if (active == refreshTimer_.active()) return;
    if (active && !bannerViewActionInProgress_ && refreshInterval_ != 0) {
        std::weak_ptr<View> weak = weak_from_this();
        // Each tick runs a full requestAd through the delegate checks. The weak capture means a
        // timer that outlives the view does nothing.
        refreshTimer_ = platform::RunLoop::main().every(refreshInterval_, [weak] {
            if (auto view = weak.lock()) static_cast<BrezmontBannerView*>(view.get())->requestAd();
        });
    } else {
        refreshTimer_.cancel();
    }
}

// ---- centring ----

void BrezmontBannerView::recentreSubviews() {
    // For example, bounds of 320 by 50 give a centre of (160, 25), and a width of 321 gives 160.5,
    // which rounds to 161.
    Rect b = bounds();
    // Each half rounded to a whole point in single precision, halves away from zero.
    platform::ui::Point centre{std::round(static_cast<float>(b.width()) / 2.0f),
                               std::round(static_cast<float>(b.height()) / 2.0f)};
    // The loop runs over a local copy of the subview list.
    auto subviews = this->subviews();
    for (auto& v : subviews) v->setCenter(centre);
}

void BrezmontBannerView::setBounds(const Rect& bounds) {
    View::setBounds(bounds);
    recentreSubviews();
}

// A transform change re-centres the subviews the same way as a bounds change.
void BrezmontBannerView::setTransform(const platform::ui::AffineTransform& transform) {
    View::setTransform(transform);
    recentreSubviews();
}

}  // namespace tovimar
