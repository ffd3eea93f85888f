#include "notifications/LocalNotices.h"

#include <algorithm>

#include "common/PageCall.h"
#include "notifications/GeofenceRules.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/WebContainer.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace {

using platform::localized;
using platform::ui::Button;
using platform::ui::Color;
using platform::ui::Rect;

// A user-info text, or the empty text when the key is missing or not a text.
std::string infoText(const nlohmann::json& info, const char* key) {
    if (!info.is_object()) return "";
    auto it = info.find(key);
    return it != info.end() && it->is_string() ? it->get<std::string>() : "";
}

// An image or web link as the notice gives it: blanks removed, "www" made a web address.
std::string preparedLink(const std::string& text) {
    std::string out = geofence::withoutBlanks(text);
    if (out.rfind("www", 0) == 0) out = "http://" + out;
    return out;
}

void alert(const std::string& title, const std::string& message) {
    platform::ui::AlertView::make(title, message, {}, localized("OK"))->show();
}

const Color kLinkColor = Color::rgb255(0, 122, 255);

std::shared_ptr<Button> blackButton(const Rect& frame, const std::string& title) {
    auto b = std::make_shared<Button>();
    b->setFrame(frame);
    b->setTitle(localized(title));
    b->setTitleColor(Color::white());
    b->setBackgroundColor(Color::black());
    return b;
}

}  // namespace

void LocalNotices::didReceiveLocalNotification(const platform::ui::LocalNotification& notification) {
    std::string kind = infoText(notification.userInfo, notice_keys::kKind);
    if (kind.empty()) kind = platform::UserDefaults::standard().stringForKey("localnotifivcationoption").value_or("");
    const bool shown = kind == "geofence" ? geofenceNotice(notification) : beaconNotice(notification);
    // The icon badge counts the notice down (never below 0) once it was shown;
    // one that nothing could show stays counted.
    if (!shown) return;
    auto& app = platform::ui::Application::shared();
    app.setApplicationIconBadgeNumber(std::max<std::int64_t>(0, app.applicationIconBadgeNumber() - 1));
}

platform::ui::ViewController* LocalNotices::frontScreen() const {
    auto* main = owner_.mainScreen();
    auto* screen = main ? main->topmostViewController() : nullptr;
    while (dynamic_cast<platform::ui::MenuPresentation*>(screen) && screen->presentingViewController())
        screen = screen->presentingViewController();
    return screen;
}

bool LocalNotices::presentInFront(const std::shared_ptr<platform::ui::ViewController>& screen) {
    auto* front = frontScreen();
    if (!front) return false;
    if (front->presentedViewController()) front->dismissViewController(false);
    front->presentViewController(screen, true);
    return screen->presentingViewController() != nullptr;
}

bool LocalNotices::geofenceNotice(const platform::ui::LocalNotification& notification) {
    const auto& info = notification.userInfo;
    const std::string image = preparedLink(infoText(info, notice_keys::kImage));
    const std::string web = preparedLink(infoText(info, notice_keys::kUrl));
    const std::string internal = geofence::withoutBlanks(infoText(info, notice_keys::kLocalUrl));
    const std::string appName = platform::UserDefaults::standard().stringForKey("appName").value_or("");
    const std::string& message = notification.alertBody;

    if (message.empty()) {
        // A notice without text but with a page and a link shows nothing, by its rule.
        if (internal.size() > 2 && web.size() > 2) return true;
        alert(localized("Notification"), "");
        return true;
    }
    if (!image.empty()) {
        NotificationDetailsViewController::Launch details;
        details.urlImage = image;
        details.msg = message;
        details.nameApp = appName;
        if (!web.empty()) {
            details.webUrl = web;
        } else {
            // An internal page is asked of the main page.
            auto* main = owner_.mainScreen();
            if (!main) return false;
            details.internalUrl = internal;
            details.webView = main->webView();
        }
        return presentDetails(std::move(details));
    }
    if (!web.empty()) return showPopup(message, web, appName);
    if (!internal.empty()) {
        evaluate("$('.tovimar-loader').show()");
        std::string page = internal;
        timers_.add(platform::RunLoop::main().after(6.0, [this, page] { gotoPage(page); }));
        return true;
    }
    alert(localized("Notification"), message);
    return true;
}

