// The main screen's push-token and badge operations, which the router's
// notification commands and the notification bells of other screens call.

#include "app/MainViewController.h"
#include "common/PageCall.h"
#include "notifications/BadgeCount.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"

namespace tovimar {

void MainViewController::getSavedDeviceToken() {
    // Before any registration the page gets "(null)", which is how it learns
    // that there is no token yet. The token itself is masked in the record.
    auto saved = platform::UserDefaults::standard().stringForKey("savedDeviceTokenID");
    if (saved)
        evaluatePageCall(pageCall("setDeviceToken(\"%@\");", secret(*saved)));
    else
        evaluatePageCall(pageCall("setDeviceToken(\"%@\");", "(null)"));
}

void MainViewController::setnotificationbadgemain() {
    auto& app = platform::ui::Application::shared();
    app.setApplicationIconBadgeNumber(0);
    evaluatePageCall(pageCall(kHideBadgeCall, app.applicationIconBadgeNumber()));
    sendBadgeReset();
}

}  // namespace tovimar
