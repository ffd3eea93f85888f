#pragma once
// The social-network account of `facebooklogin` and `social`: the user signs
// in (unless an access token is kept already) and the page gets the user's
// name, e-mail address and id, as "loadFBUser" (`fetchUserInfo`) or
// "loadFBUser_social" (`fetchUserInfo1`). Every failure on the way is an alert,
// and the page's loader is hidden. The token itself is never logged, shown or
// handed to the page. The router's state holds one, made on first use; the
// main screen's look-ups of these names forward here.

#include <memory>

namespace tovimar::router {

class CommandContext;

class SocialAccount : public std::enable_shared_from_this<SocialAccount> {
public:
    explicit SocialAccount(CommandContext& main) : main_(main) {}
    // The main screen's account.
    static std::shared_ptr<SocialAccount> of(CommandContext& main);

    // One of the two look-ups below.
    using LookUp = void (SocialAccount::*)();
    // Signs the user in unless a token is kept, then runs `lookUp`.
    void logInAndLookUp(LookUp lookUp);
    // Look up the signed-in user and answer the page with "loadFBUser" (the
    // first) or "loadFBUser_social" (the second); nothing without an access token.
    void fetchUserInfo();
    void fetchUserInfo1();
    // Nothing: the session is the social network's (the keychain keeps its token).
    std::string whatItKeeps() const { return {}; }

private:
    // Asks the social network for the signed-in user; `social` picks the page's answer.
    void lookUpUser(bool social);
    // An alert "Error" with `message`, then the page's loader hidden.
    void loginFailed(const char* message);

    CommandContext& main_;  // the main screen's, which outlives this account
};

}  // namespace tovimar::router
