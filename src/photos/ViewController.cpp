/*
 * Shows one picture, zoomable, in a scroll view between a themed header and a tab bar of New, Edit
 * and Save. New offers camera or photo library through an action sheet; the picked image opens in
 * a photo editor pushed inside the picker, and the edited result replaces the picture. Edit opens
 * the editor on the current picture and Save opens the share sheet; both fall back to New when
 * there is no picture. Each picture is fitted by resetImageViewFrame, then
 * resetZoomScaleWithAnimate sets the zoom range, and scrollViewDidZoom centres the zoomed
 * container.
 */
#include "photos/ViewController.h"

#include <algorithm>

#include "common/ArabicFrame.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/ui/ActivitySheet.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace ui = platform::ui;
using platform::localized;

namespace {

// The tab bar's height. The scroll view fills what lies between the header and the tab bar: a
// screen 568 points tall with a 44-point header leaves 568 - 44 - 49 = 475.
constexpr double kTabBarHeight = 49;

}  // namespace

ViewController::ViewController(Launch launch)
    : ui::ViewController(std::move(launch.nibName)),
      appName(std::move(launch.appName)),
      appUpdate(std::move(launch.appUpdate)),
      updateButton(std::move(launch.updateButton)),
      updateAvailable(std::move(launch.updateAvailable)),
      appUpdateAvailable(std::move(launch.appUpdateAvailable)),
      noUpdateAbailable(std::move(launch.noUpdateAbailable)),
      m_pAutoUpdateValue(std::move(launch.m_pAutoUpdateValue)),
      enableShare(std::move(launch.enableShare)),
      rateNow(std::move(launch.rateNow)),
      shareNow(std::move(launch.shareNow)),
      m_pLoginAvailable(std::move(launch.m_pLoginAvailable)) {}

unsigned ViewController::supportedInterfaceOrientations() const { return ui::orientation_mask::Portrait; }

bool ViewController::shouldAutorotateToInterfaceOrientation(platform::Orientation o) const {
    return o == platform::Orientation::Portrait;
}

void ViewController::loadView() {
    ui::Rect screen = ui::Screen::mainBounds();
    const double w = screen.width(), h = screen.height();
    // The header is 52 points on a pad and 44 elsewhere; the scroll view starts below it.
    const double top = platform::Device::current().isPad() ? 52 : 44;
    auto root = std::make_shared<ui::View>(screen);
    root->setBackgroundColor(ui::Color::white());

    _scrollView = std::make_shared<ui::ScrollView>(ui::Rect(0, top, w, h - top - kTabBarHeight));
    _scrollView->delegate = as<ui::ScrollViewDelegate>();
    // This container is what zooms, because viewForZoomingInScrollView returns the image view's
    // superview. The image view inside keeps its fitted size.
    pictureContainer_ =
        std::make_shared<ui::View>(ui::Rect(0, 0, _scrollView->frame().width(), _scrollView->frame().height()));
    _imageView = std::make_shared<ui::ImageView>(pictureContainer_->bounds());
    _imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    pictureContainer_->addSubview(_imageView);
    _scrollView->addSubview(pictureContainer_);
    root->addSubview(_scrollView);

    tabBar_ = std::make_shared<ui::TabBar>(ui::Rect(0, h - kTabBarHeight, w, kTabBarHeight));
    // Each item's tag carries its action; didSelectItem switches on the tag, not on the title.
    for (auto [title, tag] :
         std::initializer_list<std::pair<const char*, int>>{{"New", New}, {"Edit", Edit}, {"Save", Save}}) {
        auto item = std::make_shared<ui::TabBarItem>();
        item->title = title;
        item->tag = tag;
        tabBar_->items.push_back(item);
    }
    tabBar_->delegate = as<ui::TabBarDelegate>();
    root->addSubview(tabBar_);
    setView(root);
}

void ViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    createHeader();
    // Fits whatever picture the image view already holds; the pictureShown callback set in
    // createHeader fits it again once the first picture has shown.
    refreshImageView();
    // Right to left: the back button and the update panel's texts and button.
    for (const std::shared_ptr<ui::View>& v : std::initializer_list<std::shared_ptr<ui::View>>{
             header_.pbackButton, header_.updateHeading, header_.updateDataLabel, header_.updateBtn}) {
        if (!v) continue;
        // Each frame is mirrored relative to its superview's frame, or to an empty rect when the
        // view has no superview yet; views the header lacks are skipped.
        ui::Rect reference = v->superview() ? v->superview()->frame() : ui::Rect();
        v->setFrame(ArabicFrame::setSupportArabic(v->frame(), reference));
    }
}

