#pragma once
// Push registration with the builder's server: the device token's text and the
// SOAP request `addDeviceToken` that reports it with the device's identifier,
// its last known position and its country.

#include <string>

#include "platform/net/Http.h"

namespace tovimar {

// The token text: the platform's text for the token data ("<0a1b2c3d 4e5f>")
// with every "<", blank and ">" removed, leaving two lower-case hex digits per byte.
std::string deviceTokenText(const std::string& tokenBytes);

// What `addDeviceToken` carries.
struct DeviceTokenRegistration {
    std::string token;
    std::string appId;
    std::string deviceId;
    std::string latitude;  // "%f" of the stored float
    std::string longitude;
    std::string country;          // the country's name in the user's language
    std::string countryCode;      // two letters, such as "US"
    std::string resellerInitial;  // the service sub-domain followed by "."
    std::string reseller;         // the reseller's domain
};

// The service host: the sub-domain and the reseller's domain joined by a full stop.
std::string registrationHost(const DeviceTokenRegistration& r);
// The envelope with the operation `addDeviceToken`; values escaped as XML text.
std::string addDeviceTokenBody(const DeviceTokenRegistration& r);
// The POST to "/services/angular-soap" on the service host.
platform::HttpRequest addDeviceTokenRequest(const DeviceTokenRegistration& r);

// The fields of this device for `token`, `appId` and the host parts: the
// device identifier from the keychain, `latitude` and `longitude` from user
// defaults, the current locale's country.
DeviceTokenRegistration deviceTokenRegistration(const std::string& token, const std::string& appId,
                                                const std::string& resellerInitial, const std::string& reseller);

}  // namespace tovimar
