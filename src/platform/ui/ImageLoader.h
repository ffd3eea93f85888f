#pragma once
// The image loader for image views: shows a placeholder at once, fetches the
// picture asynchronously on the HTTP client and shows it when it arrives.
// Only http and https addresses are fetched. Each fetch has a time-out and a
// size cap (settings "images.loadTimeout", seconds, default 30, and
// "images.maxBytes", default 10 MiB), so a dead or endless peer costs nothing
// but the wait. A new load into the same view drops the one before, and an
// answer for a view that has gone is dropped.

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
    // The GET of a picture at `url` with the loader's time-out and size cap (also
    // for readers of pictures that wait for them; see PictureReader).
    static HttpRequest pictureRequest(const std::string& url);
    // Drops the view's load under way, if any.
    static void cancel(const ImageView& view);
    // Loads under way in the current environment.
    static std::size_t pendingCount();
};

}  // namespace platform::ui
