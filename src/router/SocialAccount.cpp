/*
 * Signs the user in to the social network with read permissions, then asks the Graph API for the
 * user's id, name and email, and answers the page with one of two JavaScript calls. When a token
 * is already held, logInAndLookUp skips the sign-in. Otherwise it checks the login result in
 * order: error, then cancel, then whether the email permission was granted. Every callback holds
 * the account weakly, so an answer that arrives after the router state dropped the account does
 * nothing. Every failure passes through loginFailed, which shows an alert and hides the page's
 * loader.
 */
#include "router/SocialAccount.h"

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/PageCall.h"
#include "platform/core/Log.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "router/CommandContext.h"
#include "router/RouterState.h"

namespace tovimar::router {

namespace {

using platform::localized;
using platform::SocialNetworkClient;

// Of these permissions, only email is checked by logInAndLookUp before it looks the user up.
const std::vector<std::string> kReadPermissions = {"public_profile", "email", "user_friends"};

// The user's text under `key` of a Graph answer ("" when it is missing or no text).
std::string userText(const nlohmann::json& user, const char* key) {
    auto it = user.find(key);
    // Only string values count. For example, {"id": 42} gives "" for "id".
    return it != user.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

std::shared_ptr<SocialAccount> SocialAccount::of(CommandContext& main) {
    return main.state().keep<SocialAccount>(main);
}

void SocialAccount::loginFailed(const char* message) {
    platform::ui::AlertView::make(localized("Error"), localized(message), {}, localized("ok"))->show();
    // Hides the loader so the page stops waiting after a failure.
    main_.evaluatePageCall(pageCall("$('.tovimar-loader').hide();"));
}

void SocialAccount::fetchUserInfo() { lookUpUser(false); }

void SocialAccount::fetchUserInfo1() { lookUpUser(true); }

void SocialAccount::lookUpUser(bool social) {
    auto& client = SocialNetworkClient::shared();
    // Without a token nothing happens: there is no alert, and the loader stays as it is.
    if (!client.currentAccessToken()) return;
    std::weak_ptr<SocialAccount> weak = weak_from_this();
    client.startGraphRequest(
        "me", {{"fields", "id, name, email"}},
        [weak, social](const nlohmann::json& user, std::optional<std::string> error) {
            auto self = weak.lock();
            if (!self) return;
            if (error) {
                platform::debugLog("user lookup failed: %s", error->c_str());
                self->loginFailed("unknown error");
                return;
            }
            std::string email = userText(user, "email"), id = userText(user, "id"), name = userText(user, "name");
            // A missing or empty email stops here, while an empty id or name still reaches the
            // page.
            if (email.empty()) {
                self->loginFailed("Facebook email is not verified");
                return;
            }
            self->main_.evaluatePageCall(social ? pageCall("loadFBUser_social('%@','%@','%@')", name, email, id)
                                                : pageCall("loadFBUser('%@','%@','%@')", name, email, id));
        });
}

void SocialAccount::logInAndLookUp(LookUp lookUp) {
    auto& client = SocialNetworkClient::shared();
    // On this path no permission is checked, and the look-up runs directly from here.
    if (client.currentAccessToken()) {
        platform::debugLog("an access token is kept; the user is looked up");
        (this->*lookUp)();
        return;
    }
    std::weak_ptr<SocialAccount> weak = weak_from_this();
    client.logInWithReadPermissions(
        kReadPermissions, [weak, lookUp](const platform::SocialLoginResult& result, std::optional<std::string> error) {
            auto self = weak.lock();
            if (!self) return;
            // Order matters: an error wins over a cancel flag, and only a granted email permission
            // leads to the look-up.
            if (error)
                self->loginFailed("Login process error");
            else if (result.cancelled)
                self->loginFailed("User cancelled login");
            else if (result.grantedPermissions.count("email"))
                ((*self).*lookUp)();
            else
                self->loginFailed("privacy settings error");
        });
}

}  // namespace tovimar::router
