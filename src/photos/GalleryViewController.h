#pragma once
// The full-screen image gallery: one image at a time under a themed title bar,
// swiped left or right through a list that wraps around at both ends, the
// current image zoomable between 1.0 and 2.5 times. A caption over the image,
// a likes-and-comments bar for galleries opened with counts, and a
// save-and-share menu (the share button, or a long press on the image) that
// saves to the photo album or opens the share sheet.
//
// The caller makes it from a Launch and presents it; the back button closes
// it. The page's plugins (OpenImageShow, PushToken) and the thumbnail grid
// open it.
//
// The pager: a host scroll view of three pages side by side that rests on the
// middle one; only the middle page shows an image, the outer pages let a swipe
// move before the index changes. Each image is fetched when it becomes current
// (GalleryPager.cpp): http and https addresses over the network, one fetch at
// a time (the one under way is cancelled when the index moves, so no earlier
// image can show late); locations holding "Documents/newStandData/" are read
// from that folder of the app's Documents, and from nowhere else.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "photos/theme/ThemedTitleBar.h"
#include "platform/ui/Controls.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

namespace photos {
class ImageFetch;
}  // namespace photos

class GalleryViewController : public platform::ui::ViewController, public platform::ui::ScrollViewDelegate {
public:
    // What the opener gives the gallery. The lists are parallel: entry i of
    // each belongs to image i; a gallery opened without captions or counts has
    // none of those lists.
    struct Launch {
        std::string nibName;                                   // the thumbnail grid's; the plugins give none
        std::int64_t clickedIndex = 0;                         // the start index, kept exactly as given
        std::vector<std::string> galleryImages;                // image locations
        std::optional<std::vector<std::string>> tagComment_;   // captions
        std::optional<std::vector<std::string>> likeCount;     // like counts as text
        std::optional<std::vector<std::string>> commentCount;  // comment counts as text
        std::string appName;                                   // the title
        std::optional<std::string> photoShare;                 // "Off": no saving or sharing
    };

    explicit GalleryViewController(Launch launch);
    std::string className() const override { return "GalleryViewController"; }

    // ---- the screen ----
    void loadView() override;
    // Builds the whole screen: bar, host and pages, caption, first image, long
    // press, likes bar, right-to-left mirroring.
    void viewDidLoad() override;
    bool shouldAutorotate() const override { return true; }
    unsigned supportedInterfaceOrientations() const override;
    // Lays the screen out again for the new size and reloads the current image.
    void didRotateFromInterfaceOrientation(platform::Orientation from) override;
    // Closes the screen, animated. Nothing is sent to the page.
    void backButtonClicked();

    // ---- the pager (GalleryPager.cpp) ----
    std::int64_t totalImages() const;
    // The stored index over the number of images (positive modulo); the stored
    // index itself when there are none.
    std::int64_t currentIndex() const;
    std::int64_t relativeIndex(std::int64_t step) const;
    // n becomes 0 and -1 becomes n - 1; the index is stored, its image loaded
    // and the caption, like and comment texts follow it.
    void setCurrentIndex(std::int64_t value);
    // Empties the centre page, then moves by `step`.
    void setRelativeIndex(std::int64_t step);
    // Loads the image of `index` (modulo the count) into the centre page.
    void downloadImages(std::int64_t index);
    // Shows a loaded image (or none) and stops the spinner; a gallery of fewer
    // than two images stops scrolling.
    void imageAtIndex(const std::optional<platform::ui::Image>& image);

    // Scroll views: the host's drags turn pages, the centre page zooms.
    void scrollViewWillBeginDragging(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView& scrollView) override;
    platform::ui::View* viewForZoomingInScrollView(platform::ui::ScrollView& scrollView) override;
    void scrollViewDidZoom(platform::ui::ScrollView& scrollView) override;

