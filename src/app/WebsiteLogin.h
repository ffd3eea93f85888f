#pragma once
// The HTTP login of password-protected websites, a role of the main screen: it
// starts the login connections, is their delegate, shows the login alerts and
// answers them, and is the delegate of the other alerts the main screen shows
// (those only close). It keeps the login state (below) and which host each
// login alert on screen was shown for.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/UrlConnection.h"
#include "platform/ui/Alert.h"

namespace tovimar {

class MainViewController;

// The state of the HTTP login of protected sites.
struct LoginState {
    // 1 before a protected site; 11 while one opens; 0 once it has loaded
    // (every later navigation then probes for a login).
    int authVisitWebsite = 1;
    bool m_bIsAuthWebsiteOpen = false;
    // Set by `authenticatewebsites`: challenges are answered from then on.
    bool authflag2times = false;
    // The last challenge received, and what the user typed for it.
    std::optional<platform::AuthChallenge> challengeAuth;
    std::string outhUserName, outhPassword;
    // The protected site's address as the page gave it.
    std::string AuthenticateUrl;
    // The login alert on screen, if any.
    std::shared_ptr<platform::ui::AlertView> filenameDialog;
};

class WebsiteLogin : public platform::UrlConnectionDelegate, public platform::ui::AlertViewDelegate {
public:
    explicit WebsiteLogin(MainViewController& screen) : screen_(screen) {}
    WebsiteLogin(const WebsiteLogin&) = delete;
    WebsiteLogin& operator=(const WebsiteLogin&) = delete;

    // Starts a login connection for `url` (web addresses only) with this object
    // as its delegate.
    void startLoginConnection(const std::string& url);
    // Shows a login-and-password alert answered by this object. The alert names
    // the host of the last challenge received, and what the user types into it
    // answers only challenges of that host; shown while no challenge is
    // waiting, it names no host and answers none.
    std::shared_ptr<platform::ui::AlertView> showLoginAlert(const std::string& title, const std::string& message,
                                                            const std::string& cancelButton,
                                                            const std::string& otherButton);
    // Answers `challenge` with the user name and password, kept for the session.
    void handleChallenge(const platform::AuthChallenge& challenge, const std::string& user,
                         const std::string& password);
    // Takes the login alert on screen off the screen and forgets it, without
    // answering anything.
    void dropLoginAlert(bool animated);

    // `authenticatewebsites`: challenges are answered from now on.
    void answerChallenges() { state_.authflag2times = true; }
    // The website view opens the protected site `address`: the login
    // connection to `loginUrl` starts.
    void openProtectedSite(const std::string& address, const std::string& loginUrl);
    // The website view finished a load: true (once) when it was the protected
    // site that opened.
    bool protectedSiteLoaded();
    // Back to "no protected site" (the view load, `removewebsite`).
    void resetVisits() { state_.authVisitWebsite = 1; }

    const LoginState& state() const { return state_; }
    // Tests set a state up directly; the app changes it only through the steps above.
    LoginState& stateForTesting() { return state_; }

    // The login connections.
    void didReceiveAuthenticationChallenge(platform::UrlConnection& connection,
                                           const platform::AuthChallenge& challenge) override;
    void didReceiveResponse(platform::UrlConnection& connection, const platform::HttpResponse& response) override;
    bool connectionShouldUseCredentialStorage(platform::UrlConnection& connection) override { return true; }

    // The screen's alerts: the second button of a login alert answers the
    // challenge; every other button and alert only closes.
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

private:
    // Where a login alert's answer may go: the protection space of the challenge
    // it named, none for an alert shown while no challenge waited.
    struct LoginAlert {
        std::weak_ptr<platform::ui::AlertView> alert;
        std::optional<platform::ProtectionSpace> space;
    };
    std::optional<platform::ProtectionSpace> loginAlertSpace(const platform::ui::AlertView& alert) const;
    void forgetLoginAlert(const platform::ui::AlertView& alert);
    // Shows "Authentication Required" and keeps it as the screen's login alert.
    void showAuthenticationRequired();
    // This object as a delegate: it lives as long as the screen that holds it.
    template <class Delegate>
    std::weak_ptr<Delegate> asDelegate();

    MainViewController& screen_;
    LoginState state_;
    std::vector<LoginAlert> loginAlerts_;
};

}  // namespace tovimar
