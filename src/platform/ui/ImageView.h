#pragma once
// The image view: shows an image, sized to it or to its frame.

#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform::ui {

class ImageView : public View {
public:
    using View::View;
    explicit ImageView(std::optional<Image> image);
    // A view that goes takes the image loader's load for it along: nothing is
    // fetched for a view nobody can see any more.
    ~ImageView() override;
    std::string kind() const override { return "ImageView"; }
    std::string describe() const override;
    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image) { image_ = std::move(image); }
    // Sizes the frame to the image's natural size, keeping the origin.
    void sizeToFit();
    // Asynchronous loads from a URL record the address here.
    std::string imageUrl;

private:
    std::optional<Image> image_;
};

}  // namespace platform::ui
