#pragma once
// The artwork of the audio player's large image view: bundle images shown at
// once, addresses downloaded (http and https only, with the image loader's
// time-out and size cap) and shown when they arrive, an embedded cover shown
// as it is read.
//
// Downloads are not cancelled, but they belong to a pass: one run of the rules
// that choose the artwork (a set-up with the track load it ends with, a later
// track load, a stream title, a cover read when the player is ready). Within a
// pass the download that finishes last decides; a download of an earlier pass
// never replaces what a later pass chose.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

namespace tovimar {

class AlbumArtwork {
public:
    explicit AlbumArtwork(std::shared_ptr<platform::ui::ImageView> view);

    // Starts a new pass: downloads under way from earlier passes are dropped when they end.
    void beginPass();
    // The pass now (work that chooses artwork later checks it is still current).
    std::uint64_t pass() const { return *pass_; }
    // The bundle image `name`, now.
    void showBundleImage(const std::string& name);
    // `image`, now (none empties the view).
    void show(std::optional<platform::ui::Image> image);
    // Downloads `address` and shows what comes back. A download that yields no
    // image empties the view, or shows the bundle image `fallback` when one is given.
    void download(const std::string& address, std::optional<std::string> fallback = std::nullopt);

    const std::shared_ptr<platform::ui::ImageView>& view() const { return view_; }
    bool hasImage() const { return view_ && view_->image().has_value(); }

private:
    std::shared_ptr<platform::ui::ImageView> view_;
    // Shared with the downloads under way: the pass now.
    std::shared_ptr<std::uint64_t> pass_ = std::make_shared<std::uint64_t>(0);
};

}  // namespace tovimar
