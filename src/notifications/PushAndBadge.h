#pragma once
// The application delegate's push and badge role: registration for remote
// notifications, the token callback that keeps the device token (user
// defaults, the delegate, the token store), hands it to the page and reports it
// to the builder's server, the handler of a push that resets the badge, keeps
// the push in the history and shows it, and the badge shown in the page. It
// keeps the token of this run and the push history, which the delegate hands
// out read-only. Of the app delegate it takes a narrow view (`Owner`).

#include <functional>
#include <string>
#include <utility>

#include <nlohmann/json.hpp>

#include "notifications/PageCalls.h"
#include "notifications/PushHistory.h"
#include "notifications/SaveDataInTable.h"
#include "platform/core/RunLoop.h"

namespace tovimar {

class PushAndBadge {
public:
    // What the role takes of the app delegate: page calls to the main screen,
    // the token store, and the launch values the registration names (the
    // configuration's `appId`, the reseller's domain, and the service
    // sub-domain with its dot, which the token callback sets again from user
    // defaults). The delegate owns the role, so the values outlive it.
    struct Owner {
        PageCalls page;
        TokenStore tokenStore;
        const std::string& appID;
        const std::string& reseller;
        std::string& resellerInitial;
    };

    explicit PushAndBadge(Owner owner) : owner_(std::move(owner)) {}
    PushAndBadge(const PushAndBadge&) = delete;
    PushAndBadge& operator=(const PushAndBadge&) = delete;

    // Asks the platform for remote-notification registration (badge, sound and
    // alert), in the form the system version offers.
    void SetUpPushNotification();
    // Shows the icon badge number in the page when it is above 0.
    void showNotificationBadge();

    // The token callback: keeps the token text (user defaults, the delegate, the
    // token store), hands it to the page and reports it to the builder's server.
    void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& tokenBytes);
    // Sends `addDeviceToken` for `token` (the device id argument is not used).
    void registerDeviceToken(const std::string& token, const std::string& deviceId, const std::string& appID,
                             const std::string& domenName);

    // A push: badge reset, history, then the page or an alert shows it. Calls
    // `completion` with "new data" at the end.
    void didReceiveRemoteNotification(const nlohmann::json& userInfo, const std::function<void(int)>& completion);
    // Hides the page's loader and asks the page to open the internal page `page`.
    void getPage(const std::string& page);
    // Hides the page's loader and asks the page for its notification list.
    void openNotificationPage();
    // Reads the stored push history.
    void loadPushHistory();
    // The push history as last read or written.
    const PushHistory& history() const { return history_; }
    // The token text of this run (the delegate's `deviceTokenID` and `token`).
    const std::string& token() const { return deviceTokenID_; }
    // The token callback writes user defaults first and the token store second,
    // so a kill between them leaves the store behind: at launch the store takes
    // the token of `savedDeviceTokenID` when the two differ.
    void repairTokenStore();

private:
    Owner owner_;
    PushHistory history_;
    std::string deviceTokenID_;
    // Delayed calls of the push handling and the badge; cancelled with the delegate.
    platform::TimerGroup timers_;
};

}  // namespace tovimar
