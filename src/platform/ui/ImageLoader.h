#pragma once
// The image loader for image views: shows a placeholder at once, fetches the
// picture asynchronously on the HTTP client and shows it when it arrives. It
// also fetches pictures and bytes for a caller that keeps them. Nothing here
// waits for the network: a screen shows at once and its pictures fill in.
// Only http and https addresses are fetched. Each fetch has a time-out and a
// size cap (settings "images.loadTimeout", seconds, default 30, and
// "images.maxBytes", default 10 MiB), so a dead or endless peer costs nothing
// but the wait. A new load into the same view drops the one before, and a
// view that goes drops its own (ImageView's destructor cancels it).

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/net/Http.h"
#include "platform/ui/Error.h"
#include "platform/ui/Image.h"

namespace platform::ui {

class ImageView;

class ImageLoader {
public:
    inline static constexpr const char* kTimeoutKey = "images.loadTimeout";
    inline static constexpr const char* kMaxBytesKey = "images.maxBytes";

    // Runs on the main run loop when the load ends: the image, or an error (an
    // address that is not http or https, a failed or refused fetch, an answer
    // that is too long, bytes that are no image). Not run for a dropped load.
    using Completion = std::function<void(const std::optional<Image>& image, const std::optional<Error>& error)>;

    static void setImageWithURL(const std::shared_ptr<ImageView>& view, const std::string& url,
                                std::optional<Image> placeholder = std::nullopt, Completion completion = {});
    // Fetches the picture at `url` for a caller that shows it itself (several
    // fetches may run at once, none replaces another), under the same rules,
    // time-out and size cap. The completion runs on the main run loop unless the
    // handle was cancelled first.
    static HttpClient::Handle fetchImage(const std::string& url, Completion completion);
    // The request the loader sends for the picture at `url`: its time-out and
    // size cap from the settings. Code that fetches pictures its own way (into
    // a buffer of its own, or the bytes a command hands on) sends the same.
    static HttpRequest imageRequest(const std::string& url);
    // The bytes of a picture at `url`, fetched asynchronously with the same rules
    // (http and https only, time-out, size cap); `done` runs on the main run loop
    // with the bytes of a successful answer, or an error (an address that is
    // not http or https fails on the next turn). Cancelling the handle of a
    // fetch under way means `done` is not called.
    using DataCompletion =
        std::function<void(const std::optional<std::string>& bytes, const std::optional<Error>& error)>;
    static HttpClient::Handle fetchData(const std::string& url, DataCompletion done);

    // Drops the view's load under way, if any (none outside a running app).
    static void cancel(const ImageView& view);
    // Loads under way in the current environment.
    static std::size_t pendingCount();
};

}  // namespace platform::ui
