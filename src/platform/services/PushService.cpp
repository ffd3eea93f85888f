/*
 * Simulates the push service. The host sets a token or a failure, and the app's registration
 * requests are recorded and mark it registered. Once the app is registered and an answer exists,
 * each of these calls posts that answer to the application delegate on the next main-loop turn.
 * Setting a token clears any failure and the reverse, so an answer is one or the other. deliver()
 * calls the delegate synchronously and returns the completion result only if it was given during
 * that call.
 */
#include "platform/services/PushService.h"

#include <memory>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"

namespace platform {

// Example: bytes 0a 1b 2c 3d 4e give "<0a1b2c3d 4e>", and no bytes give "<>".
std::string dataDescription(const std::string& bytes) {
    static const char* const kDigits = "0123456789abcdef";
    std::string out = "<";
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (i > 0 && i % 4 == 0) out.push_back(' ');
        auto b = static_cast<unsigned char>(bytes[i]);
        out.push_back(kDigits[b >> 4]);
        out.push_back(kDigits[b & 0x0F]);
    }
    out.push_back('>');
    return out;
}

PushService& PushService::current() { return Environment::current().service<PushService>(); }

void PushService::setDeviceToken(std::string bytes) {
    token_ = std::move(bytes);
    failure_.reset();
    if (registered_) answerOnNextTurn();
}

// Example: "<0A1b 2c>" gives the bytes 0a 1b 2c. Digits pair up across blanks, so "0 a" is the
// byte 0a as well. Any other character, an odd number of digits, or no digits returns false before
// setDeviceToken, so nothing changes.
bool PushService::setDeviceTokenHex(const std::string& hex) {
    auto value = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    std::string bytes;
    int high = -1;
    for (char c : hex) {
        if (c == ' ' || c == '<' || c == '>') continue;
        int v = value(c);
        if (v < 0) return false;
        if (high < 0) {
            high = v;
        } else {
            bytes.push_back(static_cast<char>((high << 4) | v));
            high = -1;
        }
    }
    if (high >= 0 || bytes.empty()) return false;
    setDeviceToken(std::move(bytes));
    return true;
}

void PushService::setRegistrationFailure(ui::Error error) {
    failure_ = std::move(error);
    // The token is cleared, so answers from now on report the failure.
    token_.reset();
    if (registered_) answerOnNextTurn();
}

void PushService::registrationRequested(bool legacy, unsigned types) {
    registrations_.push_back({legacy, types});
    registered_ = true;
    // Every request is answered again with whatever is set now, so two requests give two delegate
    // calls.
    answerOnNextTurn();
}

void PushService::answerOnNextTurn() {
    if (!token_ && !failure_) return;  // the service has not answered yet
    // Values are copied at posting time, so a change before the turn does not alter this answer.
    auto token = token_;
    auto failure = failure_;
    RunLoop::main().post([token, failure] {
        auto& app = ui::Application::shared();
        auto delegate = app.delegate();
        if (!delegate) return;
        if (token)
            delegate->didRegisterForRemoteNotificationsWithDeviceToken(app, *token);
        else if (failure)
            delegate->didFailToRegisterForRemoteNotificationsWithError(app, *failure);
    });
}

std::optional<int> PushService::deliver(const nlohmann::json& payload) {
    record("push", payload.dump());
    auto& app = ui::Application::shared();
    auto delegate = app.delegate();
    if (!delegate) return std::nullopt;
    // Shared so the completion can write it even if it runs after deliver returns. In that case
    // deliver returns no value, but completionResults still gets the result.
    auto result = std::make_shared<std::optional<int>>();
    bool handled = delegate->didReceiveRemoteNotificationWithCompletion(app, payload, [this, result](int r) {
        // A completion handler is called once; later calls are ignored.
        if (*result) return;
        *result = r;
        completions_.push_back(r);
    });
    // The older entry is called only when the newer one returns false.
    if (!handled) delegate->didReceiveRemoteNotification(app, payload);
    return *result;
}

}  // namespace platform
