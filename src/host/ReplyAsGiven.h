#pragma once
// A loopback server's reply body sent as it was given. The server library
// compresses a body set with `set_content` (gzip or Brotli) whenever the client
// accepts it, as the app's HTTP client does; compressing a large feed took most
// of a host run. A body handed over by a sized content provider goes out as
// it is, with its length, and still answers Range requests.

#include <memory>
#include <string>

#include <httplib.h>

namespace tovimar::host {

inline void setReplyAsGiven(httplib::Response& res, std::string body, const std::string& contentType) {
    if (body.empty()) {
        res.set_content(std::string(), contentType);  // nothing to compress
        return;
    }
    auto shared = std::make_shared<const std::string>(std::move(body));
    res.set_content_provider(shared->size(), contentType,
                             [shared](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                 return sink.write(shared->data() + offset, length);
                             });
}

}  // namespace tovimar::host
