// Scenario commands of the push service: the token the service hands the app
// (or a refused registration), and push payloads delivered to the running app.

#include <nlohmann/json.hpp>

#include "host/Host.h"
#include "platform/services/PushService.h"
#include "platform/text/Json.h"

namespace tovimar::host {

namespace {

// Any code other than the three named fetch results prints unknown instead of failing the line.
const char* resultName(int result) {
    switch (result) {
        case platform::fetch_result::NewData: return "new data";
        case platform::fetch_result::NoData: return "no data";
        case platform::fetch_result::Failed: return "failed";
    }
    return "unknown";
}

// The text must parse as JSON and be an object; read.fault explains only a parse failure, so valid
// JSON that is not an object, such as [1], fails with no reason. An empty result from deliver
// means the app never called its completion handler.
bool push(Scenario& s, const Arguments& args) {
    auto read = platform::readJson(args.text());
    if (!read.value || !read.value->is_object()) {
        std::string why = read.value ? "" : " (the text " + read.fault + ")";
        s.fail("push needs a JSON object, such as {\"aps\":{\"alert\":\"Hello\"}}" + why);
        return false;
    }
    const platform::Json& payload = *read.value;
    auto result = platform::PushService::current().deliver(payload);
    if (result)
        s.out() << "  completion: " << resultName(*result) << "\n";
    else
        s.out() << "  completion not called\n";
    settle();
    return true;
}

bool token(Scenario& s, const Arguments& args) {
    auto& service = platform::PushService::current();
    // Read before the token changes, so the printed line tells whether the app had registered
    // already or the answer waits for its registration.
    bool registered = !service.registrations().empty();
    const std::string value = args.text();
    if (value == "fail") {
        // fail stores a refusal with domain PushErrorDomain and code 3000; any other text must be
        // accepted by setDeviceTokenHex, or the line fails before printing.
        service.setRegistrationFailure({"PushErrorDomain", 3000, "no valid push entitlement for this app", ""});
    } else if (!service.setDeviceTokenHex(value)) {
        s.fail("token needs whole bytes of hexadecimal digits, or fail");
        return false;
    }
    // The token is a secret of the device: it is never printed.
    s.out() << (registered ? "  the service answers the app's registration\n"
                           : "  the service answers when the app registers\n");
    settle();
    return true;
}

const HostCommands registration{
    {"push", "push JSON                 the push service delivers a payload to the app", &push},
    {"token", "token HEX|fail            the push service's device token, or refused registrations", &token},
};

}  // namespace

}  // namespace tovimar::host
