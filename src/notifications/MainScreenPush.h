#pragma once
// The main screen's push calls, which the router's notification commands and
// the notification bells of other screens use: the stored device token handed
// to the page, the badge shown in the page, and the badge reset (icon, page
// element, builder's server). Of the main screen it takes only its page calls.

#include <utility>

#include "notifications/PageCalls.h"
#include "notifications/SaveDataInTable.h"

namespace tovimar {

class MainScreenPush {
public:
    // `page` takes the page calls; `tokenStore` gives the store that holds the
    // device token (the app delegate's), asked for at each reset.
    MainScreenPush(PageCalls page, TokenStore tokenStore)
        : page_(std::move(page)), tokenStore_(std::move(tokenStore)) {}

    // Hands the page the token kept under `savedDeviceTokenID` ("setDeviceToken").
    void getSavedDeviceToken();
    // Shows the icon badge number in the page when it is above 0.
    void showNotificationBadge();
    // Sets the icon badge to 0, hides the page's badge element and tells the
    // builder's server (when a token is stored).
    void setnotificationbadgemain();

private:
    PageCalls page_;
    TokenStore tokenStore_;
};

}  // namespace tovimar
