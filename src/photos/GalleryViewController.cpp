// The gallery screen around its pager: the build order, the caption, the
// likes-and-comments bar, the save-and-share menu, rotation and closing. The
// pager itself (index rules, swipes, zoom, image loading) is GalleryPager.cpp.

#include "photos/GalleryViewController.h"

#include "photos/GalleryRules.h"
#include "photos/ImageFetch.h"
#include "platform/services/Device.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/text/Localization.h"
#include "platform/ui/ActivitySheet.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;
using platform::localized;

namespace {

// One "OK" alert with localised texts.
void showAlert(const std::string& title, const std::string& message) {
    AlertView::make(localized(title), localized(message), {}, localized("OK"))->show();
}

}  // namespace

// The launch's clickedIndex is only stored here; viewDidLoad applies it through setCurrentIndex
// once the pages exist.
GalleryViewController::GalleryViewController(Launch launch)
    : ViewController(std::move(launch.nibName)),
      galleryImages(std::move(launch.galleryImages)),
      tagComment_(std::move(launch.tagComment_)),
      likeCount(std::move(launch.likeCount)),
      commentCount(std::move(launch.commentCount)),
      clickedIndex(launch.clickedIndex),
      appName(std::move(launch.appName)),
      photoShare(std::move(launch.photoShare)) {}

// Every orientation is allowed; didRotateFromInterfaceOrientation rebuilds the pages for the new
// size.
unsigned GalleryViewController::supportedInterfaceOrientations() const { return orientation_mask::All; }

void GalleryViewController::loadView() {
    // A plain root view of the screen's size, with no colour of its own.
    setView(std::make_shared<View>(Screen::mainBounds()));
}

void GalleryViewController::viewDidLoad() {
    auto root = view();
    theme::BarTheme theme = theme::BarTheme::read();
    // The host goes in first, so the bar, the buttons and the title lie above it.
    buildHostAndPages();
    // The bar's closures hold only a weak reference, so its buttons neither keep the screen alive
    // nor act once it is gone.
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<GalleryViewController>(weak.lock()); };
    bar.build(*root, theme,
              {appName, !sharingOff(),
               [self] {
                   if (auto s = self()) s->backButtonClicked();
               },
               [self] {
                   // The share button is highlighted (state 1) while its tap is delivered.
                   if (auto s = self()) s->showImageSavePopup(1);
               }});
    // The caption view must exist before setCurrentIndex, because textAtIndex does nothing without
    // textLabel and the first caption would be lost.
    makeCaptionView();
    setCurrentIndex(clickedIndex);
    attachLongPress();
    // The likes bar is built only when a non-empty like list was given; commentCount alone does
    // not build it.
    if (likeCount && !likeCount->empty()) buildLikesBar();
    bar.mirrorButtons();
}

void GalleryViewController::buildHostAndPages() {
    auto root = view();
    const double w = root->bounds().width(), h = root->bounds().height();
    // Shares ownership with the controller itself while pointing at its scroll-delegate base, so
    // the host and the three pages report to this screen.
    auto delegate = std::shared_ptr<ScrollViewDelegate>(shared_from_this(), static_cast<ScrollViewDelegate*>(this));

    // The host starts 60 points down, below the bar.
    auto host = std::make_shared<ScrollView>(Rect(0, 60, w, h));
    // Three pages wide (previous, centre, next); paging moves exactly one page per swipe.
    host->contentSize = {3 * w, h};
    host->pagingEnabled = true;
    host->bounces = false;
    host->showsHorizontalScrollIndicator = false;
    host->showsVerticalScrollIndicator = false;
    host->setUserInteractionEnabled(true);
    host->delegate = delegate;
    // The loop below stops because the superview check means the old host is among the root's
    // subviews.
    if (imageHostScrollView && imageHostScrollView->superview() == root.get()) {
        // A rotation: the new host takes the old one's place among the root's views.
        std::size_t index = 0;
        while (root->subviews()[index] != imageHostScrollView) ++index;
        imageHostScrollView->removeFromSuperview();
        root->insertSubview(host, index);
    } else {
        root->addSubview(host);
    }
    imageHostScrollView = host;

    const double ph = photos::pageHeight(h, Screen::mainBounds().height());
    std::shared_ptr<ImageView> views[3];
    for (int k = 0; k < 3; ++k) {
        auto page = std::make_shared<ScrollView>(Rect(k * w, 0, w, ph));
        page->bounces = false;
        page->minimumZoomScale = 1.0;
        page->maximumZoomScale = 2.5;
        page->delegate = delegate;
        views[k] = std::make_shared<ImageView>(Rect(0, 0, w, ph));
        views[k]->setContentMode(ContentMode::ScaleAspectFit);
        page->addSubview(views[k]);
        host->addSubview(page);
        if (k == 1) centerScrollView_ = page;
        // scrView is overwritten on each pass, so it ends as the third page.
        scrView = page;
    }
    prevImgView = views[0];
    centerImgView = views[1];
    nextImgView = views[2];
    centerImgView->setUserInteractionEnabled(true);
    // Starting on the middle page lets the first swipe reach a neighbour in either direction.
    host->setContentOffset({w, 0}, false);
}

