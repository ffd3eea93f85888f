// Scenario commands for the sharing surfaces: the user's choice on the share
// sheet and on the open-in menu; the social network's login answer, its user
// and whether the user is signed in already; and whether the photo album takes
// new pictures.

#include <optional>
#include <set>
#include <string>

#include "host/Host.h"
#include "platform/services/PhotoAlbum.h"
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
        s.fail("the share sheet offers no '" + shownInError(rest) + "' (it offers " +
               joined(sheet->availableActivityTypes()) + ", or cancel)");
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
        s.fail("the open-in menu offers no '" + shownInError(rest) + "' (it offers " + joined(menu->offeredApps()) +
               ", or cancel)");
        return false;
    }
    settle();
    return true;
}

// `facebook answer grant|no-email|cancel|error`: the user's answer to the
// login (no-email: granted, but without the e-mail address).
bool facebookAnswer(Scenario& s, const Arguments& args) {
    using platform::SocialLoginAnswer;
    std::optional<SocialLoginAnswer> answer;
    const std::string& word = args[1];
    if (args.size() == 2) {
        if (word == "grant" || word == "no-email") answer = SocialLoginAnswer::Grant;
        if (word == "cancel") answer = SocialLoginAnswer::Cancel;
        if (word == "error") answer = SocialLoginAnswer::Error;
    }
    if (!answer) {
        s.fail("facebook answer needs grant, no-email, cancel or error");
        return false;
    }
    auto& client = platform::SocialNetworkClient::shared();
    client.setDeclinedPermissions(word == "no-email" ? std::set<std::string>{"email"} : std::set<std::string>{});
    if (client.loginPending()) {
        client.answerLogin(*answer);
    } else {
        // No login is shown yet: the next one gets this answer.
        client.setNextLoginAnswer(answer);
        s.out() << "  the next login is answered " << word << "\n";
    }
    return true;
}

// `facebook user NAME EMAIL ID|error`: who the social network says the user is.
bool facebookUser(Scenario& s, const Arguments& args) {
    auto& client = platform::SocialNetworkClient::shared();
    if (args.size() == 2 && args[1] == "error") {
        client.setMeError("The user could not be looked up");
        return true;
    }
    if (args.size() != 4) {
        s.fail("facebook user needs NAME EMAIL ID (quoted texts may be empty) or error");
        return false;
    }
    client.setMeError(std::nullopt);
    client.setMeAnswer({{"name", args[1]}, {"email", args[2]}, {"id", args[3]}});
    return true;
}

// `facebook token on|off`: whether the user is signed in already.
bool facebookToken(Scenario& s, const Arguments& args) {
    auto on = args.size() == 2 ? onOff(args[1]) : std::nullopt;
    if (!on) {
        s.fail("facebook token needs on or off");
        return false;
    }
    auto& client = platform::SocialNetworkClient::shared();
    if (!*on) {
        client.clearAccessToken();
    } else if (!client.keepNewAccessToken()) {
        s.fail("the keychain could not keep the access token");
        return false;
    }
    return true;
}

bool facebook(Scenario& s, const Arguments& args) {
    settle();
    bool ok = false;
    if (args[0] == "answer")
        ok = facebookAnswer(s, args);
    else if (args[0] == "user")
        ok = facebookUser(s, args);
    else if (args[0] == "token")
        ok = facebookToken(s, args);
    else
        s.fail("facebook needs answer, user or token");
    settle();
    return ok;
}

// `album refuse|accept`: whether the photo album takes new pictures.
bool album(Scenario& s, const Arguments& args) {
    const std::string word = args.text();
    if (word != "refuse" && word != "accept") {
        s.fail("album needs refuse or accept");
        return false;
    }
    platform::PhotoAlbum::current().setWritesFail(word == "refuse");
    return true;
}

const HostCommands registration{
    {"share", "share ACTIVITY|cancel     the user picks ACTIVITY on the share sheet (mail, copy-to-pasteboard...)",
     &share},
    {"open-in", "open-in APP|cancel        the user hands the file to APP in the open-in menu", &openIn},
    {"facebook",
     "facebook answer grant|no-email|cancel|error  the user answers the social network's login\n"
     "  facebook user NAME EMAIL ID|error  who the social network says the user is\n"
     "  facebook token on|off     the user is signed in to the social network already, or not",
     &facebook},
    {"album", "album refuse|accept       the photo album refuses new pictures, or takes them", &album},
};

}  // namespace

}  // namespace tovimar::host
