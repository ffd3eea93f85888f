/*
 * Reads the title bar's theme keys from user defaults and builds a themed bar on a root view: a
 * 52-point bar with a stretched header image, a centred title, a back button and, when asked, a
 * share button. Some theme steps are posted to the main run loop and kept in queued_; they hold
 * only weak references, so a bar that has already gone is left alone. mirrorButtons and
 * layoutAfterRotation adjust views that build has made.
 */
#include "photos/theme/ThemedTitleBar.h"

#include "common/ArabicFrame.h"
#include "common/Colors.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Window.h"

namespace tovimar::theme {

using namespace platform::ui;

BarTheme BarTheme::read() {
    auto& defaults = platform::UserDefaults::standard();
    bool pad = platform::Device::current().isPad();
    BarTheme theme;
    theme.barBackgroundColor = defaults.stringForKey("barBackgroundColor");
    // Only the device family's keys are read, so a pad never sees the iphone header images.
    theme.portraitImage =
        defaults.stringForKey(pad ? "ipadcustomportraitheaderimage" : "iphonecustomportraitheaderimage");
    theme.landscapeImage =
        defaults.stringForKey(pad ? "ipadcustomlandscapeheaderimage" : "iphonecustomlandscapeheaderimage");
    theme.barTextColor = defaults.stringForKey("barTextColor");
    theme.barType = defaults.stringForKey("barType");
    return theme;
}

// The orientation is read at each call, not when the theme was read.
const std::optional<std::string>& BarTheme::headerImage() const {
    return platform::isLandscape(platform::Device::current().statusBarOrientation()) ? landscapeImage : portraitImage;
}

// An absent string counts as zero, so callers' "<= 2" and "< 2" tests treat it like a short one.
std::size_t characterCount(const std::optional<std::string>& text) {
    return text ? platform::characterCount(*text) : 0;
}

bool requestHeaderImage(const std::shared_ptr<ImageView>& view, const std::optional<std::string>& address) {
    // Returns whether a load was started; absent or short addresses such as "ab" start none.
    if (!view || characterCount(address) <= 2) return false;
    ImageLoader::setImageWithURL(view, *address);
    return true;
}

void ThemedTitleBar::build(View& root, const BarTheme& theme, const Options& options) {
    shareButton_ = options.shareButton;
    Rect screen = Screen::mainBounds();
    double w = screen.width();
    // A screen taller than 736 points gets a 768-wide bar; a 414 by 736 screen keeps its width of
    // 414.
    double barWidth = screen.height() > 736 ? 768 : w;

    titlebar = std::make_shared<View>(Rect(0, 0, barWidth, 52));
    titleImage = std::make_shared<ImageView>(Rect(0, 0, barWidth, 52));
    titleImage->setContentMode(ContentMode::ScaleToFill);
    titlebar->addSubview(titleImage);
    Name = std::make_shared<Label>(Rect(0, 5, w, 40));
    pbackButton = Button::withType(ButtonType::Custom);
    pbackButton->setFrame(Rect(0, 0, 40, 50));
    pbackButton->setBackgroundImage(Image::named("back1.png"));
    if (options.back) pbackButton->addTarget("backButtonClicked", options.back);
    pbackShareBtn = Button::withType(ButtonType::Custom);
    pbackShareBtn->setFrame(Rect(w - 50, 7, 40, 40));
    pbackShareBtn->setBackgroundImage(Image::named("ic_menu_share.png"));
    if (options.share) pbackShareBtn->addTarget("showImageSavePopup:", options.share);

    // "none" leaves the bar uncoloured now and stands for black from here on.
    std::optional<std::string> barColour = theme.barBackgroundColor;
    // An absent value is not equal to "none", so it takes the else branch and is parsed as absent.
    if (barColour == "none")
        barColour = "#000000";
    else
        titlebar->setBackgroundColor(colors::colorWithHexString(barColour, colors::HexForm::Full));

    Name->text = options.title;
    Name->font = Font::system(20);
    Name->textAlignment = TextAlignment::Center;
    Name->setBackgroundColor(Color::clear());
    // The label keeps its own text colour when the key does not parse.
    if (auto textColour = colors::colorWithHexString(theme.barTextColor, colors::HexForm::Full))
        Name->textColor = textColour;

    // The bar goes in first so the buttons and title lie above it.
    root.addSubview(titlebar);
    root.addSubview(pbackButton);
    if (shareButton_) root.addSubview(pbackShareBtn);
    root.addSubview(Name);

    const std::optional<std::string>& image = theme.headerImage();
    requestHeaderImage(titleImage, image);
    auto& loop = platform::RunLoop::main();
    std::weak_ptr<View> weakBar = titlebar;
    std::weak_ptr<ImageView> weakImage = titleImage;
    auto removeImage = [weakImage] {
        if (auto view = weakImage.lock()) view->removeFromSuperview();
    };
    // Here "none" has already become "#000000", so a "none" bar without a header image is painted
    // black later, but only if the screen was in landscape during build; the image view is removed
    // in either orientation.
    if (barColour && !barColour->empty() && characterCount(image) < 2) {
        bool landscape = platform::isLandscape(platform::Device::current().statusBarOrientation());
        std::string colour = *barColour;
        queued_.add(loop.post([removeImage, weakBar, landscape, colour] {
            removeImage();
            if (auto bar = weakBar.lock(); bar && landscape)
                bar->setBackgroundColor(colors::colorWithHexString(colour, colors::HexForm::Full));
        }));
    }
    // "image" hides the title at once; "text" and "none" remove their view on the next run-loop
    // pass, and "none" leaves the buttons and title on the root.
    if (theme.barType == "text") {
        queued_.add(loop.post(removeImage));
    } else if (theme.barType == "image") {
        Name->setHidden(true);
    } else if (theme.barType == "none") {
        queued_.add(loop.post([weakBar] {
            if (auto bar = weakBar.lock()) bar->removeFromSuperview();
        }));
    }
}

void ThemedTitleBar::mirrorButtons() {
    for (const auto& button : {pbackButton, pbackShareBtn}) {
        // A share button that was never added has no superview and is skipped.
        if (!button || !button->superview()) continue;
        button->setFrame(ArabicFrame::setSupportArabic(button->frame(), button->superview()->frame()));
    }
}

void ThemedTitleBar::layoutAfterRotation(const View& root) {
    // Unlike build, this uses the root's width with no 768 cap.
    double v = root.frame().width();
    if (titlebar) titlebar->setFrame(Rect(0, 0, v, 52));
    if (titleImage) titleImage->setFrame(Rect(0, 0, v, 52));
    if (Name) Name->setFrame(Rect(0, 5, v, 40));
    if (shareButton_ && pbackShareBtn) pbackShareBtn->setFrame(Rect(Screen::mainBounds().width() - 50, 7, 40, 40));
}

}  // namespace tovimar::theme
