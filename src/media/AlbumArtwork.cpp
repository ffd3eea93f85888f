/*
 * Shows artwork in one image view, either at once or when a download ends. A finished download is
 * dropped when the view is gone or a newer pass has begun. The callback holds the view and the
 * pass counter only weakly, so it keeps neither alive.
 */
#include "media/AlbumArtwork.h"

#include "platform/ui/ImageLoader.h"

namespace tovimar {

using platform::ui::Image;

AlbumArtwork::AlbumArtwork(std::shared_ptr<platform::ui::ImageView> view) : view_(std::move(view)) {}

void AlbumArtwork::beginPass() { ++*pass_; }

void AlbumArtwork::showBundleImage(const std::string& name) { show(Image::named(name)); }

void AlbumArtwork::show(std::optional<Image> image) {
    if (view_) view_->setImage(std::move(image));
}

void AlbumArtwork::download(const std::string& address, std::optional<std::string> fallback) {
    std::weak_ptr<platform::ui::ImageView> weakView = view_;
    std::weak_ptr<std::uint64_t> weakPass = pass_;
    // The pass is copied at the start: a download begun in pass 3 that ends after beginPass made
    // it 4 is ignored.
    std::uint64_t pass = *pass_;
    platform::ui::ImageLoader::fetchImage(
        address, [weakView, weakPass, pass, fallback](const std::optional<Image>& image,
                                                      const std::optional<platform::ui::Error>&) {
            auto view = weakView.lock();
            auto now = weakPass.lock();
            // The screen went, or a later pass chose the artwork since.
            if (!view || !now || *now != pass) return;
            if (image)
                view->setImage(image);
            else
                view->setImage(fallback ? Image::named(*fallback) : std::nullopt);
        });
}

}  // namespace tovimar
