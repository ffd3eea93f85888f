/*
 * Checks an ad's click address with one request that does not follow redirects and reports one
 * outcome to the delegate: the first redirect's target, the full body with its MIME type and
 * encoding, or an error. A KeepAlive hold keeps the checker alive after its creator drops it, and
 * release ends that hold. The reported_ flag makes release act only once.
 */
#include "ads/RedirectChecker.h"

#include "platform/core/Log.h"
#include "platform/services/KeepAlive.h"

namespace tovimar {

// The largest answer the check keeps; a longer one fails the check.
constexpr std::size_t kMaxCheckedBytes = 4u << 20;

std::shared_ptr<RedirectChecker> RedirectChecker::initWithURL(const platform::Url& url, const std::string& userAgent,
                                                              std::weak_ptr<RedirectCheckerDelegate> delegate) {
    auto checker = std::make_shared<RedirectChecker>(Passkey{}, std::move(delegate));
    // tapThrough discards the returned pointer, so this hold keeps the check running.
    checker->hold_ = platform::KeepAlive::current().keep(checker, "RedirectChecker");
    platform::HttpRequest request;
    request.url = url.absoluteString();
    request.header("User-Agent", userAgent);
    // Redirects come to willSendRequest instead of being followed.
    request.followRedirects = false;
    request.maxBodyBytes = kMaxCheckedBytes;
    checker->connection_ = platform::UrlConnection::start(std::move(request), checker);
    return checker;
}

void RedirectChecker::release() {
    // A second call does nothing, for example a callback that arrives after a redirect has been
    // reported.
    if (reported_) return;
    reported_ = true;
    connection_.reset();
    hold_.end();
}

std::optional<platform::HttpRequest> RedirectChecker::willSendRequest(platform::UrlConnection& connection,
                                                                      const platform::HttpRequest& request,
                                                                      const platform::HttpResponse&) {
    // The local reference keeps the checker alive while release ends the hold.
    auto keep = shared_from_this();
    // Only the first redirect is reported; it is not followed.
    connection.cancel();
    if (auto d = delegate_.lock()) d->detectedRedirectionTo(*this, request.url);
    release();
    return std::nullopt;
}

void RedirectChecker::didReceiveResponse(platform::UrlConnection&, const platform::HttpResponse& response) {
    // Stored for the delegate, which reads them in didFinishWithData.
    mimeType_ = response.mimeType();
    textEncodingName_ = response.textEncodingName();
}

// Chunks accumulate until the load finishes, and a body over the cap fails the check.
void RedirectChecker::didReceiveData(platform::UrlConnection&, const std::string& data) { receivedData_ += data; }

void RedirectChecker::didFinishLoading(platform::UrlConnection&) {
    auto keep = shared_from_this();
    if (auto d = delegate_.lock()) d->didFinishWithData(*this, receivedData_);
    release();
}

void RedirectChecker::didFailWithError(platform::UrlConnection&, const platform::UrlError& error) {
    auto keep = shared_from_this();
    platform::debugLog("the redirect check failed: %d %s", error.code, error.description.c_str());
    if (auto d = delegate_.lock())
        d->didFailWithError(*this, platform::ui::Error{platform::http_error::Domain, error.code, error.description,
                                                       error.failingUrl});
    release();
}

}  // namespace tovimar
