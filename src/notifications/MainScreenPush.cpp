#include "notifications/MainScreenPush.h"

#include "app/MainViewController.h"
#include "common/PageCall.h"
#include "notifications/BadgeCount.h"
#include "notifications/SaveDataInTable.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"

namespace tovimar {

void MainScreenPush::getSavedDeviceToken() {
    // Before any registration the page gets "(null)", which is how it learns
    // that there is no token yet.
    std::string saved = platform::UserDefaults::standard().stringForKey("savedDeviceTokenID").value_or("(null)");
    screen_.evaluatePageCall(pageCall("setDeviceToken(\"%@\");", {saved}));
}

void MainScreenPush::setnotificationbadgemain() {
    auto& app = platform::ui::Application::shared();
    app.setApplicationIconBadgeNumber(0);
    screen_.evaluatePageCall(pageCall(kHideBadgeCall, {app.applicationIconBadgeNumber()}));
    sendBadgeReset(SaveDataInTable(tokenStore_ ? tokenStore_() : nullptr));
}

}  // namespace tovimar
