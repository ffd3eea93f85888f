#pragma once
// The app delegate's local-notification role: a geofence notice opens the
// detail screen, the pop-up panel, a page of the app or an alert; a beacon
// notice hands its coupon or page to the page, or shows an alert. Each notice
// names its own kind in its user info (a beacon notice also carries the values
// it was made with); the stored kind of the last scheduled notice is used only
// for a notice that names none. A notice comes from outside the page, whatever
// screen the user has opened: its detail screen comes over the screen in
// front, its pop-up panel lies in the window above every screen until the user
// taps its OK or link (a newer panel lies over an older one, which shows again
// once the newer has gone), and the icon badge counts it down once it was
// shown. The role keeps the pop-up panels up and what each link opens; the
// detail screen gets its notice in its `Launch`. Of the app delegate it takes
// a narrow view (`Owner`): the main screen as the platform knows it, whose page
// web view takes the role's page calls.

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "notifications/NotificationDetailsViewController.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {
class WebContainerViewController;
}  // namespace platform::ui

namespace tovimar {

// User-info keys of the notices this app schedules.
namespace notice_keys {
inline constexpr const char* kKind = "kind";  // "geofence" or "beacon"
inline constexpr const char* kImage = "image";
inline constexpr const char* kUrl = "url";
inline constexpr const char* kLocalUrl = "localUrl";
}  // namespace notice_keys

class LocalNotices {
public:
    // What the role takes of the app delegate: its main screen as the
    // platform knows it, a web container over which the notices come and
    // whose page web view takes the page calls (null before the launch made
    // it).
    struct Owner {
        std::function<platform::ui::WebContainerViewController*()> mainScreen;
    };

    explicit LocalNotices(Owner owner) : owner_(std::move(owner)) {}

    void didReceiveLocalNotification(const platform::ui::LocalNotification& notification);
    // The link button of the panel in sight: the detail screen for its web link.
    void buttonAction();
    // The OK button of the panel in sight: that panel goes, and the one beneath
    // it, if any, shows again.
    void removeSubview();
    // Hides the page's loader and asks the page to open `page`.
    void gotoPage(const std::string& page);

    // The pop-up panel in sight (the newest of those up), its message and its
    // link button; none while no panel is up.
    const std::shared_ptr<platform::ui::View>& subView() const;
    const std::shared_ptr<platform::ui::TextView>& notificationText() const;
    const std::shared_ptr<platform::ui::Button>& urlButton() const;

private:
    // Each shows the notice; false when nothing could show it (the screen in
    // front refused the detail screen).
    bool geofenceNotice(const platform::ui::LocalNotification& notification);
    bool beaconNotice(const platform::ui::LocalNotification& notification);
    bool showPopup(const std::string& message, const std::string& webUrl, const std::string& appName);
    struct PopUp;
    // Lays `popUp` out for the window it lies in, as the interface stands
    // now: when it comes, and again at every turn while it is up.
    static void layOutPopUp(PopUp& popUp);
    // A panel's link and OK: each acts on its own panel, wherever it lies.
    void openLink(PopUp* popUp);
    void removePopUp(PopUp* popUp);
    // The detail screen over the screen in front; whether it came up.
    bool presentDetails(NotificationDetailsViewController::Launch launch);
    // The screen in front: the topmost screen the main screen presents (the
    // main screen itself when it presents none), under any menu or sheet that
    // is up, which draws itself apart.
    platform::ui::ViewController* frontScreen() const;
    // Presents `screen` over the screen in front; a menu or sheet that is up
    // goes first, as when it is taken away. Whether it came up.
    bool presentInFront(const std::shared_ptr<platform::ui::ViewController>& screen);
    // A page call in the main screen's page web view; nothing while there is
    // no main screen or no page.
    void evaluate(const platform::MarkedText& script);

    // A pop-up panel with its views, and what its link button opens: its own
    // notice's web link (prepared) and the app's name then, so that later
    // notices leave them as they are.
    struct PopUp {
        std::shared_ptr<platform::ui::View> subView;
        std::shared_ptr<platform::ui::Button> heading, okButton;
        std::shared_ptr<platform::ui::TextView> notificationText;
        std::shared_ptr<platform::ui::Button> urlButton;
        std::string webUrl, appName;
        platform::ObserverToken turns;  // the interface's turns while it is up
    };

    Owner owner_;
    // The panels up, the newest last: it lies over the others, which wait
    // hidden beneath it, each until its own OK or link.
    std::vector<std::unique_ptr<PopUp>> popUps_;
    platform::TimerGroup timers_;
};

}  // namespace tovimar