void ViewController::createHeader() {
    theme::HeaderSettings settings{appName,           appUpdate,    updateAvailable,   appUpdateAvailable,
                                   noUpdateAbailable, updateButton, m_pAutoUpdateValue};
    // The header's callbacks hold the screen weakly, so the header never keeps it alive and a
    // callback after it is gone does nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    theme::SettingsHeader::Options options;
    options.screen = theme::HeaderScreen::Editor;
    options.settings = settings;
    options.picture = _imageView;
    options.back = [weak] {
        if (auto self = std::static_pointer_cast<ViewController>(weak.lock())) self->backButtonClicked();
    };
    // The first picture comes after the screen shows: it is fitted then.
    options.pictureShown = [weak] {
        if (auto self = std::static_pointer_cast<ViewController>(weak.lock())) self->refreshImageView();
    };
    header_.build(*view(), options);
}

void ViewController::backButtonClicked() { dismissViewController(true); }

// ---- tabs ----

void ViewController::didSelectItem(ui::TabBar& bar, ui::TabBarItem& item) {
    std::weak_ptr<ui::View> weakBar = bar.self();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The tapped item is cleared after 0.2 seconds, so the tabs act as buttons. The clearing holds
    // both the screen and the bar weakly and is skipped if either is gone; deselections_ keeps the
    // scheduled call.
    deselections_.add(platform::RunLoop::main().after(0.2, [weak, weakBar] {
        auto self = std::static_pointer_cast<ViewController>(weak.lock());
        auto bar = std::static_pointer_cast<ui::TabBar>(weakBar.lock());
        if (self && bar) self->deselectTabBarItem(*bar);
    }));
    switch (item.tag) {
        case New: pushedNewBtn(); break;
        case Edit: pushedEditBtn(); break;
        case Save: pushedSaveBtn(); break;
        default: break;
    }
}

void ViewController::deselectTabBarItem(ui::TabBar& bar) { bar.setSelectedItem(nullptr); }

void ViewController::pushedNewBtn() {
    // Offers Camera and Photo Library with a Cancel button; the choice arrives in
    // actionSheetDidDismissWithButtonIndex.
    sourceSheet_ = ui::ActionSheet::make("", as<ui::ActionSheetDelegate>(), localized("Cancel"), "",
                                         {localized("Camera"), localized("Photo Library")});
    // In this screen's view: shown in the window, the sheet would be presented
    // by the window's root screen, which is presenting this one.
    sourceSheet_->showInView(view().get());
}

// No image view, or no image in it, gives none; Edit and Save treat none as a cue to open New
// instead.
std::optional<ui::Image> ViewController::picture() const { return _imageView ? _imageView->image() : std::nullopt; }

void ViewController::pushedEditBtn() {
    auto current = picture();
    if (!current) {
        pushedNewBtn();
        return;
    }
    presentViewController(std::make_shared<ui::PhotoEditorViewController>(*current, as<ui::PhotoEditorDelegate>()),
                          true);
}

void ViewController::pushedSaveBtn() {
    auto current = picture();
    if (!current) {
        pushedNewBtn();
        return;
    }
    // Only the picture is shared; assigning to a contact, copying and messages are left out of the
    // sheet.
    auto sheet = std::make_shared<ui::ActivityViewController>(std::vector<ui::ActivityItem>{*current});
    sheet->excludedActivityTypes = {ui::activity_type::AssignToContact, ui::activity_type::CopyToPasteboard,
                                    ui::activity_type::Message};
    sheet->completionHandler = [](const std::string& activity, bool completed) {
        // Only saving to the album reports back: a completed save shows one alert and a save that
        // did not complete shows another. Every other activity closes silently.
        if (activity != ui::activity_type::SaveToCameraRoll) return;
        if (completed)
            ui::AlertView::make(localized("Saved successfully"), "", {}, localized("OK"))->show();
        else  // the album could not save it: said, never as a success
            ui::AlertView::make(localized("Save Image"), localized("Image could not be saved"), {}, localized("OK"))
                ->show();
    };
    presentViewController(sheet, true);
}

// ---- picking and editing ----

void ViewController::actionSheetDidDismissWithButtonIndex(ui::ActionSheet& sheet, int index) {
    // A negative index or Cancel does nothing, and neither does a device without a photo library.
    // Index 0 opens the camera when one exists; any other index, or index 0 with no camera, opens
    // the photo library.
    if (index < 0 || index == sheet.cancelButtonIndex()) return;
    using Source = ui::ImagePickerSourceType;
    if (!ui::ImagePickerController::isSourceTypeAvailable(Source::PhotoLibrary)) return;
    Source source = index == 0 && ui::ImagePickerController::isSourceTypeAvailable(Source::Camera)
                        ? Source::Camera
                        : Source::PhotoLibrary;
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->allowsEditing = false;
    picker->delegate = as<ui::ImagePickerControllerDelegate>();
    picker->sourceType = source;
    presentViewController(picker, true);
}

