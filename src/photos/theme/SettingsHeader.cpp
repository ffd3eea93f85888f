#include "photos/theme/SettingsHeader.h"

#include "common/AppStoreLookup.h"
#include "common/Colors.h"
#include "photos/theme/ThemedTitleBar.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Http.h"
#include "platform/services/Device.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Window.h"

namespace tovimar::theme {

using namespace platform::ui;

namespace {

bool isTabletModel() {
    const std::string& model = platform::Device::current().model();
    return model == "iPad" || model == "iPad Simulator";
}

// A colour in the screen's own form: the editor's hex-only form, the checkout's full form.
OptColor screenColour(HeaderScreen screen, const std::optional<std::string>& text) {
    return colors::colorWithHexString(
        text, screen == HeaderScreen::Editor ? colors::HexForm::HexNoneWhite : colors::HexForm::Full);
}

// The bar colour: "none" is clear; otherwise the editor reads strings with "#"
// in its hex-only form and the others in its rgba form, the checkout reads
// every string in the full form.
OptColor barColour(HeaderScreen screen, const std::string& text) {
    if (text == "none") return Color::clear();
    if (screen == HeaderScreen::Checkout) return colors::colorWithHexString(text, colors::HexForm::Full);
    bool hash = text.find('#') != std::string::npos;
    return colors::colorWithHexString(text, hash ? colors::HexForm::HexNoneWhite : colors::HexForm::Rgba);
}

void setTextColour(Label& label, OptColor colour) {
    if (colour) label.textColor = colour;
}

}  // namespace

// The theme keys the header reads, all read before any view is made.
struct SettingsHeader::Theme {
    std::optional<std::string> bgimage, themecolor, buttonTextColor, primaryButtonBgColor, textcolor;
    BarTheme bar;
};

void SettingsHeader::build(View& root, const Options& options) {
    const bool editor = options.screen == HeaderScreen::Editor;
    auto& defaults = platform::UserDefaults::standard();

    // 1-2. The theme's background, and the editor's first picture.
    Theme theme;
    theme.bgimage = defaults.stringForKey("Bgimage");
    theme.themecolor = defaults.stringForKey("themecolor");
    if (editor && options.picture) {
        options.picture->setBackgroundColor(Color::clear());
        // The first picture fills in when it comes (the loader takes http and
        // https addresses only); the screen shows at once and fits the picture then.
        if (theme.bgimage)
            ImageLoader::setImageWithURL(options.picture, *theme.bgimage, std::nullopt,
                                         [shown = options.pictureShown](const std::optional<Image>& picture,
                                                                        const std::optional<platform::ui::Error>&) {
                                             if (picture && shown) shown();
                                         });
    }

    // 3. The rest of the theme.
    theme.bar = BarTheme::read();
    theme.buttonTextColor = defaults.stringForKey("buttonTextColor");
    theme.primaryButtonBgColor = defaults.stringForKey("primaryButtonBgColor");
    theme.textcolor = defaults.stringForKey("textcolor");
    const bool landscape = platform::isLandscape(platform::Device::current().statusBarOrientation());

    buildTitleBar(root, options, landscape);
    buildUpdatePanel(root, landscape);

    // 11. The App Store look-up; its answer changes nothing these screens show,
    // so nothing waits for it.
    lookUpAppInStoreLater({});

    colourTitleBar(options, theme);
    if (editor) colourEditorBackground(root, theme);
    const bool barOff = applyBarType(theme.bar);
    fillUpdatePanel(options, theme);
    place(root, editor, barOff);
    showUpdateByFlags(options, theme);
}

// 4-8. The bar by the orientation now, then by tablet or phone (the model name).
void SettingsHeader::buildTitleBar(View& root, const Options& options, bool landscape) {
    const bool editor = options.screen == HeaderScreen::Editor;
    Rect screen = Screen::mainBounds();
    double barWidth = landscape ? screen.height() : screen.width();
    titlebar = std::make_shared<View>(Rect(0, 0, barWidth, 45));
    titleImage = std::make_shared<ImageView>(Rect(0, 0, barWidth, 44));
    if (editor) root.setBackgroundColor(Color::clear());

    if (isTabletModel()) {
        if (editor) {
            // Behind the screen's own views, so they neither cover nor take their touches.
            bgImage = std::make_shared<ImageView>(Rect(0, 0, 768, 1024));
            root.insertSubview(bgImage, 0);
        }
        titlebar = std::make_shared<View>(Rect(0, 0, 768, 52));
        titleImage = std::make_shared<ImageView>(Rect(0, 0, 768, 51));
        if (editor) pbackButton = Button::withType(ButtonType::Custom);
        if (pbackButton) pbackButton->setFrame(Rect(0, 0, 40, 50));
        titleLabel = std::make_shared<Label>(Rect(290, 5, 200, 40));
        if (editor) {
            bgColor = std::make_shared<View>(Rect(0, 52, 768, 972));
            root.insertSubview(bgColor, 1);
            themeView = std::make_shared<View>(Rect(0, 52, 768, 972));
            root.insertSubview(themeView, 2);
            overlayView = std::make_shared<View>(Rect(0, 0, 768, 972));
            themeView->addSubview(overlayView);
        }
    } else {
        if (editor) {
            pbackButton = Button::withType(ButtonType::Custom);
            pbackButton->setFrame(Rect(0, 0, 40, 44));
        }
        titleLabel = std::make_shared<Label>(Rect(40, 5, 220, 35));
    }
    titleImage->setUserInteractionEnabled(true);
    titlebar->addSubview(titleImage);
    if (pbackButton) {
        pbackButton->setBackgroundImage(Image::named("back1.png"));
        if (options.back) pbackButton->addTarget("backButtonClicked", options.back);
    }
    if (!editor) titleLabel->setFrame(Rect(0, 0, root.frame().width(), 40));
    titleLabel->text = options.settings.appName.value_or("");
    titleLabel->font = Font::system(20);
    titleLabel->textAlignment = TextAlignment::Center;
    titleLabel->setBackgroundColor(Color::clear());
    titleLabel->textColor = Color::white();
    titlebar->addSubview(titleLabel);
}

// 9-10. The update panel, laid out by the screen's height.
void SettingsHeader::buildUpdatePanel(const View& root, bool landscape) {
    const double H = Screen::mainBounds().height();
    upperView = std::make_shared<View>();
    updateHeading = std::make_shared<Label>();
    updateLineView = std::make_shared<View>();
    updateDataLabel = std::make_shared<Label>();
    updateBtn = Button::withType(ButtonType::Custom);
    const double V = root.frame().width();
    if (H <= 736) {
        upperView->setFrame(Rect(0, 44, V, 250));
        updateHeading->setFrame(Rect(10, 13, 200, 30));
        updateHeading->font = Font::named("Candara", 20);
        updateLineView->setFrame(Rect(20, 48, V - 40, 0.2));
        updateDataLabel->setFrame(Rect(10, 55, 200, 50));
        updateDataLabel->font = Font::named("Candara", 17);
        updateBtn->setFrame(Rect(210, 55, 95, 40));
        if ((landscape && H == 375) || (!landscape && H == 667)) updateBtn->setFrame(Rect(240, 55, 95, 40));
        if ((landscape && H == 414) || (!landscape && H == 736)) updateBtn->setFrame(Rect(260, 55, 95, 40));
    } else {
        upperView->setFrame(Rect(0, 44, 768, 300));
        updateHeading->setFrame(Rect(10, 28, 300, 30));
        updateHeading->font = Font::named("Candara", 30);
        updateLineView->setFrame(Rect(40, 64, 688, 0.5));
        updateDataLabel->setFrame(Rect(10, 71, 300, 50));
        updateDataLabel->font = Font::named("Candara", 25);
        updateBtn->setFrame(Rect(525, 71, 160, 50));
    }
}

// 12-13. Heading, line and title colour; header image and bar colour.
void SettingsHeader::colourTitleBar(const Options& options, const Theme& theme) {
    updateHeading->text = options.settings.appUpdate.value_or("");
    updateHeading->textColor = Color::white();
    updateHeading->setBackgroundColor(Color::clear());
    updateLineView->setBackgroundColor(Color::white());
    setTextColour(*titleLabel, screenColour(options.screen, theme.bar.barTextColor));

    const std::optional<std::string>& image = theme.bar.headerImage();
    requestHeaderImage(titleImage, image);
    if (theme.bar.barBackgroundColor && !theme.bar.barBackgroundColor->empty()) {
        if (characterCount(image) < 2) titleImage->removeFromSuperview();
        titlebar->setBackgroundColor(barColour(options.screen, *theme.bar.barBackgroundColor));
    }
}

// 14. The editor's background and theme tint.
void SettingsHeader::colourEditorBackground(View& root, const Theme& theme) {
    const std::optional<std::string>& bgimage = theme.bgimage;
    if (bgimage && bgimage->find('.') != std::string::npos) {
        requestHeaderImage(bgImage, bgimage);
        if (bgColor) bgColor->removeFromSuperview();
    } else {
        if (bgImage) bgImage->removeFromSuperview();
        if (bgColor) bgColor->setBackgroundColor(colors::colorWithHexString(bgimage, colors::HexForm::HexNoneWhite));
    }
    if (characterCount(theme.themecolor) <= 2) return;
    OptColor tint = colors::getThemeColor(theme.themecolor, colors::ThemeTable::LowerCase);
    if (theme.themecolor == "transparent") {
        if (overlayView) {
            overlayView->setBackgroundColor(Color::black());
            overlayView->setAlpha(0);
        }
    } else if (tint) {
        Color faded = *tint;
        faded.alpha = 0.6;
        root.setBackgroundColor(faded);
    }
}

// 15. The bar type; true when the bar stays off the screen.
bool SettingsHeader::applyBarType(const BarTheme& bar) {
    if (characterCount(bar.barType) <= 2) return false;
    if (bar.barType == "text") titleImage->removeFromSuperview();
    if (bar.barType == "image") titleLabel->setHidden(true);
    return bar.barType == "none";
}

// 16-17. Description and Update button.
void SettingsHeader::fillUpdatePanel(const Options& options, const Theme& theme) {
    const HeaderSettings& settings = options.settings;
    if (settings.updateAvailable == "true") {
        updateDataLabel->text = settings.appUpdateAvailable.value_or("");
    } else {
        updateDataLabel->setFrame(Rect(10, 162, 300, 50));
        updateDataLabel->text = settings.noUpdateAbailable.value_or("");
    }
    updateDataLabel->textColor = Color::white();
    updateDataLabel->numberOfLines = 0;
    updateBtn->setBackgroundColor(screenColour(options.screen, theme.primaryButtonBgColor));
    updateBtn->setTitle(settings.updateButton.value_or(""));
    updateBtn->setTitleColor(screenColour(options.screen, theme.buttonTextColor));
    updateBtn->setHidden(true);
}

// 18. Placement, bottom to top: the panel, the bar, the back button.
void SettingsHeader::place(View& root, bool editor, bool barOff) {
    upperView->addSubview(updateHeading);
    upperView->addSubview(updateLineView);
    upperView->addSubview(updateDataLabel);
    upperView->addSubview(updateBtn);
    if (editor) root.addSubview(upperView);
    if (!barOff) root.addSubview(titlebar);
    if (editor && pbackButton) root.addSubview(pbackButton);
}

// 19-21. The Update button and the panel by the flags, then the panel's text colours.
void SettingsHeader::showUpdateByFlags(const Options& options, const Theme& theme) {
    const HeaderSettings& settings = options.settings;
    auto& defaults = platform::UserDefaults::standard();
    if (settings.updateAvailable == "true") updateBtn->setHidden(false);
    defaults.setBool(settings.m_pAutoUpdateValue == "true", "AutoUpdate");
    defaults.synchronize();
    bool autoUpdate = defaults.boolForKey("AutoUpdate");
    upperView->setHidden(!(autoUpdate && settings.updateAvailable == "true"));

    setTextColour(*updateHeading, screenColour(options.screen, theme.textcolor));
    setTextColour(*updateDataLabel, screenColour(options.screen, theme.textcolor));
}

}  // namespace tovimar::theme
