// The app delegate's local-notification methods; the work is the role's
// (notifications/LocalNotices).

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "notifications/LocalNotices.h"

namespace tovimar {

// Creates the role on first use, so all the forwarding methods below share one instance for the
// delegate's lifetime.
LocalNotices& AppDelegate::localNotices() {
    // The owner callback reads viewController_ at each call, so the role gets whichever screen the
    // delegate holds at that moment, or null. The callback also captures `this`.
    if (!localNotices_) {
        // The role sees the main screen as the platform knows it.
        localNotices_ = std::make_shared<LocalNotices>(LocalNotices::Owner{
            [this]() -> platform::ui::WebContainerViewController* { return viewController_.get(); }});
    }
    return *localNotices_;
}

void AppDelegate::didReceiveLocalNotification(platform::ui::Application&,
                                              const platform::ui::LocalNotification& notification) {
    localNotices().didReceiveLocalNotification(notification);
}

void AppDelegate::buttonAction() { localNotices().buttonAction(); }

void AppDelegate::removeSubview() { localNotices().removeSubview(); }

void AppDelegate::gotoPage(const std::string& page) { localNotices().gotoPage(page); }

// These three getters never create the role: before anything has built it, they return null.
std::shared_ptr<platform::ui::View> AppDelegate::subView() const {
    return localNotices_ ? localNotices_->subView() : nullptr;
}

std::shared_ptr<platform::ui::TextView> AppDelegate::notificationText() const {
    return localNotices_ ? localNotices_->notificationText() : nullptr;
}

std::shared_ptr<platform::ui::Button> AppDelegate::urlButton() const {
    return localNotices_ ? localNotices_->urlButton() : nullptr;
}

}  // namespace tovimar
