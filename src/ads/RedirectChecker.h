#pragma once
// The redirect check of an ad's click address: one request for the address,
// whose first redirect is reported (not followed) and whose direct answer is
// handed over with its type, so the ad browser can show it without fetching
// it again. It runs without a screen and keeps itself alive until it has
// reported.

#include <memory>
#include <string>

#include "platform/net/Url.h"
#include "platform/net/UrlConnection.h"
#include "platform/services/KeepAlive.h"
#include "platform/ui/Error.h"

namespace tovimar {

class RedirectChecker;

class RedirectCheckerDelegate {
public:
    virtual ~RedirectCheckerDelegate() = default;
    virtual void detectedRedirectionTo(RedirectChecker& checker, const std::string& url) = 0;
    virtual void didFinishWithData(RedirectChecker& checker, const std::string& data) = 0;
    virtual void didFailWithError(RedirectChecker& checker, const platform::ui::Error& error) {}
};

class RedirectChecker : public platform::UrlConnectionDelegate, public std::enable_shared_from_this<RedirectChecker> {
    struct Passkey {};

public:
    // Starts the check of `url` at once, with the header "User-Agent".
    static std::shared_ptr<RedirectChecker> initWithURL(const platform::Url& url, const std::string& userAgent,
                                                        std::weak_ptr<RedirectCheckerDelegate> delegate);
    RedirectChecker(Passkey, std::weak_ptr<RedirectCheckerDelegate> delegate) : delegate_(std::move(delegate)) {}

    const std::string& mimeType() const { return mimeType_; }
    const std::string& textEncodingName() const { return textEncodingName_; }
    const std::string& receivedData() const { return receivedData_; }

    // The connection's reports.
    std::optional<platform::HttpRequest> willSendRequest(platform::UrlConnection& connection,
                                                         const platform::HttpRequest& request,
                                                         const platform::HttpResponse& redirectResponse) override;
    void didReceiveResponse(platform::UrlConnection& connection, const platform::HttpResponse& response) override;
    void didReceiveData(platform::UrlConnection& connection, const std::string& data) override;
    void didFinishLoading(platform::UrlConnection& connection) override;
    void didFailWithError(platform::UrlConnection& connection, const platform::UrlError& error) override;

private:
    // Ends the check: the connection goes, and so does this checker's hold
    // (the checker itself at the next turn).
    void release();

    std::weak_ptr<RedirectCheckerDelegate> delegate_;
    std::shared_ptr<platform::UrlConnection> connection_;
    std::string receivedData_;
    std::string mimeType_;
    std::string textEncodingName_;
    bool reported_ = false;
    // Held from the start of the check until it reports.
    platform::KeepAlive::Hold hold_;
};

}  // namespace tovimar
