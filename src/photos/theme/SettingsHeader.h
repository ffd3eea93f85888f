#pragma once
// The settings header: what the photo editor host screen and the PayPal
// checkout screen build over their own content while their view loads. Both
// get a themed title bar (bar with header image and title label, coloured and
// typed by the theme keys), an App Store look-up of the app (not waited for)
// and the user-defaults flag `AutoUpdate`. The editor also gets a back button
// above the bar, its first picture (from the theme key `Bgimage`), an update
// panel that shows only when its settings ask for it, the background treatment
// of `Bgimage` and the theme tint of `themecolor`; on a tablet, background
// views that lie behind the screen's own views.
//
// Variants:
//   HeaderScreen::Editor    the photo editor host: the editor's colour forms (the
//                           hex-only form, and the rgba form for a bar colour
//                           without "#"); everything above is placed.
//   HeaderScreen::Checkout  the PayPal checkout: the full colour form; the title
//                           label spans the root view's width (0, 0, width, 40);
//                           "none" gives a clear bar; only the bar is placed
//                           (the screen places its own back button).
//
// Example (the checkout screen's viewDidLoad, after its root view, back
// button and web view):
//
//   header_.build(*view(), {HeaderScreen::Checkout, HeaderSettings{.appName = appname}});
//   view()->addSubview(pbackButton);
//
// Downloads: the editor's first picture, the header image and the editor's
// background picture fill in as each comes (the image loader: http and https
// only, with its time-out and size cap); the App Store look-up is the one of
// src/common (with its time-out).

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace tovimar::theme {

struct BarTheme;

enum class HeaderScreen { Editor, Checkout };

// The screen's settings properties that the header reads. A property never set
// is absent, and an absent value equals no literal.
struct HeaderSettings {
    std::optional<std::string> appName;             // the title
    std::optional<std::string> appUpdate;           // the update panel's heading
    std::optional<std::string> updateAvailable;     // "true": an update is available
    std::optional<std::string> appUpdateAvailable;  // description when one is
    std::optional<std::string> noUpdateAbailable;   // description otherwise
    std::optional<std::string> updateButton;        // the Update button's title
    std::optional<std::string> m_pAutoUpdateValue;  // "true" turns `AutoUpdate` on
};

class SettingsHeader {
public:
    struct Options {
        HeaderScreen screen = HeaderScreen::Editor;
        HeaderSettings settings;
        // Editor: the image view that gets the first picture.
        std::shared_ptr<platform::ui::ImageView> picture;
        // Editor: the back button's action (`backButtonClicked`).
        std::function<void()> back;
        // Editor: what runs once the first picture has come (the screen fits it).
        std::function<void()> pictureShown;
    };

    // Builds the header on `root`, the screen's root view.
    void build(platform::ui::View& root, const Options& options);

    // The views, as both screens name them; those a variant does not make stay empty.
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::ImageView> titleImage;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::Button> pbackButton;   // editor
    std::shared_ptr<platform::ui::ImageView> bgImage;    // editor, tablets
    std::shared_ptr<platform::ui::View> bgColor;         // editor, tablets
    std::shared_ptr<platform::ui::View> themeView;       // editor, tablets
    std::shared_ptr<platform::ui::View> overlayView;     // editor, tablets, inside themeView
    std::shared_ptr<platform::ui::View> upperView;       // the update panel
    std::shared_ptr<platform::ui::Label> updateHeading;  // inside upperView
    std::shared_ptr<platform::ui::View> updateLineView;
    std::shared_ptr<platform::ui::Label> updateDataLabel;
    std::shared_ptr<platform::ui::Button> updateBtn;

private:
    struct Theme;
    // The steps of build, in order.
    void buildTitleBar(platform::ui::View& root, const Options& options, bool landscape);
    void buildUpdatePanel(const platform::ui::View& root, bool landscape);
    void colourTitleBar(const Options& options, const Theme& theme);
    void colourEditorBackground(platform::ui::View& root, const Theme& theme);
    bool applyBarType(const BarTheme& bar);
    void fillUpdatePanel(const Options& options, const Theme& theme);
    void place(platform::ui::View& root, bool editor, bool barOff);
    void showUpdateByFlags(const Options& options, const Theme& theme);
};

}  // namespace tovimar::theme
