#pragma once
// The push-notification service, simulated. The application object tells it
// when the app asks for remote-notification registration (the older call with
// notification types, or the newer one after user-notification settings); it
// answers through the application delegate on a later turn with the device
// token the host or a test chose, or with a failure, and keeps a registration
// waiting while neither is chosen. It also delivers push payloads to the
// running app as the platform would, with a completion handler.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/ui/Error.h"

namespace platform {

// The results a delegate hands to a push's completion handler.
namespace fetch_result {
constexpr int NewData = 0;
constexpr int NoData = 1;
constexpr int Failed = 2;
}  // namespace fetch_result

// The platform's text for a piece of data: its bytes as lower-case hex digits,
// in groups of four bytes separated by blanks, between angle brackets
// ("<0a1b2c3d 4e5f>").
std::string dataDescription(const std::string& bytes);

class PushService {
public:
    static PushService& current();

    // One registration the app asked for.
    struct Registration {
        bool legacy = false;  // the older call with types; otherwise the newer call
        unsigned types = 0;   // the notification types in force (badge 1, sound 2, alert 4)
    };
    const std::vector<Registration>& registrations() const { return registrations_; }

    // The token the service hands out (raw bytes). A registration waiting for an
    // answer gets it on the next turn; when the app is registered already, the
    // new token reaches it too, as when the service changes a device's token.
    void setDeviceToken(std::string bytes);
    // The same from hexadecimal text (blanks and angle brackets allowed, as the
    // platform prints data). False, changing nothing, when it is not whole bytes of hex.
    bool setDeviceTokenHex(const std::string& hex);
    // Registrations fail with `error` from now on (a waiting one on the next turn).
    void setRegistrationFailure(ui::Error error);
    const std::optional<std::string>& deviceToken() const { return token_; }

    // Called by the application object.
    void registrationRequested(bool legacy, unsigned types);

    // Delivers `payload` to the running app: the delegate's entry with a
    // completion handler, or the older entry when the delegate does not take the
    // newer one. Gives the result the completion handler was called with, or no
    // value when it was not called (or the older entry took the push).
    std::optional<int> deliver(const nlohmann::json& payload);
    // Every completion result, in order of delivery.
    const std::vector<int>& completionResults() const { return completions_; }

private:
    void answerOnNextTurn();

    std::vector<Registration> registrations_;
    std::optional<std::string> token_;
    std::optional<ui::Error> failure_;
    bool registered_ = false;  // the app asked at least once
    std::vector<int> completions_;
};

}  // namespace platform
