/*
 * Sizes a new view to its image at the origin and cancels any pending image load when the view is
 * destroyed, so a finished fetch never reaches a dead view.
 */
#include "platform/ui/ImageView.h"

#include "platform/ui/Describe.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"

namespace platform::ui {

// ---- ImageView ----------------------------------------------------------------

ImageView::ImageView(std::optional<Image> image) : image_(std::move(image)) {
    // Without an image, the frame keeps whatever the base class gives.
    if (image_) setFrame(Rect(0, 0, image_->size.width, image_->size.height));
}

ImageView::~ImageView() { ImageLoader::cancel(*this); }

std::string ImageView::describe() const {
    return describeWith(image_ ? "image=" + image_->name : "no-image");
}

void ImageView::sizeToFit() {
    if (!image_) return;
    Rect r = frame();
    r.size = image_->size;
    setFrame(r);
}

}  // namespace platform::ui
