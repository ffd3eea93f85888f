#pragma once
// The badge count: the page calls that show or hide the page's badge element
// with the icon badge number, the rule that shows it, and the SOAP request
// `updateBadgeNumber` that tells the builder's server the device's badge is
// back to 0.

#include <string>

#include "notifications/PageCalls.h"
#include "platform/net/Http.h"

namespace tovimar {

class SaveDataInTable;

// Page calls of the badge element; "%ld" takes the icon badge number.
inline constexpr const char* kShowBadgeCall =
    "$('#supValueChange').empty();$('#supValueChange').show();$('#supValueChange').append('%ld');";
inline constexpr const char* kHideBadgeCall =
    "$('#supValueChange').empty();$('#supValueChange').hide();$('#supValueChange').append('%ld');";

// Shows the icon badge number in `page` when it is above 0; at 0 nothing is
// sent and the page's badge element keeps its state.
void showBadge(const PageCalls& page);

// What `updateBadgeNumber` carries.
struct BadgeReset {
    std::string token;  // the stored device token
    std::string appId;
    std::string servernamekulo;  // the service sub-domain
    std::string reseller;        // the reseller's domain
};

// The envelope with the operation `updateBadgeNumber` (badge "0"); values
// escaped as XML text.
std::string updateBadgeNumberBody(const BadgeReset& b);
// The POST to "/services/soap" on the service host. Its SOAP action names
// `addDeviceToken`: that is what the server receives for this request today.
platform::HttpRequest updateBadgeNumberRequest(const BadgeReset& b);

// The badge reset request for the token kept in `tokens` and the user-defaults
// keys `appID`, `reseller` and `servernamekulo`, sent and waited for. Nothing
// is sent, and false comes back, when no token is stored or the service host
// is not configured.
bool sendBadgeReset(SaveDataInTable tokens);

}  // namespace tovimar