void GalleryViewController::makeCaptionView() {
    Rect screen = Screen::mainBounds();
    bool landscape = platform::isLandscape(platform::Device::current().statusBarOrientation());
    Rect page = centerImgView->bounds();
    auto frame = photos::captionFrame(landscape, screen.width(), screen.height(), page.width(), page.height());
    // For a screen size the rule does not know there is no caption view, and textAtIndex then
    // shows nothing.
    if (!frame) return;
    textLabel = std::make_shared<TextView>(*frame);
    styleCaption();
    centerImgView->addSubview(textLabel);
}

void GalleryViewController::styleCaption() {
    textLabel->textColor = Color::white();
    textLabel->font = Font::system(17);
    textLabel->textAlignment = TextAlignment::Natural;
    textLabel->setBackgroundColor(Color::black());
    textLabel->editable = false;
    textLabel->selectable = false;
}

void GalleryViewController::attachLongPress() {
    m_pLongPress = std::make_shared<LongPressGestureRecognizer>();
    m_pLongPress->minimumPressDuration = 1.0;
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The press reports each state change; showImageSavePopup acts only on the Began state, so one
    // held press opens one menu.
    m_pLongPress->addTarget("showImageSavePopup:", [weak](GestureRecognizer& press) {
        if (auto self = std::static_pointer_cast<GalleryViewController>(weak.lock()))
            self->showImageSavePopup(static_cast<int>(press.state()));
    });
    centerImgView->setUserInteractionEnabled(true);
    // With sharing off the recognizer is still made but never attached, so a long press does
    // nothing.
    if (!sharingOff()) centerImgView->addGestureRecognizer(m_pLongPress);
}

void GalleryViewController::buildLikesBar() {
    auto root = view();
    const double v = root->bounds().width(), vh = root->bounds().height();
    // A 40-point white bar along the bottom edge of the root view.
    bottomView = std::make_shared<View>(Rect(0, vh - 40, v, 40));
    bottomView->setBackgroundColor(Color::white());
    likeImgVw = std::make_shared<ImageView>(Rect(0, 0, 30, 30));
    likeImgVw->setImage(Image::named("heartLike.png"));
    likeImgVw->setContentMode(ContentMode::ScaleAspectFit);
    // The comment icon sits 150 points from the right edge, and its count label starts 30 points
    // after it.
    comImgVw = std::make_shared<ImageView>(Rect(v - 150, 0, 30, 30));
    comImgVw->setImage(Image::named("coomentIns.png"));
    comImgVw->setContentMode(ContentMode::ScaleAspectFit);
    fromLabel = std::make_shared<Label>(Rect(50, 0, 100, 30));
    fromLabel2 = std::make_shared<Label>(Rect(comImgVw->frame().x() + 30, 0, 100, 30));
    for (const auto& label : {fromLabel, fromLabel2}) {
        label->numberOfLines = 1;
        label->adjustsFontSizeToFitWidth = true;
        label->setClipsToBounds(true);
        label->setBackgroundColor(Color::clear());
        label->textColor = Color::black();
    }
    fromLabel->textAlignment = TextAlignment::Left;
    fromLabel2->textAlignment = TextAlignment::Right;
    // The counts of the current index are filled in now that both labels exist.
    updateCountLabels(currentIndex_);
    bottomView->addSubview(likeImgVw);
    bottomView->addSubview(fromLabel);
    bottomView->addSubview(comImgVw);
    bottomView->addSubview(fromLabel2);
    root->addSubview(bottomView);
}

void GalleryViewController::updateCountLabels(std::int64_t index) {
    // An absent list or an index outside it gives none, and the label then keeps its old text.
    auto entry = [index](const std::optional<std::vector<std::string>>& list) -> std::optional<std::string> {
        if (!list || index < 0 || index >= static_cast<std::int64_t>(list->size())) return std::nullopt;
        return photos::withoutMarker((*list)[static_cast<std::size_t>(index)]);
    };
    if (fromLabel)
        if (auto likes = entry(likeCount)) fromLabel->text = *likes + " likes";
    if (fromLabel2)
        if (auto comments = entry(commentCount)) fromLabel2->text = *comments + " Comments";
}

