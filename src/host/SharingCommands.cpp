// Scenario commands for the sharing surfaces: the user's choice on the share
// sheet, on the open-in menu, and the answer to the social network's login.

#include <string>

#include "host/Host.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/ui/ActivitySheet.h"
#include "platform/ui/DocumentInteraction.h"

namespace tovimar::host {

namespace {

using namespace platform::ui;

std::string joined(const std::vector<std::string>& words) {
    std::string out;
    for (const auto& w : words) out += (out.empty() ? "" : ", ") + w;
    return out;
}

bool share(Scenario& s, const Arguments& args) {
    settle();
    const std::string rest = args.text();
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
    settle();
    return true;
}

bool openIn(Scenario& s, const Arguments& args) {
    settle();
    const std::string rest = args.text();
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
    settle();
    return true;
}

bool facebook(Scenario& s, const Arguments& args) {
    settle();
    using platform::SocialLoginAnswer;
    std::optional<SocialLoginAnswer> answer;
    const std::string& word = args[1];
    if (args.size() == 2 && args[0] == "answer") {
        if (word == "grant") answer = SocialLoginAnswer::Grant;
        if (word == "cancel") answer = SocialLoginAnswer::Cancel;
        if (word == "error") answer = SocialLoginAnswer::Error;
    }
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
        s.out() << "  the next login is answered " << word << "\n";
    }
    settle();
    return true;
}

const HostCommands registration{
    {"share", "share ACTIVITY|cancel     the user picks ACTIVITY on the share sheet (mail, copy-to-pasteboard...)",
     &share},
    {"open-in", "open-in APP|cancel        the user hands the file to APP in the open-in menu", &openIn},
    {"facebook", "facebook answer grant|cancel|error  the user answers the social network's login", &facebook},
};

}  // namespace

}  // namespace tovimar::host