bool LocalNotices::presentDetails(NotificationDetailsViewController::Launch launch) {
    if (!owner_.mainScreen()) return false;
    return presentInFront(std::make_shared<NotificationDetailsViewController>(std::move(launch)));
}

bool LocalNotices::showPopup(const std::string& message, const std::string& webUrl, const std::string& appName) {
    // The panel lies in the window above every screen, the main screen's and
    // those over it, and stays there until its OK or link button is tapped:
    // screens that open or close meanwhile neither hide it nor take it along.
    auto* window = platform::ui::Application::shared().keyWindow();
    if (!owner_.mainScreen() || !window) return false;
    auto owned = std::make_unique<PopUp>();
    PopUp& popUp = *owned;
    popUp.webUrl = webUrl;
    popUp.appName = appName;

    auto panel = std::make_shared<platform::ui::View>();
    panel->setBackgroundColor(Color::white());
    panel->layer().shadowColor = Color::white();
    panel->layer().shadowRadius = 10;
    panel->layer().shadowOpacity = 1;
    panel->layer().shadowOffset = {0, 0};
    panel->setClipsToBounds(false);

    popUp.heading = blackButton(Rect(), "NOTIFICATION");
    panel->addSubview(popUp.heading);

    auto label = std::make_shared<platform::ui::Label>(Rect(5, 100, 50, 30));
    label->text = localized("URL ");
    panel->addSubview(label);

    auto text = std::make_shared<platform::ui::TextView>();
    text->text = localized("Message:%@");
    if (auto at = text->text.find("%@"); at != std::string::npos) text->text.replace(at, 2, message);
    text->textColor = Color::black();
    text->font = platform::ui::Font::system(14);
    text->editable = false;
    text->selectable = false;
    panel->addSubview(text);

    // Each button acts on its own panel: the panel's record stays where it is
    // for as long as the panel is up.
    PopUp* self = &popUp;
    auto link = std::make_shared<Button>();
    link->setFrame(Rect(56, 100, 200, 30));
    link->setTitle(webUrl);
    // A link's blue: a title with no colour of its own is drawn white, unseen
    // on the white panel.
    link->setTitleColor(kLinkColor);
    link->titleUnderlined = true;
    link->titleAlignment = platform::ui::TextAlignment::Left;
    link->addTarget("buttonAction:", [this, self] { openLink(self); });
    panel->addSubview(link);

    popUp.okButton = blackButton(Rect(), "OK");
    popUp.okButton->addTarget("removeSubview", [this, self] { removePopUp(self); });
    panel->addSubview(popUp.okButton);

    popUp.subView = panel;
    popUp.notificationText = text;
    popUp.urlButton = link;
    // A turn of the interface while it is up lays it out again for the new bounds.
    popUp.turns = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ui::kApplicationDidChangeStatusBarOrientationNotification,
        [self](const platform::Notification&) { layOutPopUp(*self); });
    // A panel already up waits beneath the new one, unseen, until the new one has gone.
    if (!popUps_.empty()) popUps_.back()->subView->setHidden(true);
    window->addAboveScreens(panel);
    popUps_.push_back(std::move(owned));
    layOutPopUp(popUp);
    return true;
}

