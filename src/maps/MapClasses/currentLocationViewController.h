#pragma once
// The places map: places that a page hands over, shown as pins on a map with
// the user's own location, in one of three modes chosen by `count`:
//
//   0 or more   pin-list mode: purple pins, the map fitted to all of them
//   -1          directory mode: purple pins, the map ending on the last place;
//               a pin's callout leads back into the page
//   below -1    single-place mode: one place on the route map view, with a
//               share link and, for "FromTools", a share button
//
// The router keeps one screen object and presents it again for every map
// command, so the screen builds its views each time it appears; each build
// takes away the views of the one before. Page calls go to the page web view
// the opener gives, built through pageCall (titles and coordinates escaped).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "maps/MapClasses/MapView.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Controls.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/MapView.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class SingletonClass;

// A pin of the pin modes.
class MyAnnotation : public platform::ui::MapAnnotation {
public:
    static std::shared_ptr<MyAnnotation> initWithCoordinate(platform::Coordinate coordinate, std::string title,
                                                            std::int32_t index);
    static std::shared_ptr<MyAnnotation> initWithCoordinate(platform::Coordinate coordinate, std::string title,
                                                            std::string subTitle, std::string time);
    platform::Coordinate coordinate() const override { return coordinate_; }
    std::string title() const override { return title_; }
    std::string subtitle() const override { return subTitle; }
    std::string subTitle;
    std::string time;
    std::int32_t index = 0;

private:
    platform::Coordinate coordinate_;
    std::string title_;
};

// One pin of a place list, before it goes on the map.
struct PinEntry {
    platform::Coordinate coordinate;
    std::string title;
};

// The pins of pin-list mode: as many as the shortest of the index, latitude,
// longitude and title lists (each list as the screen holds it).
std::vector<PinEntry> pinListEntries(const std::string& dirIndex, const std::string& dirLat,
                                     const std::string& dirLong, const std::string& dirAdd);
// The pins of directory mode, up to the first missing entry; `complete` tells
// whether every longitude found its latitude and title.
std::vector<PinEntry> directoryEntries(const std::string& dirLat, const std::string& dirLong,
                                       const std::string& dirAdd, bool& complete);
// The title of a pin-list entry, and of a directory entry.
std::string pinListTitle(const std::string& raw);
std::string directoryTitle(const std::string& raw);

class currentLocationViewController : public platform::ui::ViewController,
                                      public platform::ui::MapViewDelegate,
                                      public platform::ui::MailComposeDelegate {
public:
    // What a map command hands the screen. The one screen is opened again by
    // every map command, and each command sets only some of the values: a value
    // left empty keeps what the screen holds, from an earlier opening or from
    // the screen itself (the pin detail button sets the mode to 1).
    struct Launch {
        std::optional<std::int32_t> count;  // the mode (see above)
        std::optional<std::string> appName;
        // Single-place mode: the place's latitude and longitude texts, its name
        // (percent-decoded at each build) and the share switch ("FromTools"
        // shows the share button).
        std::optional<std::string> latitudee_javascript, longitudee_javascript;
        std::optional<std::string> currentAddress;
        std::optional<std::string> showValueLocationShare;
        // The pin modes: comma-separated latitudes, longitudes, indexes and
        // titles; "isFromDirectory" in `isFrom` makes a pin open its directory entry.
        std::optional<std::string> dirLat, dirLong, dirIndex, dirAdd;
        std::optional<std::string> isFrom;
        // The page web view that the pin taps report to.
        std::weak_ptr<platform::ui::WebView> mainWebView;
    };

    explicit currentLocationViewController(Launch launch);
    std::string className() const override { return "currentLocationViewController"; }
    // Takes the values of a later opening; the opener then presents the screen again.
    void reopen(Launch launch);

    void viewDidAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    void backButtonClicked();

    // Pins.
    std::shared_ptr<platform::ui::PinAnnotationView> viewForAnnotation(
        platform::ui::MapView& map, const std::shared_ptr<platform::ui::MapAnnotation>& annotation) override;
    void showDetails(platform::ui::Button& sender);
    void calloutAccessoryControlTapped(platform::ui::MapView& map, platform::ui::PinAnnotationView& view,
                                       platform::ui::Control& control) override;

    // ---- the share sheet ----
    void OpenShareActivity();
    void postPhotoClick();
    void performPublishAction(std::function<void()> action);
    void showAlert(const std::string& message, const nlohmann::json& result, const std::optional<std::string>& error);
    void canTweetStatus();
    void sendEasyTweet();
    void canMailPhoto();
    void mailComposeControllerDidFinishWithResult(platform::ui::MailComposer& controller,
                                                  platform::ui::MailComposeResult result,
                                                  const std::optional<platform::ui::Error>& error) override;
    void displayText(const std::string& text);
    // The mail body: the place's name, a line break and the link in bold, both HTML-escaped.
    static std::string mailBody(const std::string& address, const std::string& link);

    // The share link of the last single-place build (empty before one).
    const std::string& shareLink() const { return resultantTrackURL; }

private:
    // ---- set by the opener ----
    std::int32_t count = 0;
    std::string appName;
    std::string latitudee_javascript, longitudee_javascript;
    std::string currentAddress;
    std::string showValueLocationShare;
    std::string dirLat, dirLong, dirIndex, dirAdd;
    std::string isFrom;
    std::weak_ptr<platform::ui::WebView> mainWebView;

    // ---- the screen's own ----
    SingletonClass* singletonObj = nullptr;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> pbackButton;
    std::shared_ptr<platform::ui::Button> m_pShareBtn;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<MapView> mapView;
    std::shared_ptr<Place> currentLocationObject;
    std::string resultantTrackURL;
    bool isCalloutOn = false;
    // The pins of the last pin build.
    std::vector<std::shared_ptr<MyAnnotation>> pins;

    std::shared_ptr<currentLocationViewController> self();
    void buildPinMap(double W, double H);
    void pinListMode();
    void directoryMode();
    void singlePlaceMode();
    void fitMapToPins();
    void addBuilt(const std::shared_ptr<platform::ui::View>& v);

    std::shared_ptr<platform::ui::MapView> pinMap_;
    std::vector<std::weak_ptr<platform::ui::View>> built_;
    platform::TimerGroup timers_;
};

}  // namespace tovimar
