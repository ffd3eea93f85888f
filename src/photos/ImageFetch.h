#pragma once
// One picture fetched over the network for a photo screen: a connection of its
// own with a receive buffer of its own, so a fetch that is still on its way can
// never fill or show another's bytes. Only http and https addresses are
// fetched, with the image loader's time-out and size cap. The screen keeps the
// fetch under way and cancels it when it no longer wants the picture; a
// cancelled or dropped fetch reports nothing.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/UrlConnection.h"

namespace tovimar::photos {

class ImageFetch : public platform::UrlConnectionDelegate, public std::enable_shared_from_this<ImageFetch> {
    struct Passkey {};

public:
    // Runs once on the main run loop: the body received (possibly empty) when
    // the load finished, none when it failed.
    using Done = std::function<void(const std::optional<std::string>& body)>;

    // Starts fetching `address`; none (and nothing started) when it is not an
    // http or https address.
    static std::shared_ptr<ImageFetch> start(const std::string& address, Done done);
    ImageFetch(Passkey, Done done);
    ~ImageFetch() override;

    // Stops the fetch; `done` is not called.
    void cancel();
    // Bytes received so far.
    std::size_t received() const { return buffer_.size(); }

    // The connection's events: a response starts an empty buffer, data is
    // appended, the end hands the buffer over, a failure reports none.
    void didReceiveResponse(platform::UrlConnection&, const platform::HttpResponse&) override;
    void didReceiveData(platform::UrlConnection&, const std::string& data) override;
    void didFinishLoading(platform::UrlConnection&) override;
    void didFailWithError(platform::UrlConnection&, const platform::UrlError& error) override;

private:
    void report(const std::optional<std::string>& body);
    std::shared_ptr<platform::UrlConnection> connection_;
    std::string buffer_;
    Done done_;
};

}  // namespace tovimar::photos
