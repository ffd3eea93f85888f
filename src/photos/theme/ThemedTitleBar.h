#pragma once
// The themed title bar: the bar the feature screens put over their content,
// dressed by the theme keys that the configuration parse writes into the user
// defaults (bar colour, title colour, bar type, header images by device and
// orientation) and mirrored for right-to-left layout when `lang` is "sa".
//
// Three pieces, for the screens that build a bar of their own kind:
//
//   BarTheme            the keys, read once when a screen builds its bar; the
//                       header-image pair is the tablet's or the phone's by the
//                       interface idiom, and headerImage() picks portrait or
//                       landscape by the status bar's orientation now.
//   requestHeaderImage  fetches a header image into an image view when its
//                       address has more than 2 characters: asynchronously,
//                       http and https only, with the image loader's time-out
//                       and size cap; a failure or bytes that are no picture
//                       leave the view empty.
//   ThemedTitleBar      the gallery's bar, whole: title bar with header image,
//                       title, back button and share button (below).
//
// Colours go through src/common/Colors.h: the gallery's bar uses the full form
// (HexForm::Full). The settings header of the photo editor and the PayPal
// checkout (SettingsHeader.h) builds its own bar from these pieces; so can
// the directions screen, whose bar differs in its frames, its colour rule and
// its header image (which hides the title when it arrives).
//
// Example, a screen with the gallery's bar:
//
//   bar_.build(*view(), BarTheme::read(), {appName, share, [this] { back(); }, [this] { menu(); }});
//   ... the rest of the screen ...
//   bar_.mirrorButtons();
//   // and in didRotateFromInterfaceOrientation: bar_.layoutAfterRotation(*view());

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace tovimar::theme {

// The title-bar keys of the theme. An absent key reads as absent.
struct BarTheme {
    std::optional<std::string> barBackgroundColor;  // a colour string, or "none"
    std::optional<std::string> barTextColor;        // a colour string
    std::optional<std::string> barType;             // "text", "image", "none"; else image and title
    std::optional<std::string> portraitImage;       // header-image address, portrait
    std::optional<std::string> landscapeImage;      // header-image address, landscape

    // Reads the keys now; the header images of the tablet on the pad idiom, of
    // the phone otherwise.
    static BarTheme read();
    // The header image for the status bar's orientation now.
    const std::optional<std::string>& headerImage() const;
};

// The number of characters of a text (code points of its UTF-8); 0 when absent.
std::size_t characterCount(const std::optional<std::string>& text);

// Requests the header image `address` into `view` when the address has more
// than 2 characters; returns whether it did.
bool requestHeaderImage(const std::shared_ptr<platform::ui::ImageView>& view,
                        const std::optional<std::string>& address);

// The gallery's title bar. The screen holds it; steps that the bar queues for
// the next turn of the main run loop are dropped with it, so nothing touches a
// screen that has gone.
class ThemedTitleBar {
public:
    struct Options {
        std::string title;            // the screen's title (`appName`)
        bool shareButton = true;      // false when the screen's share flag is "Off"
        std::function<void()> back;   // the back button's action (`backButtonClicked`)
        std::function<void()> share;  // the share button's action (`showImageSavePopup:`)
    };

    ThemedTitleBar() = default;
    ThemedTitleBar(const ThemedTitleBar&) = delete;
    ThemedTitleBar& operator=(const ThemedTitleBar&) = delete;

    // Builds the bar while the screen loads, on `root` (the screen's root view,
    // sized to the screen). The bar, the back button, the share button (unless
    // switched off) and the title are added to `root` in that order, so they
    // stay independent of each other. On a screen higher than 736 points (a
    // tablet) the bar is 768 wide. The bar colour "none" leaves the bar
    // uncoloured and counts as "#000000" from then on. With no header image
    // (an address shorter than 2 characters) and a bar colour, the title image
    // is taken off the bar on the next turn and, in landscape, the bar is
    // coloured again. The bar type "text" takes the title image off on the next
    // turn, "image" hides the title at once, "none" takes the bar off the
    // screen on the next turn (title and buttons stay).
    void build(platform::ui::View& root, const BarTheme& theme, const Options& options);
    // Mirrors the two buttons inside their superview for right-to-left layout
    // (after the rest of the screen is built; only then).
    void mirrorButtons();
    // After a rotation: the bar, its image and the title span the root view's
    // new width, and the share button goes back to the right edge of the
    // screen. The header image is not requested again and the back button
    // keeps its frame.
    void layoutAfterRotation(const platform::ui::View& root);

    // The views, as the screens name them.
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::ImageView> titleImage;
    std::shared_ptr<platform::ui::Label> Name;
    std::shared_ptr<platform::ui::Button> pbackButton;
    std::shared_ptr<platform::ui::Button> pbackShareBtn;

private:
    bool shareButton_ = true;
    platform::TimerGroup queued_;
};

}  // namespace tovimar::theme
