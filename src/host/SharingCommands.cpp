// Scenario commands for the sharing surfaces: the user's choice on the share
// sheet, on the open-in menu, and the answer to the social network's login.

#include <functional>
#include <string>

#include "host/AreaCommands.h"
#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/ui/ActivitySheet.h"
#include "platform/ui/DocumentInteraction.h"

namespace tovimar::host {

namespace {

using namespace platform::ui;

platform::RunLoop& loop() { return platform::Environment::current().runLoop(); }

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

bool chooseShareActivity(Scenario& s, const std::string& rest) {
    loop().runUntilIdle();
    auto sheet = ActivityViewController::visibleSheet();
    if (!sheet) {
        s.fail("no share sheet is shown");
        return false;
    }
    bool ok = rest == "cancel" ? sheet->cancel() : sheet->chooseActivity(rest);
    if (!ok) {
        s.fail("the share sheet offers no '" + rest + "' (it offers " + joined(sheet->availableActivityTypes()) +
               ", or cancel)");
        return false;
    }
    loop().runUntilIdle();
    return true;
}

bool chooseOpenInApp(Scenario& s, const std::string& rest) {
    loop().runUntilIdle();
    auto menus = DocumentInteractionController::visibleMenus();
    if (menus.empty()) {
        s.fail("no open-in menu is shown");
        return false;
    }
    auto menu = menus.back();
    bool ok = rest == "cancel" ? menu->cancel() : menu->chooseApp(rest);
    if (!ok) {
        s.fail("the open-in menu offers no '" + rest + "' (it offers " + joined(menu->offeredApps()) + ", or cancel)");
        return false;
    }
    loop().runUntilIdle();
    return true;
}

bool answerSocialLogin(Scenario& s, const std::string& rest) {
    loop().runUntilIdle();
    using platform::SocialLoginAnswer;
    std::optional<SocialLoginAnswer> answer;
    if (rest == "answer grant") answer = SocialLoginAnswer::Grant;
    if (rest == "answer cancel") answer = SocialLoginAnswer::Cancel;
    if (rest == "answer error") answer = SocialLoginAnswer::Error;
    if (!answer) {
        s.fail("facebook needs 'answer grant', 'answer cancel' or 'answer error'");
        return false;
    }
    auto& client = platform::SocialNetworkClient::shared();
    if (client.loginPending()) {
        client.answerLogin(*answer);
    } else {
        // No login is shown yet: the next one gets this answer.
        client.setNextLoginAnswer(answer);
        s.out() << "  the next login is answered " << rest.substr(7) << "\n";
    }
    loop().runUntilIdle();
    return true;
}

}  // namespace

void addSharingCommands(Scenario& s) {
    using namespace std::placeholders;
    s.addCommand("share", "share ACTIVITY|cancel     the user picks ACTIVITY on the share sheet (mail, copy-to-pasteboard...)",
                 std::bind(chooseShareActivity, std::ref(s), _1));
    s.addCommand("open-in", "open-in APP|cancel        the user hands the file to APP in the open-in menu",
                 std::bind(chooseOpenInApp, std::ref(s), _1));
    s.addCommand("facebook", "facebook answer grant|cancel|error  the user answers the social network's login",
                 std::bind(answerSocialLogin, std::ref(s), _1));
}

namespace {
const HostCommands registration(addSharingCommands);
}  // namespace

}  // namespace tovimar::host
