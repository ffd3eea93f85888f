/*
 * Shows one notification picture under the app's themed header. The constructor picks the layout
 * name. loadView builds the view tree and wires the back button. viewDidLoad applies the theme
 * keys and starts loading the picture, and placePicture sizes and centres the picture when it
 * arrives, using limitedSize and centreOffset. viewWillDisappear stops pending picture loads on
 * dismissal, and backClicked dismisses the screen.
 */
#include "notifications/DisplayNotificationViewController.h"

#include <algorithm>

#include "common/Colors.h"
#include "common/ScreenTheme.h"
#include "notifications/NoticeHeader.h"
#include "platform/services/Device.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

namespace {

// Every theme call of this screen uses this colour form.
const colors::HexForm kHexNoneWhiteForm = colors::HexForm::HexNoneWhite;

}  // namespace

std::string DisplayNotificationViewController::layoutName() {
    return platform::Device::current().isPad() ? "DisplayNotificationViewController_ipad"
                                               : "DisplayNotificationViewController";
}

Size DisplayNotificationViewController::limitedSize(Size image, bool tablet) {
    // Each axis is clamped on its own. A 1000 x 400 picture on a phone becomes 320 x 200, changing
    // its proportions; a 200 x 100 picture keeps its size.
    double maxWidth = tablet ? 768 : 320, maxHeight = tablet ? 523 : 200;
    return {std::min(image.width, maxWidth), std::min(image.height, maxHeight)};
}

double DisplayNotificationViewController::centreOffset(bool tablet, double screenHeight) {
    if (tablet) return 10;
    // Heights are in points: up to 480 gives 20, 481 to 667 gives 60, and any taller screen gives
    // 130.
    if (screenHeight <= 480) return 20;
    if (screenHeight <= 667) return 60;
    return 130;
}

// An empty nibName in the launch selects this device's layoutName().
DisplayNotificationViewController::DisplayNotificationViewController(Launch launch)
    : ViewController(launch.nibName.empty() ? layoutName() : launch.nibName), launch_(std::move(launch)) {}

unsigned DisplayNotificationViewController::supportedInterfaceOrientations() const {
    return orientation_mask::Portrait;
}

void DisplayNotificationViewController::loadView() {
    // The layout file: the header with its picture, title and back button over
    // the background, its colour, the theme layer and its tint, and the picture.
    Rect bounds = Screen::mainBounds();
    double w = bounds.width(), h = bounds.height();
    // The header height depends on the layout name, and every view below the header starts at that
    // height.
    double bar = NoticeHeader::height(nibName());
    auto root = std::make_shared<View>(Rect(0, 0, w, h));
    root->setBackgroundColor(Color::white());
    // bgImage covers the whole screen behind the header, while bgColor and themeView_ start below
    // the header.
    bgImage = std::make_shared<ImageView>(Rect(0, 0, w, h));
    bgColor = std::make_shared<View>(Rect(0, bar, w, h - bar));
    themeView_ = std::make_shared<View>(Rect(0, bar, w, h - bar));
    // overlayView_ lies inside themeView_, so its origin is the top of the themed area and its
    // height matches that area's.
    overlayView_ = std::make_shared<View>(Rect(0, 0, w, h - bar));
    themeView_->addSubview(overlayView_);
    auto header = NoticeHeader::make(w, bar);
    headerView_ = header.bar;
    titleFrameImage = header.picture;
    titleLabel_ = header.title;
    backButton_ = header.back;
    // This frame is provisional; placePicture replaces it once a picture arrives.
    imageView_ = std::make_shared<ImageView>(Rect(0, bar + 20, w, h / 2));
    imageView_->setContentMode(ContentMode::ScaleAspectFit);
    // Views are added in this order, so later ones draw over earlier ones and the header and
    // picture end up on top of the background layers.
    for (const std::shared_ptr<View>& v :
         std::initializer_list<std::shared_ptr<View>>{bgImage, bgColor, themeView_, headerView_, imageView_})
        root->addSubview(v);
    // The capture is weak, so the button does not keep the controller alive, and a click after the
    // controller is gone does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    backButton_->addTarget("backClicked", [weak] {
        if (auto self = std::static_pointer_cast<DisplayNotificationViewController>(weak.lock())) self->backClicked();
    });
    setView(root);
}

void DisplayNotificationViewController::viewDidLoad() {
    auto keys = theme::ThemeKeys::read();
    theme::ThemedViews views{bgImage, bgColor, themeView_, overlayView_, headerView_, titleFrameImage, titleLabel_};
    theme::applyTitleImageAndBarColour(views, keys, keys.headerImageForOrientation(), kHexNoneWhiteForm);
    theme::applyBackground(views, keys, kHexNoneWhiteForm, theme::BackgroundSource::Fetched);
    theme::applyTint(views, keys, colors::ThemeTable::LowerCase);
    titleLabel_->text = launch_.appName;
    // The title text colour comes from the bar text colour key, in the same colour form as the
    // rest of the screen.
    titleLabel_->textColor = theme::keyColor(keys.barTextColor, kHexNoneWhiteForm);
    theme::applyTitleType(views, keys.barType, true);
    NoticeHeader::keepBackWithoutBar(*view(), *headerView_, backButton_);

    // The picture fills in when it comes, sized and placed then; the screen
    // shows at once, and without a picture the view stays empty.
    if (launch_.urlString.empty()) return;
    // The capture is weak here too. A load that finishes after the controller is gone changes
    // nothing, and a load without a picture leaves the image view as it is.
    std::weak_ptr<ViewController> weak = weak_from_this();
    ImageLoader::setImageWithURL(imageView_, launch_.urlString, std::nullopt,
                                 [weak](const std::optional<Image>& picture, const std::optional<Error>&) {
                                     auto self =
                                         std::static_pointer_cast<DisplayNotificationViewController>(weak.lock());
                                     if (self && picture) self->placePicture(*picture);
                                 });
}

void DisplayNotificationViewController::placePicture(const Image& picture) {
    bool tablet = platform::Device::current().isPad();
    auto root = view();
    Size size = limitedSize(picture.size, tablet);
    // The frame is set at the origin first and then centred. The flexible side margins keep the
    // picture horizontally centred if the root width changes.
    imageView_->setFrame(Rect(0, 0, size.width, size.height));
    imageView_->setAutoresizingMask(autoresizing::FlexibleLeftMargin | autoresizing::FlexibleRightMargin);
    // For example, a phone with a 375 x 667 root and screen puts the centre at (187.5, 333.5 + 60)
    // = (187.5, 393.5).
    imageView_->setCenter(
        {root->frame().width() / 2, root->frame().height() / 2 + centreOffset(tablet, Screen::mainBounds().height())});
}

void DisplayNotificationViewController::viewWillDisappear(bool) {
    // A closed screen takes no more pictures.
    if (isBeingDismissed()) NoticeHeader::stopPictures({titleFrameImage, bgImage, imageView_});
}

void DisplayNotificationViewController::backClicked() { dismissViewController(true); }

}  // namespace tovimar