void ViewController::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker, const ui::PickedMedia& info) {
    // With no original image nothing happens and the picker stays up. Otherwise the editor is
    // pushed onto the picker's own stack, and its result comes back through
    // photoEditorDidFinishWithImage.
    if (!info.originalImage) return;
    picker.pushViewController(
        std::make_shared<ui::PhotoEditorViewController>(*info.originalImage, as<ui::PhotoEditorDelegate>()), true);
}

void ViewController::photoEditorDidFinishWithImage(ui::PhotoEditorViewController& editor, const ui::Image& image) {
    // The user's own picture: the first picture, still on its way, no longer comes.
    ui::ImageLoader::cancel(*_imageView);
    // The new image is set before refreshImageView, which sizes the view to it; the editor is
    // dismissed only after that.
    _imageView->setImage(image);
    refreshImageView();
    editor.dismissViewController(true);
}

// ---- the picture ----

void ViewController::refreshImageView() {
    // The order matters: the zoom range is worked out from the frame that resetImageViewFrame has
    // just set.
    resetImageViewFrame();
    resetZoomScaleWithAnimate(false);
}

void ViewController::resetImageViewFrame() {
    auto current = picture();
    // The size comes from the picture, or from the image view's current frame when there is none;
    // a zero or negative size leaves both frames untouched.
    ui::Size s = current ? current->size : _imageView->frame().size;
    const ui::Rect area = _scrollView->frame();
    if (!(s.width > 0 && s.height > 0)) return;  // nothing to fit
    // Aspect fit inside the scroll view's frame: a 1000 x 500 picture in a 320 x 475 area gives f
    // = min(0.32, 0.95) = 0.32, so the view becomes 320 x 160.
    const double f = std::min(area.width() / s.width, area.height() / s.height);
    _imageView->setFrame(ui::Rect(0, 0, f * s.width, f * s.height));
    // The container is zoomed: its frame is its bounds (the image view's) at the zoom scale.
    const double zoom = _scrollView->zoomScale();
    ui::Rect c = pictureContainer_->frame();
    pictureContainer_->setFrame(
        ui::Rect(c.x(), c.y(), _imageView->frame().width() * zoom, _imageView->frame().height() * zoom));
}

void ViewController::resetZoomScaleWithAnimate(bool animated) {
    const ui::Rect area = _scrollView->frame();
    const ui::Size fitted = _imageView->frame().size;
    auto current = picture();
    // The zoom each side needs to fill the area: 320 x 160 in 320 x 475 gives rw = 1 and rh = 475
    // / 160, about 2.97. A zero side gives 0.
    double rw = fitted.width > 0 ? area.width() / fitted.width : 0;
    double rh = fitted.height > 0 ? area.height() / fitted.height : 0;
    // One unit of the picture may cover one point at most (the factor 1 stands
    // where a screen scale would stand).
    rw = std::max(rw, current ? current->size.width / (1 * area.width()) : 0);
    rh = std::max(rh, current ? current->size.height / (1 * area.height()) : 0);
    // The content size is the fitted size, the size at zoom 1.
    _scrollView->contentSize = fitted;
    _scrollView->minimumZoomScale = 1;
    // Continuing the example, the picture's own size lifts rw to max(1, 1000 / 320) = 3.125 while
    // rh stays about 2.97, so the maximum zoom is 3.125. The max with 1.0 keeps the maximum at or
    // above the minimum of 1.
    _scrollView->maximumZoomScale = std::max({rw, rh, 1.0});
    // Every refit starts unzoomed.
    _scrollView->setZoomScale(_scrollView->minimumZoomScale, animated);
    // Centres the container for the new scale straight away.
    scrollViewDidZoom(*_scrollView);
}

ui::View* ViewController::viewForZoomingInScrollView(ui::ScrollView& scrollView) {
    // Only this screen's scroll view zooms, and it zooms the container rather than the image view.
    return &scrollView == _scrollView.get() ? _imageView->superview() : nullptr;
}

void ViewController::scrollViewDidZoom(ui::ScrollView& scrollView) {
    if (&scrollView != _scrollView.get() || !pictureContainer_) return;
    const ui::Rect area = scrollView.frame();
    const ui::EdgeInsets& inset = scrollView.contentInset;
    const double visibleWidth = area.width() - inset.left - inset.right;
    const double visibleHeight = area.height() - inset.top - inset.bottom;
    ui::Rect c = pictureContainer_->frame();
    // The container is centred while it is smaller than the visible area and pinned to 0 on a side
    // where it is larger, so it can still scroll. For example, 320 x 160 in 320 x 475 with no
    // insets lands at (0, 157.5).
    pictureContainer_->setFrame(ui::Rect(std::max(0.0, (visibleWidth - c.width()) / 2),
                                         std::max(0.0, (visibleHeight - c.height()) / 2), c.width(), c.height()));
}

}  // namespace tovimar
