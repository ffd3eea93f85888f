#pragma once
// The full-screen image gallery: one image at a time under a themed title bar,
// swiped left or right through a list that wraps around at both ends, the
// current image zoomable between 1.0 and 2.5 times. A caption over the image,
// a likes-and-comments bar for galleries opened with counts, and a
// save-and-share menu (the share button, or a long press on the image) that
// saves to the photo album or opens the share sheet.
//
// The caller creates it with the plain initialiser, fills it through the
// setters and presents it; the back button closes it. The page's plugins
// (OpenImageShow, PushToken) and the thumbnail grid open it.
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
    GalleryViewController();
    std::string className() const override { return "GalleryViewController"; }

    // ---- entry setters (before presenting) ----
    // The start index (kept exactly as given) and a copy of the image list; the
    // caption, like and comment lists stay as they are.
    void setCurrentIndexAndBigImages(std::int64_t index, const std::vector<std::string>& images);
    // The start index and copies of the four parallel lists, in this order.
    void setCurrentIndexAndBigImages(std::int64_t index, const std::vector<std::string>& images,
                                     const std::vector<std::string>& captions,
                                     const std::vector<std::string>& likeCounts,
                                     const std::vector<std::string>& commentCounts);
    void setAppName(const std::string& name) { appName = name; }
    void setPhotoShare(const std::string& flag) { photoShare = flag; }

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

    // ---- fields ----
    std::vector<std::string> galleryImages;                // image locations
    std::optional<std::vector<std::string>> tagComment_;   // captions
    std::optional<std::vector<std::string>> likeCount;     // like counts as text
    std::optional<std::vector<std::string>> commentCount;  // comment counts as text
    std::int64_t clickedIndex = 0;                         // the start index as given
    std::int64_t currentIndex_ = 0;                        // the stored index (may lie outside 0..n-1)
    std::int64_t previousPage_ = 0;                        // the host page when a drag began
    std::int64_t indexAfterRotation = 0;
    std::string appName;                    // the title
    std::optional<std::string> photoShare;  // "Off": no saving or sharing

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

private:
    bool sharingOff() const { return photoShare == "Off"; }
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
