#include "notifications/MainScreenPush.h"

#include "common/PageCall.h"
#include "notifications/BadgeCount.h"
#include "notifications/SaveDataInTable.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"

namespace tovimar {

void MainScreenPush::getSavedDeviceToken() {
    // Before any registration the page gets "(null)", which is how it learns
    // that there is no token yet. The token itself is masked in the record.
    auto saved = platform::UserDefaults::standard().stringForKey("savedDeviceTokenID");
    if (saved)
        page_(pageCall("setDeviceToken(\"%@\");", secret(*saved)));
    else
        page_(pageCall("setDeviceToken(\"%@\");", "(null)"));
}

void MainScreenPush::showNotificationBadge() { showBadge(page_); }

void MainScreenPush::setnotificationbadgemain() {
    auto& app = platform::ui::Application::shared();
    app.setApplicationIconBadgeNumber(0);
    page_(pageCall(kHideBadgeCall, app.applicationIconBadgeNumber()));
    sendBadgeReset(SaveDataInTable(tokenStore_ ? tokenStore_() : nullptr));
}

}  // namespace tovimar
