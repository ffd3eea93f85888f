/*
 * Builds and sends the request that sets this device's badge back to 0 on the service host, and
 * shows the icon badge number in the page. sendBadgeReset gathers the token and three stored
 * settings into a BadgeReset. updateBadgeNumberRequest turns that into a POST, taking its body
 * from updateBadgeNumberBody. serviceHost supplies the host name for both the XML namespace and
 * the address.
 */
#include "notifications/BadgeCount.h"

#include "common/AppSettings.h"
#include "common/PageCall.h"
#include "common/SoapFrame.h"
#include "common/XmlText.h"
#include "notifications/SaveDataInTable.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"

namespace tovimar {

namespace {
// The sub-domain comes first, then a dot, then the reseller's domain: "a" and "b" give "a.b".
std::string serviceHost(const BadgeReset& b) { return b.servernamekulo + "." + b.reseller; }
}  // namespace

void showBadge(const PageCalls& page) {
    auto badge = platform::ui::Application::shared().applicationIconBadgeNumber();
    if (badge < 1) return;
    page(pageCall(kShowBadgeCall, badge));
}

std::string updateBadgeNumberBody(const BadgeReset& b) {
    // The namespace repeats the host, so it differs per reseller; it is escaped because it goes
    // into an attribute value.
    std::string ns = "http://" + serviceHost(b) + "/services/soap#updateBadgeNumber/";
    std::string operation = "<updateBadgeNumber xmlns=\"" + escapeXmlText(ns) + "\">";
    // The badge number is fixed at "0", so this body can only reset the count.
    operation += soapElement("badgeNumber", "0");
    operation += soapElement("appId", b.appId);
    operation += soapElement("deviceType", "iOS");
    operation += soapElement("deviceToken", b.token);
    operation += "</updateBadgeNumber>";
    return soapEnvelope(operation);
}

platform::HttpRequest updateBadgeNumberRequest(const BadgeReset& b) {
    std::string host = serviceHost(b);
    return soapRequest(settings::resellerServiceUrl(host, "/services/soap#updateBadgeNumber/"),
                       "http://" + host + "/services/soap#addDeviceToken/", updateBadgeNumberBody(b));
}

bool sendBadgeReset(SaveDataInTable tokens) {
    auto& defaults = platform::UserDefaults::standard();
    BadgeReset b;
    b.token = tokens.fetchDeviceTokenText();
    // value_or("") turns a missing key into an empty string, which the check below counts as not
    // configured.
    b.appId = defaults.stringForKey("appID").value_or("");
    b.reseller = defaults.stringForKey("reseller").value_or("");
    b.servernamekulo = defaults.stringForKey("servernamekulo").value_or("");
    // Without a token there is nothing to reset; without a configured host the
    // request would name a host nobody chose.
    if (b.token.empty() || b.reseller.empty() || b.servernamekulo.empty()) return false;
    // The reply of sendSoapRequest is not examined, so true means the request was sent, not that
    // the server accepted it.
    sendSoapRequest(updateBadgeNumberRequest(b));
    return true;
}

}  // namespace tovimar
