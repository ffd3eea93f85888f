/*
 * Reads a screen's theme keys from user defaults and applies them to whichever of its views it
 * has. ThemeKeys::read gathers every key once and chooses the tablet or phone header-picture keys
 * by device idiom. headerImageForOrientation picks between the two pictures at call time. The
 * apply functions take the keys together with a ThemedViews bundle and check each view pointer
 * before use, so a screen fills in only the views it owns. keyColor turns a key into an optional
 * colour.
 */
#include "common/ScreenTheme.h"

#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/ImageLoader.h"

namespace tovimar::theme {

using namespace platform::ui;

namespace {

std::string stored(const platform::UserDefaults& defaults, const std::string& key) {
    // An absent key becomes the empty text, for which keyColor gives no colour and the length
    // tests skip their step.
    return defaults.stringForKey(key).value_or("");
}

}  // namespace

ThemeKeys ThemeKeys::read() {
    const auto& defaults = platform::UserDefaults::standard();
    ThemeKeys keys;
    keys.Bgimage = stored(defaults, "Bgimage");
    keys.themecolor = stored(defaults, "themecolor");
    keys.barBackgroundColor = stored(defaults, "barBackgroundColor");
    bool tablet = platform::Device::current().isPad();
    keys.portraitHeaderImage =
        stored(defaults, tablet ? "ipadcustomportraitheaderimage" : "iphonecustomportraitheaderimage");
    keys.landscapeHeaderImage =
        stored(defaults, tablet ? "ipadcustomlandscapeheaderimage" : "iphonecustomlandscapeheaderimage");
    keys.barTextColor = stored(defaults, "barTextColor");
    keys.buttonTextColor = stored(defaults, "buttonTextColor");
    keys.primaryButtonBgColor = stored(defaults, "primaryButtonBgColor");
    keys.secondaryButtonBgColor = stored(defaults, "secondaryButtonBgColor");
    keys.textcolor = stored(defaults, "textcolor");
    keys.barType = stored(defaults, "barType");
    return keys;
}

const std::string& ThemeKeys::headerImageForOrientation() const {
    // The orientation is read on each call, so calling again after a rotation returns the other
    // picture.
    return platform::isLandscape(platform::Device::current().statusBarOrientation()) ? landscapeHeaderImage
                                                                                     : portraitHeaderImage;
}

OptColor keyColor(const std::string& value, colors::HexForm form) {
    if (value.empty()) return std::nullopt;
    return colors::colorWithHexString(value, form);
}

void applyTitleImageAndBarColour(ThemedViews& views, const ThemeKeys& keys, const std::string& headerImage,
                                 colors::HexForm form) {
    // Only an address longer than 2 characters is fetched, and only one shorter than 2 removes the
    // view below, so a 2-character value leaves titleImage untouched.
    if (platform::characterCount(headerImage) > 2 && views.titleImage)
        ImageLoader::setImageWithURL(views.titleImage, headerImage);
    // With no bar colour the function stops here, so titleImage is not removed even for an empty
    // address.
    if (keys.barBackgroundColor.empty()) return;
    if (platform::characterCount(headerImage) < 2 && views.titleImage) views.titleImage->removeFromSuperview();
    if (!views.titlebar) return;
    views.titlebar->setBackgroundColor(keys.barBackgroundColor == "none" ? OptColor(Color::clear())
                                                                         : keyColor(keys.barBackgroundColor, form));
}

void applyBackground(ThemedViews& views, const ThemeKeys& keys, colors::HexForm form, BackgroundSource source) {
    // A '.' marks a picture address: "bg.png" takes the picture branch, while "#336699" has no '.'
    // and becomes bgColor's colour.
    if (keys.Bgimage.find('.') != std::string::npos) {
        if (views.bgImage) {
            std::optional<std::vector<std::uint8_t>> storedBytes;
            // Fetched never consults the stored bytes, so the picture is always loaded from the
            // address.
            if (source == BackgroundSource::StoredOrFetched)
                storedBytes = platform::UserDefaults::standard().dataForKey("BgImgData");
            if (storedBytes) {
                views.bgImage->setImage(Image::fromData(std::string(storedBytes->begin(), storedBytes->end())));
            } else {
                ImageLoader::setImageWithURL(views.bgImage, keys.Bgimage);
            }
        }
        if (views.bgColor) views.bgColor->removeFromSuperview();
    } else {
        if (views.bgImage) views.bgImage->removeFromSuperview();
        if (views.bgColor) views.bgColor->setBackgroundColor(keyColor(keys.Bgimage, form));
    }
}

void applyTint(ThemedViews& views, const ThemeKeys& keys, colors::ThemeTable table) {
    // Values of 2 characters or fewer, including the empty text, leave every view as it is.
    if (platform::characterCount(keys.themecolor) <= 2) return;
    if (keys.themecolor == "transparent") {
        if (views.overlayView) {
            views.overlayView->setBackgroundColor(Color::black());
            views.overlayView->setAlpha(0);
        }
        return;
    }
    if (views.themeView) {
        OptColor colour = colors::getThemeColor(keys.themecolor, table);
        // An unknown name yields no colour, and themeView is passed none; a known colour is made
        // 60% opaque.
        if (colour) colour->alpha = 0.6;
        views.themeView->setBackgroundColor(colour);
    }
    if (views.overlayView) views.overlayView->setBackgroundColor(Color::white(0, 0.6));
}

void applyTitleType(ThemedViews& views, const std::string& barType, bool noneRemovesBar) {
    if (platform::characterCount(barType) <= 2) return;
    // Without noneRemovesBar, "none" behaves like "text"; other values longer than 2 characters
    // that match no case change nothing.
    if (barType == "text" || (barType == "none" && !noneRemovesBar)) {
        if (views.titleImage) views.titleImage->removeFromSuperview();
    } else if (barType == "none") {
        if (views.titlebar) views.titlebar->removeFromSuperview();
    } else if (barType == "image") {
        if (views.titleLabel) views.titleLabel->setHidden(true);
    }
}

}  // namespace tovimar::theme
