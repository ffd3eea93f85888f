// The gallery's pager: the index rules, the swipes of the host scroll view,
// the zoom of the centre page, and loading the current image.

#include "photos/GalleryRules.h"
#include "photos/GalleryViewController.h"
#include "photos/ImageFetch.h"
#include "platform/core/Sandbox.h"

namespace tovimar {

using namespace platform::ui;

std::int64_t GalleryViewController::totalImages() const { return static_cast<std::int64_t>(galleryImages.size()); }

// With no images the stored value comes back unchanged; otherwise it is wrapped when read, so a
// stored 7 with 5 images reads as 2.
std::int64_t GalleryViewController::currentIndex() const {
    std::int64_t n = totalImages();
    return n == 0 ? currentIndex_ : photos::positiveModulo(currentIndex_, n);
}

std::int64_t GalleryViewController::relativeIndex(std::int64_t step) const {
    return photos::positiveModulo(currentIndex() + step, totalImages());
}

void GalleryViewController::setCurrentIndex(std::int64_t value) {
    const std::int64_t n = totalImages();
    // Only one step past either end is folded here: with 5 images, 5 becomes 0 and -1 becomes 4;
    // any other value is stored as given and wrapped only by currentIndex().
    if (value == n)
        value = 0;
    else if (value == -1)
        value = n - 1;
    currentIndex_ = value;
    if (n > 0) downloadImages(relativeIndex(0));
    updateCountLabels(value);
    // A caption entry made of nothing but the marker clears the caption; the bounds check skips
    // indexes the caption list does not cover.
    if (textLabel && tagComment_ && value >= 0 && value < static_cast<std::int64_t>(tagComment_->size()) &&
        (*tagComment_)[static_cast<std::size_t>(value)] == photos::kEntryMarker)
        textLabel->text.clear();
}

void GalleryViewController::setRelativeIndex(std::int64_t step) {
    // The old picture is cleared first so it is not left in the centre page while the next one
    // loads.
    if (centerImgView && centerImgView->image()) centerImgView->setImage(std::nullopt);
    setCurrentIndex(currentIndex() + step);
}

void GalleryViewController::downloadImages(std::int64_t index) {
    const std::int64_t n = totalImages();
    if (n == 0 || !centerImgView) return;
    // The fetch under way is for another index now: it must not show its image.
    if (fetch_) fetch_->cancel();
    fetch_.reset();

    if (m_pIndicator) m_pIndicator->removeFromSuperview();
    // Each load replaces the spinner inside the centre image view, centred on the host's middle;
    // imageAtIndex stops it once an image arrives.
    m_pIndicator = std::make_shared<ActivityIndicatorView>(ActivityIndicatorStyle::WhiteLarge);
    Rect host = imageHostScrollView->frame();
    m_pIndicator->setCenter({host.width() / 2, host.height() / 2});
    centerImgView->addSubview(m_pIndicator);
    m_pIndicator->startAnimating();

    // The index is wrapped again so any value, even a negative one, selects an existing entry.
    const auto i = static_cast<std::size_t>(photos::positiveModulo(index, n));
    const std::string& location = galleryImages[i];
    std::optional<std::string> caption;
    if (tagComment_ && i < tagComment_->size()) caption = (*tagComment_)[i];

    if (photos::isNewsstandLocation(location)) {
        // A picture of a downloaded edition: read from the app's own folder, never fetched.
        std::optional<Image> image;
        if (auto file = photos::newsstandFile(location, platform::Sandbox::current().documents()))
            image = Image::fromFile(file->string());
        // The caption is set before the image in both branches, so text and picture always belong
        // to the same index.
        textAtIndex(caption);
        imageAtIndex(image);
        return;
    }
    textAtIndex(caption);
    // The callback holds only a weak reference, so a fetch that ends after the screen is gone does
    // nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    fetch_ = photos::ImageFetch::start(location, [weak, location](const std::optional<std::string>& body) {
        auto self = std::static_pointer_cast<GalleryViewController>(weak.lock());
        if (!self || !body) return;  // a failed fetch shows nothing; the spinner turns on
        // The finished fetch is dropped so a later load has nothing to cancel.
        self->fetch_.reset();
        auto image = Image::fromData(*body);
        if (image) image->name = location;
        self->imageAtIndex(image);
    });
}

void GalleryViewController::imageAtIndex(const std::optional<Image>& image) {
    if (centerImgView) centerImgView->setImage(image);
    // With fewer than two images there is nothing to page to, so the host stops scrolling; it is
    // not turned back on here.
    if (totalImages() < 2 && imageHostScrollView) imageHostScrollView->scrollEnabled = false;
    if (m_pIndicator) m_pIndicator->stopAnimating();
}

void GalleryViewController::scrollViewWillBeginDragging(ScrollView& scrollView) {
    if (&scrollView != imageHostScrollView.get()) return;
    // The page at the start of a drag is what scrollViewDidEndDecelerating compares against to
    // tell a real swipe from one that springs back.
    previousPage_ = photos::hostPage(scrollView.contentOffset().x, scrollView.frame().width());
}

void GalleryViewController::scrollViewDidEndDecelerating(ScrollView& scrollView) {
    if (&scrollView != imageHostScrollView.get()) return;  // a zoomed page's own drags turn nothing
    // A strong reference keeps the screen alive through the index change and re-centring below.
    auto keep = shared_from_this();
    const double w = scrollView.frame().width();
    const double x = scrollView.contentOffset().x;
    // A swipe that settles on the page it started from changes nothing.
    if (photos::hostPage(x, w) == previousPage_) return;
    // The host always rests on its middle page (offset w), so settling at x >= w means the next
    // image and anything less the previous one: with w = 320, x = 640 steps +1 and x = 0 steps -1.
    setRelativeIndex(x >= w ? 1 : -1);
    // Re-centring without animation puts the host back on its middle page, so the next swipe can
    // again go either way.
    scrollView.setContentOffset({w, 0}, false);
    // A new image always starts unzoomed.
    if (centerScrollView_) centerScrollView_->setZoomScale(1.0);
}

// Only the centre page zooms, and it zooms its image view; the host and the side pages return
// none.
View* GalleryViewController::viewForZoomingInScrollView(ScrollView& scrollView) {
    return &scrollView == centerScrollView_.get() ? centerImgView.get() : nullptr;
}

void GalleryViewController::scrollViewDidZoom(ScrollView& scrollView) {
    if (scrollView.subviews().empty()) return;
    const Size bounds = scrollView.bounds().size;
    const Size content = scrollView.contentSize;
    // While the zoomed content is narrower or shorter than the view, half the gap is added so the
    // image stays centred: bounds 320 wide, content 200 gives ox = 60 and a centre x of 160.
    double ox = bounds.width > content.width ? (bounds.width - content.width) * 0.5 : 0;
    double oy = bounds.height > content.height ? (bounds.height - content.height) * 0.5 : 0;
    scrollView.subviews().front()->setCenter({content.width * 0.5 + ox, content.height * 0.5 + oy});
}

}  // namespace tovimar
