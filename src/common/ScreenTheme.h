#pragma once
// How the code-built screens theme their title bar and background from the
// theme keys the configuration parse writes: the title-bar picture and colour,
// the background picture or colour, the tint over the content and what the bar
// type removes. The menu screens, the notification inbox and its image and
// detail screens apply the same rules with their own colour form and name
// table, and a few options where they differ.

#include <memory>
#include <string>

#include "common/Colors.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace tovimar::theme {

// The theme keys a screen reads once when its view loads; a missing key reads
// as the empty text.
struct ThemeKeys {
    std::string Bgimage;                                    // a picture's address (it holds a ".") or a colour string
    std::string themecolor;                                 // a theme-colour name, or "transparent"
    std::string barBackgroundColor;                         // a colour string, or "none" for a clear bar
    std::string portraitHeaderImage, landscapeHeaderImage;  // title-bar pictures of the device's idiom
    std::string barTextColor, buttonTextColor, primaryButtonBgColor, secondaryButtonBgColor, textcolor;
    std::string barType;  // "text", "image" or "none"

    // The keys from user defaults; the title-bar pictures are the tablet's
    // (`ipadcustom...headerimage`) on the tablet idiom, else the phone's.
    static ThemeKeys read();
    // The title-bar picture for the status bar's orientation now.
    const std::string& headerImageForOrientation() const;
};

// The views the rules touch; a screen leaves out those it has not.
struct ThemedViews {
    std::shared_ptr<platform::ui::ImageView> bgImage;
    std::shared_ptr<platform::ui::View> bgColor;
    std::shared_ptr<platform::ui::View> themeView;
    std::shared_ptr<platform::ui::View> overlayView;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::ImageView> titleImage;
    std::shared_ptr<platform::ui::Label> titleLabel;
};

// The title-bar picture and the bar's colour: an address longer than 2
// characters is fetched asynchronously into `titleImage` (shown only when the
// fetch succeeds). Then, when `barBackgroundColor` is not empty, an address
// shorter than 2 characters takes `titleImage` away, and the bar turns clear
// for "none", else takes that colour.
void applyTitleImageAndBarColour(ThemedViews& views, const ThemeKeys& keys, const std::string& headerImage,
                                 colors::HexForm form);

// Where a background picture comes from.
enum class BackgroundSource {
    StoredOrFetched,  // the bytes stored under `BgImgData` when there are some, else fetched
    Fetched,          // always fetched, shown once the fetch succeeds
};

// The background: a `Bgimage` holding a "." is a picture for `bgImage` and
// `bgColor` goes; any other value is a colour for `bgColor` and `bgImage` goes.
void applyBackground(ThemedViews& views, const ThemeKeys& keys, colors::HexForm form, BackgroundSource source);

// The tint, when `themecolor` is longer than 2 characters: "transparent" gives
// `overlayView` a black background at view alpha 0 (no tint); any other name
// gives `themeView` the theme colour at alpha 0.6 (none for an unknown name)
// over `overlayView` in black at alpha 0.6.
void applyTint(ThemedViews& views, const ThemeKeys& keys, colors::ThemeTable table);

// The bar type, when longer than 2 characters: "text" takes the title picture
// away, "image" hides the title; "none" takes the title picture away, or the
// whole bar when `noneRemovesBar`.
void applyTitleType(ThemedViews& views, const std::string& barType, bool noneRemovesBar);

// A colour from a theme key for a text or a background; none for an empty key.
platform::ui::OptColor keyColor(const std::string& value, colors::HexForm form);

}  // namespace tovimar::theme
