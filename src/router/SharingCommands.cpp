// The sharing and social-network account commands. `coloringbooksu` saves the
// page's picture to the photo album, then offers it on the share sheet.
// `facebooklogin` and `social` sign the user in (unless an access token is
// kept already) and hand the page the user's name, e-mail address and id;
// every failure on the way is an alert, and the page's loader is hidden.
// `facebooklogout` signs the user out and forgets the token. The token itself
// is never logged, shown or handed to the page.

#include "router/SharingCommands.h"

#include <nlohmann/json.hpp>

#include "app/MainViewController.h"
#include "common/PageCall.h"
#include "platform/core/Log.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/Crypto.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "router/CommandContext.h"

namespace tovimar {

namespace router::sharing {

namespace {

using platform::localized;
using platform::SocialNetworkClient;

constexpr std::string_view kPictureMarker = "booksu";
const std::vector<std::string> kReadPermissions = {"public_profile", "email", "user_friends"};

// An alert "Error" with `message`, then the page's loader hidden.
template <class Screen>
void loginFailed(Screen& main, const std::string& message) {
    platform::ui::AlertView::make(localized("Error"), localized(message), {}, localized("ok"))->show();
    main.evaluatePageCall(pageCall("$('.tovimar-loader').hide();"));
}

// The user's text under `key` of a Graph answer ("" when it is missing or no text).
std::string userText(const nlohmann::json& user, const char* key) {
    auto it = user.find(key);
    return it != user.end() && it->is_string() ? it->get<std::string>() : "";
}

// Asks the social network for the signed-in user; `social` picks the page's answer.
void lookUpUser(MainViewController& main, bool social) {
    auto& client = SocialNetworkClient::shared();
    if (!client.currentAccessToken()) return;
    std::weak_ptr<MainViewController> screen = std::static_pointer_cast<MainViewController>(main.shared_from_this());
    client.startGraphRequest(
        "me", {{"fields", "id, name, email"}},
        [screen, social](const nlohmann::json& user, std::optional<std::string> error) {
            auto main = screen.lock();
            if (!main) return;
            if (error) {
                platform::debugLog("user lookup failed: %s", error->c_str());
                loginFailed(*main, "unknown error");
                return;
            }
            std::string email = userText(user, "email"), id = userText(user, "id"), name = userText(user, "name");
            if (email.empty()) {
                loginFailed(*main, "Facebook email is not verified");
                return;
            }
            main->evaluatePageCall(social ? pageCall("loadFBUser_social('%@','%@','%@')", name, email, id)
                                          : pageCall("loadFBUser('%@','%@','%@')", name, email, id));
        });
}

// Signs the user in unless a token is kept, then looks the user up.
void logInAndLookUp(CommandContext& main, void (MainViewController::*lookup)()) {
    auto& client = SocialNetworkClient::shared();
    if (client.currentAccessToken()) {
        platform::debugLog("an access token is kept; the user is looked up");
        (main.mainScreen().get()->*lookup)();
        return;
    }
    std::weak_ptr<MainViewController> screen = main.mainScreen();
    client.logInWithReadPermissions(kReadPermissions, [screen, lookup](const platform::SocialLoginResult& result,
                                                                       std::optional<std::string> error) {
        auto main = screen.lock();
        if (!main) return;
        if (error)
            loginFailed(*main, "Login process error");
        else if (result.cancelled)
            loginFailed(*main, "User cancelled login");
        else if (result.grantedPermissions.count("email"))
            ((*main).*lookup)();
        else
            loginFailed(*main, "privacy settings error");
    });
}

// ---- handlers ----

void coloringbooksu(CommandContext& main, const CommandRequest& command) {
    auto picture = sharedPicture(command.absolute);
    if (!picture) {
        platform::debugLog("coloringbooksu: the payload is no picture");
        return;
    }
    std::weak_ptr<MainViewController> screen = main.mainScreen();
    platform::PhotoAlbum::current().writeImageToSavedPhotosAlbum(
        *picture, 0, [screen, picture](std::optional<std::string>, std::optional<std::string> error) {
            if (error) {
                platform::debugLog("coloringbooksu: %s", error->c_str());
                return;
            }
            if (auto main = screen.lock()) main->socialShareimage(picture, "");
        });
}

void facebooklogout(CommandContext&, const CommandRequest&) {
    auto& client = SocialNetworkClient::shared();
    client.logOut();
    client.clearAccessToken();
}

void facebooklogin(CommandContext& main, const CommandRequest&) {
    logInAndLookUp(main, &MainViewController::fetchUserInfo);
}

void social(CommandContext& main, const CommandRequest&) {
    logInAndLookUp(main, &MainViewController::fetchUserInfo1);
}

}  // namespace

std::optional<platform::ui::Image> sharedPicture(std::string_view absolute) {
    auto at = absolute.find(kPictureMarker);
    if (at == std::string_view::npos) return std::nullopt;
    return platform::ui::Image::fromData(
        platform::crypto::base64DecodeLenient(absolute.substr(at + kPictureMarker.size())));
}

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {
        {"coloringbooksu", &coloringbooksu},
        {"facebooklogout", &facebooklogout},
        {"facebooklogin", &facebooklogin},
        {"social", &social},
    };
    return list;
}

}  // namespace router::sharing

void MainViewController::fetchUserInfo() { router::sharing::lookUpUser(*this, false); }

void MainViewController::fetchUserInfo1() { router::sharing::lookUpUser(*this, true); }

}  // namespace tovimar