void GalleryViewController::textAtIndex(const std::optional<std::string>& caption) {
    if (!textLabel) return;
    textLabel->text = caption.value_or("");
    // A caption shorter than two characters, including an empty one, hides the caption view.
    if (theme::characterCount(textLabel->text) < 2) {
        textLabel->setHidden(true);
        return;
    }
    textLabel->setHidden(false);
    // A caption that is only the marker passes the length test, so the view stays visible but
    // blank.
    if (caption == photos::kEntryMarker) textLabel->text.clear();
}

std::optional<Image> GalleryViewController::centreImage() const {
    return centerImgView ? centerImgView->image() : std::nullopt;
}

void GalleryViewController::showImageSavePopup(int senderState) {
    // Only the Began state opens the menu; the share button's closure passes 1 for the same
    // purpose.
    if (senderState != static_cast<int>(GestureRecognizerState::Began)) return;
    auto menu = AlertController::make("", "", AlertControllerStyle::Alert);
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<GalleryViewController>(weak.lock()); };
    menu->addAction({localized("Save Image"), AlertActionStyle::Default, [self] {
                         if (auto s = self()) s->addImagesToGallery();
                     }});
    menu->addAction({localized("Share Image"), AlertActionStyle::Default, [self] {
                         if (auto s = self()) s->shareButton();
                     }});
    // Cancel has no handler and only closes the menu.
    menu->addAction({localized("Cancel"), AlertActionStyle::Cancel, {}});
    menu->present(*this, true);
}

void GalleryViewController::addImagesToGallery() {
    auto image = centreImage();
    if (!image) return;  // nothing shown yet: nothing to save
    platform::PhotoAlbum::current().saveImage(*image, [](std::optional<std::string> error) {
        // The network indicator is turned off whatever the result.
        Application::shared().networkActivityIndicatorVisible = false;
        // A refused write is said as such, never as a success.
        if (error)
            showAlert("Save Image", "Image could not be saved");
        else
            showAlert("Save Image", "Image saved successfully");
    });
}

void GalleryViewController::shareButton() {
    auto image = centreImage();
    if (!image) return;  // the sheet needs the image as its item
    auto sheet = std::make_shared<ActivityViewController>(std::vector<ActivityItem>{*image});
    sheet->completionHandler = [](const std::string&, bool completed) {
        showAlert("Alert", completed ? "Posting was successful" : "Posting was not successful");
    };
    // Phones present the sheet full screen; other devices show it in a popover held in
    // sharePopover, anchored at a zero-size rect in the horizontal middle a quarter of the way
    // down.
    if (platform::Device::current().idiom() == platform::Idiom::Phone) {
        presentViewController(sheet, true);
        return;
    }
    auto root = view();
    Rect anchor(root->bounds().width() / 2, root->bounds().height() / 4, 0, 0);
    sharePopover = PopoverController::make(sheet);
    sharePopover->presentPopoverFromRect(anchor, *root, popover_arrow::Any, true);
}

void GalleryViewController::backButtonClicked() { dismissViewController(true); }

void GalleryViewController::didRotateFromInterfaceOrientation(platform::Orientation) {
    auto root = view();
    // The index is saved before the pages are rebuilt and set again afterwards, so the new centre
    // page loads the same image.
    indexAfterRotation = currentIndex();
    const double v = root->bounds().width(), vh = root->bounds().height();
    // Only the bar and the parts placed from the right edge need new frames; the heart and the
    // likes label are placed from the left.
    if (bottomView) {
        bottomView->setFrame(Rect(0, vh - 40, v, 40));
        comImgVw->setFrame(Rect(v - 150, 0, 30, 30));
        fromLabel2->setFrame(Rect(comImgVw->frame().x() + 30, 0, 100, 30));
    }
    bar.layoutAfterRotation(*root);
    // The host and the pages are made anew for the new size, and the caption and the long press
    // stay with the old centre view, which is why both are moved over below.
    buildHostAndPages();
    if (textLabel) {
        Rect page = centerImgView->bounds();
        textLabel->removeFromSuperview();
        // After a rotation the caption always sits 100 points above the page bottom, whatever the
        // screen size, unlike the size rule used at load.
        textLabel->setFrame(Rect(20, page.height() - 100, page.width() - 40, 80));
        styleCaption();
        centerImgView->addSubview(textLabel);
    }
    // Loads the saved index into the new centre view and refreshes the caption and counts.
    setCurrentIndex(indexAfterRotation);
    // A new recognizer goes on the new centre view; the old one stays with the replaced view.
    attachLongPress();
}

}  // namespace tovimar
