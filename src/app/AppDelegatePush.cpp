// The application delegate's push entries: the token callback that keeps the
// device token and reports it to the builder's server, and the handler of a
// push that resets the badge, keeps the push in the history and shows it.

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "common/PageCall.h"
#include "notifications/BadgeCount.h"
#include "notifications/PushHistory.h"
#include "notifications/PushRegistration.h"
#include "notifications/SaveDataInTable.h"
#include "common/SoapFrame.h"
#include "platform/text/Locale.h"
#include "platform/text/Localization.h"
#include "platform/services/PushService.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Alert.h"

namespace tovimar {

namespace {

// Every key in this file is read from and written to the shared standard store.
platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

// getPage and openNotificationPage hide the loader again before they call the page.
constexpr const char* kShowLoader = "$('.tovimar-loader').show();";
constexpr const char* kHideLoader = "$('.tovimar-loader').hide();";

}  // namespace

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(platform::ui::Application&,
                                                                   const std::string& tokenBytes) {
    deviceTokenID = deviceTokenText(tokenBytes);
    // The token is read back from the store after synchronize, so the page gets the stored text.
    // "(null)" is sent if the key is missing.
    defaults().setString(deviceTokenID, "savedDeviceTokenID");
    defaults().synchronize();
    std::string saved = defaults().stringForKey("savedDeviceTokenID").value_or("(null)");
    if (viewController) viewController->evaluatePageCall(pageCall("setDeviceToken(\"%@\");", secret(saved)));
    token = deviceTokenID;
    SaveDataInTable().saveDeviceToken(deviceTokenID);
    // With no stored "servernamekulo", this becomes just "." (size 1), and registerDeviceToken
    // then sends nothing.
    resellerInitial = defaults().stringForKey("servernamekulo").value_or("") + ".";
    // registerDeviceToken ignores its second argument, and `reseller` becomes its domain name.
    registerDeviceToken(deviceTokenID, "", appID, reseller);
}

void AppDelegate::registerDeviceToken(const std::string& tokenText, const std::string&, const std::string& appId,
                                      const std::string& domenName) {
    // An empty token is never sent.
    if (tokenText.empty()) return;
    // Without a configured sub-domain and domain the request would name a host
    // nobody chose, and the token would go there.
    if (resellerInitial.size() <= 1 || domenName.empty()) return;
    sendSoapRequest(addDeviceTokenRequest(deviceTokenRegistration(tokenText, appId, resellerInitial, domenName)));
}

void AppDelegate::loadPushHistory() {
    // Restores the five history fields from the store without adding an entry.
    auto history = PushHistory::load(defaults());
    text = history.text();
    date = history.date();
    imageLink = history.image();
    webLink = history.web();
    internalLink = history.local();
}

bool AppDelegate::didReceiveRemoteNotificationWithCompletion(platform::ui::Application& app,
                                                             const nlohmann::json& userInfo,
                                                             std::function<void(int)> completion) {
    // 1. The badge goes back to 0, here and on the builder's server.
    app.setApplicationIconBadgeNumber(0);
    sendBadgeReset();

    // 2.-5. The push joins the history.
    auto notice = PushNotice::fromPayload(userInfo);
    // Loading, adding and storing happen before the fields are refreshed, so the fields and the
    // stored history agree.
    auto history = PushHistory::load(defaults());
    history.add(historyEntry(notice, historyDate(platform::currentDate())));
    history.store(defaults());
    text = history.text();
    date = history.date();
    imageLink = history.image();
    webLink = history.web();
    internalLink = history.local();

    // 6. The page or an alert shows it.
    auto& loop = platform::RunLoop::main();
    // Each display path depends only on the notice. The timers are held in timers_, and each
    // callback captures `this`.
    switch (pushDisplay(notice)) {
        case PushDisplay::InternalPage: {
            if (viewController) viewController->evaluatePageCall(kShowLoader);
            std::string page = notice.acme3;
            // The page name is copied into the callback because `notice` is gone by the time it
            // fires 12 seconds later.
            timers_.add(loop.after(12.0, [this, page] { getPage(page); }));
            break;
        }
        case PushDisplay::NotificationList:
            if (viewController) viewController->evaluatePageCall(kShowLoader);
            timers_.add(loop.after(8.0, [this] { showNotificationBadge(); }));
            // The list page opens at 6 seconds and the badge call runs at 8, even though the badge
            // timer is added first.
            timers_.add(loop.after(6.0, [this] { openNotificationPage(); }));
            break;
        case PushDisplay::Alert:
            platform::ui::AlertView::make(platform::localized("Notification Message"), alertMessage(notice.alert), {},
                                          platform::localized("OK"))
                ->show();
            break;
    }

    // 7.
    if (completion) completion(platform::fetch_result::NewData);
    return true;
}

void AppDelegate::getPage(const std::string& page) {
    // A timer that fires after the main screen is gone does nothing.
    if (!viewController) return;
    viewController->evaluatePageCall(kHideLoader);
    viewController->evaluatePageCall(pageCall("openpagefromnotification('%@');", page));
}

void AppDelegate::openNotificationPage() {
    if (!viewController) return;
    viewController->evaluatePageCall(kHideLoader);
    viewController->evaluatePageCall("openPushNotificationPage();");
}

}  // namespace tovimar
