/*
 * Builds the addDeviceToken registration. deviceTokenRegistration gathers the token, app id,
 * stored position, keychain identifier and locale country into a DeviceTokenRegistration.
 * addDeviceTokenBody wraps these in a SOAP envelope, and addDeviceTokenRequest posts it to the
 * host that registrationHost joins. deviceTokenText produces the token text the registration
 * carries.
 */
#include "notifications/PushRegistration.h"

#include <cstdio>

#include "common/AppSettings.h"
#include "common/DeviceIdentifier.h"
#include "common/SoapFrame.h"
#include "common/XmlText.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/PushService.h"
#include "platform/text/Locale.h"
#include "platform/text/TextPieces.h"

namespace tovimar {

namespace {
// The float read from user defaults is widened to double for formatting, so its precision is that
// of the stored float.
std::string sixDecimals(float value) { return platform::formatNumber(static_cast<double>(value)); }
}  // namespace

std::string deviceTokenText(const std::string& tokenBytes) {
    std::string text = platform::dataDescription(tokenBytes);
    // Example: "<0a1b2c3d 4e5f>" becomes "0a1b2c3d4e5f".
    std::erase_if(text, [](char c) { return c == '<' || c == ' ' || c == '>'; });
    return text;
}

// No dot is added here because resellerInitial carries its own trailing dot; an empty one gives
// the bare reseller domain.
std::string registrationHost(const DeviceTokenRegistration& r) { return r.resellerInitial + r.reseller; }

std::string addDeviceTokenBody(const DeviceTokenRegistration& r) {
    // The namespace, and the SOAP action in addDeviceTokenRequest, name "/services/soap", while
    // the request itself goes to "/services/angular-soap".
    std::string ns = "http://" + registrationHost(r) + "/services/soap#addDeviceToken/";
    std::string operation = "<addDeviceToken xmlns=\"" + escapeXmlText(ns) + "\">";
    operation += soapElement("deviceToken", r.token);
    operation += soapElement("appId", r.appId);
    // deviceType and badge are fixed; only the other elements vary with the registration.
    operation += soapElement("deviceType", "iOS");
    operation += soapElement("deviceId", r.deviceId);
    operation += soapElement("badge", "1");
    operation += soapElement("latitude", r.latitude);
    operation += soapElement("longitude", r.longitude);
    operation += soapElement("country", r.country);
    operation += soapElement("countryCode", r.countryCode);
    operation += "</addDeviceToken>";
    return soapEnvelope(operation);
}

platform::HttpRequest addDeviceTokenRequest(const DeviceTokenRegistration& r) {
    std::string host = registrationHost(r);
    return soapRequest(settings::resellerServiceUrl(host, "/services/angular-soap#addDeviceToken/"),
                       "http://" + host + "/services/soap#addDeviceToken/", addDeviceTokenBody(r));
}

DeviceTokenRegistration deviceTokenRegistration(const std::string& token, const std::string& appId,
                                                const std::string& resellerInitial, const std::string& reseller) {
    auto& defaults = platform::UserDefaults::standard();
    DeviceTokenRegistration r;
    r.token = token;
    r.appId = appId;
    r.latitude = sixDecimals(defaults.floatForKey("latitude"));
    r.longitude = sixDecimals(defaults.floatForKey("longitude"));
    r.deviceId = keychainDeviceIdentifier();
    r.countryCode = platform::currentCountryCode();
    // The name is derived from the code just read, so country and countryCode always describe the
    // same country.
    r.country = platform::displayNameForCountryCode(r.countryCode);
    r.resellerInitial = resellerInitial;
    r.reseller = reseller;
    return r;
}

}  // namespace tovimar
