#pragma once
// The device's advertising identifier and the user's "limit ad tracking"
// switch, simulated. The identifier is one per environment (a fixed one unless
// the host or a test sets another); the switch is on (tracking allowed) until
// the host or a test turns it off.

#include <string>

namespace platform {

class AdvertisingIdentifierManager {
public:
    static AdvertisingIdentifierManager& sharedManager();

    // The identifier as upper-case UUID text. The platform hands it out
    // whatever the switch says; honouring the switch is the app's duty.
    const std::string& advertisingIdentifier() const { return identifier_; }
    void setAdvertisingIdentifier(std::string identifier) { identifier_ = std::move(identifier); }
    bool isAdvertisingTrackingEnabled() const { return trackingEnabled_; }
    void setAdvertisingTrackingEnabled(bool enabled) { trackingEnabled_ = enabled; }

private:
    std::string identifier_ = "3F2504E0-4F89-41D3-9A0C-0305E82C3301";
    bool trackingEnabled_ = true;
};

}  // namespace platform
