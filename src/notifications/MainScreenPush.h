#pragma once
// The main screen's push calls, which the router's notification commands and
// the notification bells of other screens use: the stored device token handed
// to the page, and the badge reset (icon, page element, builder's server).

#include <functional>

namespace tovimar {

class MainViewController;
class ManagedObjectContext;

class MainScreenPush {
public:
    // `tokenStore` gives the store that holds the device token (the app
    // delegate's), asked for at each reset.
    MainScreenPush(MainViewController& screen, std::function<ManagedObjectContext*()> tokenStore)
        : screen_(screen), tokenStore_(std::move(tokenStore)) {}

    // Hands the page the token kept under `savedDeviceTokenID` ("setDeviceToken").
    void getSavedDeviceToken();
    // Sets the icon badge to 0, hides the page's badge element and tells the
    // builder's server (when a token is stored).
    void setnotificationbadgemain();

private:
    MainViewController& screen_;
    std::function<ManagedObjectContext*()> tokenStore_;
};

}  // namespace tovimar