    // ---- caption, likes bar, save and share ----
    // The caption of the image being loaded (none: no text).
    void textAtIndex(const std::optional<std::string>& caption);
    // Opens the save-and-share menu when the sender is in state 1: a long press
    // that began, or the share button while its tap is delivered (highlighted).
    void showImageSavePopup(int senderState);
    // Writes the centre image to the photo album and says how that went.
    void addImagesToGallery();
    // Opens the share sheet on the centre image (a popover on a tablet).
    void shareButton();

    // ---- what the gallery shows ----
    // The start index as given, the stored index (which may lie outside
    // 0..n-1), and the image locations.
    std::int64_t startIndex() const { return clickedIndex; }
    std::int64_t storedIndex() const { return currentIndex_; }
    const std::vector<std::string>& imageLocations() const { return galleryImages; }
    // The title bar (its views: titlebar, titleImage, Name, pbackButton, pbackShareBtn).
    const theme::ThemedTitleBar& titleBar() const { return bar; }
    // The pager's host, its centre page's image view, and the spinner of the image being loaded.
    const std::shared_ptr<platform::ui::ScrollView>& hostScrollView() const { return imageHostScrollView; }
    const std::shared_ptr<platform::ui::ImageView>& centreImageView() const { return centerImgView; }
    const std::shared_ptr<platform::ui::ActivityIndicatorView>& spinner() const { return m_pIndicator; }
    // The caption (when a frame rule placed it), the likes-and-comments bar and its like and comment texts.
    const std::shared_ptr<platform::ui::TextView>& captionView() const { return textLabel; }
    const std::shared_ptr<platform::ui::View>& likesBar() const { return bottomView; }
    const std::shared_ptr<platform::ui::Label>& likesLabel() const { return fromLabel; }
    const std::shared_ptr<platform::ui::Label>& commentsLabel() const { return fromLabel2; }
    // The long press on the image that opens the save-and-share menu.
    const std::shared_ptr<platform::ui::LongPressGestureRecognizer>& longPress() const { return m_pLongPress; }

private:
    bool sharingOff() const { return photoShare == "Off"; }

    std::vector<std::string> galleryImages;
    std::optional<std::vector<std::string>> tagComment_;
    std::optional<std::vector<std::string>> likeCount;
    std::optional<std::vector<std::string>> commentCount;
    std::int64_t clickedIndex = 0;
    std::int64_t currentIndex_ = 0;  // the stored index (may lie outside 0..n-1)
    std::int64_t previousPage_ = 0;  // the host page when a drag began
    std::int64_t indexAfterRotation = 0;
    std::string appName;
    std::optional<std::string> photoShare;

    theme::ThemedTitleBar bar;  // titlebar, titleImage, Name, pbackButton, pbackShareBtn
    std::shared_ptr<platform::ui::ScrollView> imageHostScrollView;
    std::shared_ptr<platform::ui::ImageView> prevImgView, centerImgView, nextImgView;
    std::shared_ptr<platform::ui::ScrollView> scrView;  // the page scroll view made last
    std::shared_ptr<platform::ui::ActivityIndicatorView> m_pIndicator;
    std::shared_ptr<platform::ui::TextView> textLabel;  // the caption, when a frame rule matched
    std::shared_ptr<platform::ui::View> bottomView;     // the likes-and-comments bar
    std::shared_ptr<platform::ui::ImageView> likeImgVw, comImgVw;
    std::shared_ptr<platform::ui::Label> fromLabel, fromLabel2;
    std::shared_ptr<platform::ui::LongPressGestureRecognizer> m_pLongPress;
    // The share sheet's popover on a tablet, while it is up.
    std::shared_ptr<platform::ui::PopoverController> sharePopover;

    // The host and its three pages for the root view's size, at page 1.
    void buildHostAndPages();
    void makeCaptionView();
    void styleCaption();
    void attachLongPress();
    void buildLikesBar();
    // The like and comment texts for the stored index, each only when the index
    // lies inside its list.
    void updateCountLabels(std::int64_t index);
    std::optional<platform::ui::Image> centreImage() const;

    std::shared_ptr<platform::ui::ScrollView> centerScrollView_;
    std::shared_ptr<photos::ImageFetch> fetch_;
};

}  // namespace tovimar
