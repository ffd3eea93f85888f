/*
 * Sets up push registration, stores and registers the device token, and handles each incoming
 * push; everything shown to the user goes through `owner_.page` as page calls. When a token
 * arrives, it is saved in the user defaults and the token table, and the reseller prefix is
 * rebuilt before registration runs, because registration reads that prefix. An incoming push
 * resets the badge, joins the stored history, then picks one way to show itself. The internal-page
 * and list displays run on timers held in `timers_`, and each later hides the loader the push
 * turned on.
 */
#include "notifications/PushAndBadge.h"

#include "common/PageCall.h"
#include "common/SoapFrame.h"
#include "notifications/BadgeCount.h"
#include "notifications/PushHistory.h"
#include "notifications/PushRegistration.h"
#include "notifications/SaveDataInTable.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/services/PushService.h"
#include "platform/text/Locale.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

namespace tovimar {

namespace {

// Notification types for the registration: badge, sound and alert.
constexpr unsigned kBadgeSoundAlert = 7;

constexpr const char* kShowLoader = "$('.tovimar-loader').show();";
constexpr const char* kHideLoader = "$('.tovimar-loader').hide();";

}  // namespace

// ---- registration and the device token ----

void PushAndBadge::SetUpPushNotification() {
    auto& app = platform::ui::Application::shared();
    // Systems below 8.0 use the single older registration call; later ones register the settings
    // first, then ask for remote notifications.
    if (platform::Device::current().systemVersionNumber() < 8.0) {
        app.registerForRemoteNotificationTypes(kBadgeSoundAlert);
    } else {
        app.registerUserNotificationSettings(kBadgeSoundAlert);
        app.registerForRemoteNotifications();
    }
}

void PushAndBadge::didRegisterForRemoteNotificationsWithDeviceToken(const std::string& tokenBytes) {
    deviceTokenID_ = deviceTokenText(tokenBytes);
    platform::UserDefaults::standard().setString(deviceTokenID_, "savedDeviceTokenID");
    platform::UserDefaults::standard().synchronize();
    // Reads the token back from the defaults for the page, so a missing value reaches the page as
    // "(null)".
    std::string saved = platform::UserDefaults::standard().stringForKey("savedDeviceTokenID").value_or("(null)");
    owner_.page(pageCall("setDeviceToken(\"%@\");", secret(saved)));
    SaveDataInTable(owner_.tokenStore()).saveDeviceToken(deviceTokenID_);
    // A missing "servernamekulo" leaves just ".", which is one character, so registerDeviceToken
    // returns without sending.
    owner_.resellerInitial = platform::UserDefaults::standard().stringForKey("servernamekulo").value_or("") + ".";
    registerDeviceToken(deviceTokenID_, "", owner_.appID, owner_.reseller);
}

void PushAndBadge::registerDeviceToken(const std::string& tokenText, const std::string&, const std::string& appId,
                                       const std::string& domenName) {
    // A token that converts to empty text is never registered.
    if (tokenText.empty()) return;
    // Without a configured sub-domain and domain the request would name a host
    // nobody chose, and the token would go there.
    const std::string& resellerInitial = owner_.resellerInitial;
    // With "ab" stored, the prefix is "ab." (3 characters) and passes; the bare "." fails, as does
    // an empty domain.
    if (resellerInitial.size() <= 1 || domenName.empty()) return;
    sendSoapRequest(addDeviceTokenRequest(deviceTokenRegistration(tokenText, appId, resellerInitial, domenName)));
}

// ---- the badge ----

void PushAndBadge::showNotificationBadge() { showBadge(owner_.page); }

// ---- a push ----

void PushAndBadge::loadPushHistory() { history_ = PushHistory::load(platform::UserDefaults::standard()); }

// Puts the defaults' token back into the token table when the two differ; a missing or empty saved
// token leaves the table as it is.
void PushAndBadge::repairTokenStore() {
    auto saved = platform::UserDefaults::standard().stringForKey("savedDeviceTokenID");
    if (!saved || saved->empty()) return;
    SaveDataInTable store(owner_.tokenStore());
    if (store.fetchDeviceTokenText() != *saved) store.saveDeviceToken(*saved);
}

void PushAndBadge::didReceiveRemoteNotification(const nlohmann::json& userInfo,
                                                const std::function<void(int)>& completion) {
    // 1. The badge goes back to 0, here and on the builder's server.
    platform::ui::Application::shared().setApplicationIconBadgeNumber(0);
    sendBadgeReset(SaveDataInTable(owner_.tokenStore()));

    // 2.-5. The push joins the history.
    auto notice = PushNotice::fromPayload(userInfo);
    // Loads the history fresh from the defaults rather than reusing `history_`, then stores it
    // back and replaces `history_` with it.
    auto history = PushHistory::load(platform::UserDefaults::standard());
    history.add(historyEntry(notice, historyDate(platform::currentDate())));
    history.store(platform::UserDefaults::standard());
    history_ = std::move(history);

    // 6. The page or an alert shows it.
    auto& loop = platform::RunLoop::main();
    // Only one branch runs per push: an internal page, the notification list, or a plain alert.
    switch (pushDisplay(notice)) {
        case PushDisplay::InternalPage: {
            owner_.page(kShowLoader);
            std::string page = notice.acme3;
            // The page name is copied into the closure, because `notice` is gone by the time the
            // call runs 12 seconds later.
            timers_.add(loop.after(12.0, [this, page] { getPage(page); }));
            break;
        }
        case PushDisplay::NotificationList:
            owner_.page(kShowLoader);
            // The list page opens at 6 seconds and the badge shows at 8; the delays, not the order
            // of adding, set which runs first.
            timers_.add(loop.after(8.0, [this] { showNotificationBadge(); }));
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
}

// Hides the loader shown when the push arrived, then opens the page named in the push.
void PushAndBadge::getPage(const std::string& page) {
    owner_.page(kHideLoader);
    owner_.page(pageCall("openpagefromnotification('%@');", page));
}

void PushAndBadge::openNotificationPage() {
    owner_.page(kHideLoader);
    owner_.page("openPushNotificationPage();");
}

}  // namespace tovimar