void LocalNotices::layOutPopUp(PopUp& popUp) {
    auto* window = popUp.subView ? popUp.subView->window() : nullptr;
    if (!window) return;
    // The panel's measures are taken from the window it lies in, which turns
    // with the interface: in landscape the panel is laid out for the
    // landscape bounds, so its OK stays on the screen.
    const Rect bounds = window->bounds();
    const double W = bounds.width(), H = bounds.height();
    popUp.subView->setFrame(Rect(20, H / 2 - 80, W - 40, 200));
    popUp.heading->setFrame(Rect(0, 0, W - 40, 40));
    popUp.notificationText->setFrame(Rect(5, 60, popUp.subView->frame().width() - 20, 30));
    popUp.okButton->setFrame(Rect(W / 2 - 60, 150, 80, 40));
}

void LocalNotices::buttonAction() {
    if (!popUps_.empty()) openLink(popUps_.back().get());
}

void LocalNotices::openLink(PopUp* popUp) {
    NotificationDetailsViewController::Launch details;
    // The panel's own notice, whatever notices came after it.
    details.webUrl = popUp->webUrl;
    details.nameApp = popUp->appName;
    // Only the pop-up's link button opens the link at once.
    details.viewCheck = true;
    // The panel stays while the link could not be opened.
    if (presentInFront(std::make_shared<NotificationDetailsViewController>(std::move(details)))) removePopUp(popUp);
}

void LocalNotices::removeSubview() {
    if (!popUps_.empty()) removePopUp(popUps_.back().get());
}

void LocalNotices::removePopUp(PopUp* popUp) {
    auto it = std::find_if(popUps_.begin(), popUps_.end(), [popUp](const auto& p) { return p.get() == popUp; });
    if (it == popUps_.end()) return;
    // A tap keeps its button while its actions run, so the record may go now.
    std::unique_ptr<PopUp> gone = std::move(*it);
    popUps_.erase(it);
    gone->subView->removeFromSuperview();
    // The panel beneath shows again, laid out for the interface as it stands now.
    if (!popUps_.empty()) {
        PopUp& top = *popUps_.back();
        top.subView->setHidden(false);
        layOutPopUp(top);
    }
}

const std::shared_ptr<platform::ui::View>& LocalNotices::subView() const {
    static const std::shared_ptr<platform::ui::View> none;
    return popUps_.empty() ? none : popUps_.back()->subView;
}

const std::shared_ptr<platform::ui::TextView>& LocalNotices::notificationText() const {
    static const std::shared_ptr<platform::ui::TextView> none;
    return popUps_.empty() ? none : popUps_.back()->notificationText;
}

const std::shared_ptr<platform::ui::Button>& LocalNotices::urlButton() const {
    static const std::shared_ptr<platform::ui::Button> none;
    return popUps_.empty() ? none : popUps_.back()->urlButton;
}

void LocalNotices::gotoPage(const std::string& page) {
    evaluate("$('.tovimar-loader').hide();");
    evaluate(pageCall("openpagefromnotification('%@');", page));
}

void LocalNotices::evaluate(const platform::MarkedText& script) {
    auto* main = owner_.mainScreen();
    if (!main) return;
    if (auto& web = main->webView()) web->stringByEvaluatingJavaScriptFromString(script);
}

bool LocalNotices::beaconNotice(const platform::ui::LocalNotification& notification) {
    const auto& info = notification.userInfo;
    // The notice's own values; the stored ones of the last beacon notice for a
    // notice that carries none.
    bool own = info.is_object() && info.contains("status");
    auto value = [&](const char* key) {
        return own ? infoText(info, key) : platform::UserDefaults::standard().stringForKey(key).value_or("");
    };
    std::string status = value("status"), message = value("message"), coupon = value("couponIndex"),
                page = value("selectedPage");
    const bool hasCoupon = coupon != "%20", hasPage = page != "%20";
    if (status == "1" && hasCoupon != hasPage) {
        if (hasCoupon)
            evaluate(pageCall("beacon('%@','%@')", coupon, std::string("coupon")));
        else
            evaluate(pageCall("beacon('%@','%@')", page, std::string("anypage")));
        return true;
    }
    platform::ui::AlertView::make(message, "", {}, localized("OK"))->show();
    return true;
}

}  // namespace tovimar
