/*
 * Fetches one picture over the network. start checks the address and opens a connection whose
 * delegate is the fetch itself. The delegate events collect the body in buffer_, and report hands
 * it to done once. cancel, or the fetch being destroyed, stops the connection.
 */
#include "photos/ImageFetch.h"

#include "platform/core/Log.h"
#include "platform/net/Url.h"
#include "platform/ui/ImageLoader.h"

namespace tovimar::photos {

std::shared_ptr<ImageFetch> ImageFetch::start(const std::string& address, Done done) {
    if (auto url = platform::Url::parse(address); !url || !url->isWebUrl()) {
        platform::debugLog("photos: not a web address; no picture fetched");
        return nullptr;
    }
    // Passkey is private, so only members can build a fetch, and it is always built as a shared
    // pointer, which shared_from_this in report requires.
    auto fetch = std::make_shared<ImageFetch>(Passkey{}, std::move(done));
    fetch->connection_ = platform::UrlConnection::start(platform::ui::ImageLoader::imageRequest(address), fetch);
    return fetch;
}

ImageFetch::ImageFetch(Passkey, Done done) : done_(std::move(done)) {}

ImageFetch::~ImageFetch() {
    if (connection_) connection_->cancel();
}

void ImageFetch::cancel() {
    // done_ is cleared first, so any connection event that still arrives after cancel reports
    // nothing.
    done_ = nullptr;
    if (connection_) connection_->cancel();
}

// A new response starts the body again from empty.
void ImageFetch::didReceiveResponse(platform::UrlConnection&, const platform::HttpResponse&) { buffer_.clear(); }

void ImageFetch::didReceiveData(platform::UrlConnection&, const std::string& data) { buffer_ += data; }

void ImageFetch::didFinishLoading(platform::UrlConnection&) { report(buffer_); }

void ImageFetch::didFailWithError(platform::UrlConnection&, const platform::UrlError& error) {
    platform::debugLog("photos: a picture failed to load (%d)", error.code);
    report(std::nullopt);
}

void ImageFetch::report(const std::optional<std::string>& body) {
    // done_ is moved out and set to null, so done runs at most once. keep holds the fetch alive
    // while done runs, because the callback may drop its owner's last pointer
    // (PhotoGalleryViewController::downloadEnded resets fetch_).
    auto done = std::move(done_);
    done_ = nullptr;
    auto keep = shared_from_this();
    if (done) done(body);
}

}  // namespace tovimar::photos
