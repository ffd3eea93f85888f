/*
 * Builds a screen's header on its root view, with build() running the steps in a fixed order and
 * one private method per group of steps. The steps share state through members: the theme keys,
 * the iPad-model flag, the screen and root measures (SW, SH, VW, VH) and the public views that
 * later steps place, recolour or move. Some steps depend on earlier ones: VW and VH are read only
 * after step 3 sizes the root, step 5 needs a bar or title from steps 3 and 4, and the
 * right-to-left pass uses the menu views that assemble() returns. The App Store look-up answers
 * later, through weak pointers, and is cancelled when a new look-up starts or the header is
 * destroyed.
 */
#include "menu/MenuHeader.h"

#include "common/AppStoreLookup.h"
#include "common/ArabicFrame.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;
using theme::keyColor;

namespace {

// Default-constructs a view of type T, gives it `frame`, and returns it unattached; the caller
// decides its superview.
template <class T>
std::shared_ptr<T> make(const Rect& frame) {
    auto v = std::make_shared<T>();
    v->setFrame(frame);
    return v;
}

// Custom-type button; without a frame it keeps an empty rect until a later step lays it out.
std::shared_ptr<Button> makeButton(const Rect& frame = {}) {
    auto b = Button::withType(ButtonType::Custom);
    b->setFrame(frame);
    return b;
}

// The action is captured by copy, and an empty std::function is skipped on tap, so a screen may
// leave any action in MenuHeaderActions unset.
void wire(Button& button, const std::string& name, const std::function<void()>& action) {
    button.addTarget(name, [action] {
        if (action) action();
    });
}

// Checks the exact model string, so only "iPad" and "iPad Simulator" match; this flag picks the
// tablet header, while step 10's font size uses the device idiom instead.
bool isIpadModel() {
    const std::string& model = platform::Device::current().model();
    return model == "iPad" || model == "iPad Simulator";
}

// Replaces the view's frame with the one ArabicFrame::setSupportArabic computes from it and the
// `against` rect.
void mirror(View& view, const Rect& against) { view.setFrame(ArabicFrame::setSupportArabic(view.frame(), against)); }

}  // namespace

// All defaults: full colour form, lower-case table, Oriented base, panels on, the title as high as
// the bar, a stored-or-fetched background, and "none" removing only the bar picture.
MenuHeaderOptions MenuHeaderOptions::forUpdateScreen() { return {}; }

MenuHeaderOptions MenuHeaderOptions::forSearchScreen() {
    MenuHeaderOptions o;
    o.form = colors::HexForm::HexNoneWhite;
    o.panels = false;
    o.titleAsHighAsBar = false;
    o.background = theme::BackgroundSource::Fetched;
    o.barTypeNoneRemovesBar = true;
    return o;
}

MenuHeaderOptions MenuHeaderOptions::forFeedScreen() { return forSearchScreen(); }

// Starts from the search preset, so panels stay off; only the table and the reduced base views
// change.
MenuHeaderOptions MenuHeaderOptions::forPasswordScreen() {
    MenuHeaderOptions o = forSearchScreen();
    o.table = colors::ThemeTable::CapitalisedWithLowerTransparent;
    o.base = Base::Reduced;
    return o;
}

// Starts from the search preset and restores the full colour form; BarOnly leaves the root view's
// frame as the screen laid it out.
MenuHeaderOptions MenuHeaderOptions::forYouTubeScreen() {
    MenuHeaderOptions o = forSearchScreen();
    o.form = colors::HexForm::Full;
    o.base = Base::BarOnly;
    return o;
}

MenuHeader::MenuHeader(MenuHeaderOptions options) : options_(options) {}

void MenuHeader::build(const std::shared_ptr<View>& root, const MenuHeaderTexts& texts,
                       const MenuHeaderActions& actions) {
    // 1 and 2: the theme keys and the screen's measures.
    keys_ = theme::ThemeKeys::read();
    // Read before step 3, because step 4 and the Reduced title frame depend on it.
    ipadModel_ = isIpadModel();
    Rect screen = Screen::mainBounds();
    SW = screen.width();
    SH = screen.height();
    // 3 and 4.
    buildBaseViews(*root);
    // Read after step 3 because buildBaseViews may resize the root: an Oriented root in landscape
    // with SW=375 and SH=667 becomes 667x375, so VW=667. BarOnly leaves the root alone.
    VW = root->frame().width();
    VH = root->frame().height();
    buildTabletHeader(*root);
    // 5.
    buildTitleBar(texts, actions);
    // 6 to 10.
    if (options_.panels) buildPanels(texts, actions);
    // Runs for every preset; for Reduced it replaces the white that step 5 gave the title.
    if (views.titleLabel) views.titleLabel->textColor = keyColor(keys_.barTextColor, options_.form);
    // 11 to 13.
    theme::applyTitleImageAndBarColour(views, keys_, keys_.headerImageForOrientation(), options_.form);
    theme::applyBackground(views, keys_, options_.form, options_.background);
    styleTint();
    theme::applyTitleType(views, keys_.barType, options_.barTypeNoneRemovesBar);
    // 14 and 15.
    if (options_.panels) buildUpdateStatus(texts, actions);
    // Runs for every preset, because it adds the bar and back button; panels only add more.
    auto menuViews = assemble(*root, texts, actions);
    // Screens without panels end here: no search bar, no stored key and no mirroring.
    if (!options_.panels) return;
    // 16 to 20.
    finishPanels(texts);
    buildSearchBar(*root, actions);
    mirrorAll(*root, menuViews);
}

// BarOnly makes just the bar (45 high) and its 44-high picture, and neither resizes nor adds to
// the root; the bar is added to the root only in step 15.
void MenuHeader::buildBaseViews(View& root) {
    if (options_.base == MenuHeaderOptions::Base::BarOnly) {
        views.titlebar = make<View>(Rect(0, 0, SW, 45));
        views.titleImage = make<ImageView>(Rect(0, 0, SW, 44));
        views.titleImage->setUserInteractionEnabled(true);
        views.titlebar->addSubview(views.titleImage);
        return;
    }
    bool reduced = options_.base == MenuHeaderOptions::Base::Reduced;
    // A Reduced header never swaps its sides, whatever the orientation.
    bool landscape = !reduced && platform::isLandscape(platform::Device::current().statusBarOrientation());
    double w = landscape ? SH : SW, h = landscape ? SW : SH;
    root.setFrame(Rect(0, 0, w, h));
    root.setBackgroundColor(Color::clear());
    views.bgImage = make<ImageView>(Rect(0, 0, w, h));
    // The colour view starts below the 45-high bar and fills the rest, e.g. 667-45=622 high on a
    // 667-high root.
    views.bgColor = make<View>(Rect(0, 45, w, h - 45));
    root.addSubview(views.bgImage);
    root.addSubview(views.bgColor);
    if (reduced) {
        views.overlayView = make<View>(Rect(0, 45, w, h - 45));
        views.bgColor->addSubview(views.overlayView);
        return;  // the bar and its picture come with step 4
    }
    views.themeView = make<View>(Rect(0, 45, w, h - 45));
    // The overlay sits at y 0 inside the tint view, which itself starts at y 45, so both cover the
    // same area below the bar.
    views.overlayView = make<View>(Rect(0, 0, w, h - 45));
    views.themeView->addSubview(views.overlayView);
    root.addSubview(views.themeView);
    views.titlebar = make<View>(Rect(0, 0, w, 45));
    views.titleImage = make<ImageView>(Rect(0, 0, w, 44));
    views.titleImage->setUserInteractionEnabled(true);
    views.titlebar->addSubview(views.titleImage);
}

void MenuHeader::buildTabletHeader(View& root) {
    bool reduced = options_.base == MenuHeaderOptions::Base::Reduced;
    // The back button is 50 high on an iPad model and 44 otherwise, for every preset.
    pbackButton = makeButton(Rect(0, 0, 40, ipadModel_ ? 50 : 44));
    if (reduced) views.titleLabel = make<Label>(ipadModel_ ? Rect(290, 5, 200, 40) : Rect(40, 5, 220, 35));
    // A Reduced phone header gets its bar here, because step 3 returned before making one.
    if (reduced && !ipadModel_) {
        views.titlebar = make<View>(Rect(0, 0, SW, 45));
        views.titleImage = make<ImageView>(Rect(0, 0, SW, 44));
        views.titleImage->setUserInteractionEnabled(true);
        views.titlebar->addSubview(views.titleImage);
    }
    // Phones and BarOnly screens keep their step-3 views; only an iPad model goes on.
    if (!ipadModel_ || options_.base == MenuHeaderOptions::Base::BarOnly) return;
    // The tablet's own header replaces the views of step 3.
    if (views.bgImage) views.bgImage->removeFromSuperview();
    if (views.bgColor) views.bgColor->removeFromSuperview();
    if (views.themeView) views.themeView->removeFromSuperview();
    // Fixed 768x1024 frames: a 52-high bar, a 51-high picture, and colour and tint views filling
    // the remaining 1024-52=972 points.
    views.bgImage = make<ImageView>(Rect(0, 0, 768, 1024));
    root.addSubview(views.bgImage);
    views.titlebar = make<View>(Rect(0, 0, 768, 52));
    views.titleImage = make<ImageView>(Rect(0, 0, 768, 51));
    views.titleImage->setUserInteractionEnabled(true);
    views.titlebar->addSubview(views.titleImage);
    views.bgColor = make<View>(Rect(0, 52, 768, 972));
    root.addSubview(views.bgColor);
    if (reduced) {
        views.overlayView = make<View>(Rect(0, 52, 768, 972));
        views.bgColor->addSubview(views.overlayView);
        return;
    }
    views.themeView = make<View>(Rect(0, 52, 768, 972));
    root.addSubview(views.themeView);
    views.overlayView = make<View>(Rect(0, 0, 768, 972));
    views.themeView->addSubview(views.overlayView);
}

void MenuHeader::buildTitleBar(const MenuHeaderTexts& texts, const MenuHeaderActions& actions) {
    bool reduced = options_.base == MenuHeaderOptions::Base::Reduced;
    if (!reduced) {
        // Non-reduced bases need a bar from step 3 or 4, which both Oriented and BarOnly make.
        double barHeight = views.titlebar->frame().height();
        // Only the width changes: the bar becomes VW wide and keeps its height (45 on a phone, 52
        // on an iPad model).
        if (options_.titleAsHighAsBar) views.titlebar->setFrame(Rect(0, 0, VW, barHeight));
        views.titleLabel = make<Label>(Rect(0, 0, VW, options_.titleAsHighAsBar ? barHeight : 40));
        views.titlebar->addSubview(views.titleLabel);
    } else {
        // The Reduced title label comes from step 4 and is added to the root only in step 15.
        views.titleLabel->textColor = Color::white();
    }
    views.titleLabel->text = texts.appName;
    views.titleLabel->font = Font::system(20);
    views.titleLabel->textAlignment = TextAlignment::Center;
    views.titleLabel->setBackgroundColor(Color::clear());
    pbackButton->setBackgroundImage(Image::named("back1.png"));
    wire(*pbackButton, "backButtonClicked", actions.backButtonClicked);
}

void MenuHeader::buildPanels(const MenuHeaderTexts& texts, const MenuHeaderActions& actions) {
    // 6: the controls.
    updateHeading = std::make_shared<Label>();
    updateLineView = std::make_shared<View>();
    updateDataLabel = std::make_shared<Label>();
    updateBtn = makeButton();
    NotificationBtn = makeButton();
    accountBtn = makeButton();
    shareButton = makeButton();
    rateButton = makeButton();
    shareLabel = std::make_shared<Label>();
    shareRateHeading = std::make_shared<Label>();
    shareRateLineView = std::make_shared<View>();
    upperView = std::make_shared<View>();
    lowerView = std::make_shared<View>();

    // 7: the phone column, or the tablet column on a screen higher than 736.
    bool tabletColumn = SH > 736;
    if (!tabletColumn) {
        upperView->setFrame(Rect(0, 44, VW, 250));
        lowerView->setFrame(Rect(0, 180, VW, 280));
        updateHeading->setFrame(Rect(10, 13, 200, 30));
        updateLineView->setFrame(Rect(20, 48, VW - 40, 0.2));
        updateDataLabel->setFrame(Rect(10, 55, 200, 50));
        updateBtn->setFrame(Rect(210, 55, 95, 40));
        NotificationBtn->setFrame(Rect(VW - 85, 0, 40, 44));
        accountBtn->setFrame(Rect(VW - 40, 3, 38, 38));
        shareRateHeading->setFrame(Rect(10, 0, 200, 30));
        shareRateLineView->setFrame(Rect(20, 31, VW - 40, 0.1));
        shareLabel->setFrame(Rect(10, 32, 300, 95));
        shareButton->setFrame(Rect(20, 123, 120, 40));
        rateButton->setFrame(Rect(180, 123, 120, 40));
        bool landscape = platform::isLandscape(platform::Device::current().statusBarOrientation());
        double x = 0;
        // Moves the right-hand buttons on wider phones: a portrait SH of 667 gives x=240 and 736
        // gives x=260; any other height keeps rate at 180 and update at 210.
        if ((landscape && SH == 375) || (!landscape && SH == 667)) x = 240;
        if ((landscape && SH == 414) || (!landscape && SH == 736)) x = 260;
        if (x > 0) {
            rateButton->setFrame(Rect(x, 123, 120, 40));
            updateBtn->setFrame(Rect(x, 55, 95, 40));
        }
    } else {
        upperView->setFrame(Rect(0, 44, 768, 300));
        lowerView->setFrame(Rect(0, 220, 768, 500));
        updateHeading->setFrame(Rect(10, 28, 300, 30));
        updateLineView->setFrame(Rect(40, 64, 688, 0.5));
        updateDataLabel->setFrame(Rect(10, 71, 300, 50));
        updateBtn->setFrame(Rect(525, 71, 160, 50));
        NotificationBtn->setFrame(Rect(679, 0, 40, 44));
        accountBtn->setFrame(Rect(720, 7, 35, 34));
        shareRateHeading->setFrame(Rect(10, 0, 250, 30));
        shareRateLineView->setFrame(Rect(40, 31, 688, 1));
        shareLabel->setFrame(Rect(10, 20, 750, 120));
        shareButton->setFrame(Rect(130, 160, 183, 40));
        rateButton->setFrame(Rect(435, 160, 180, 40));
    }
    updateHeading->font = shareRateHeading->font = Font::named("Candara", tabletColumn ? 30 : 20);
    updateDataLabel->font = shareLabel->font = Font::named("Candara", tabletColumn ? 25 : 17);

    // 8: the rate-and-share heading.
    shareRateHeading->text = texts.rateAndShare;
    shareRateHeading->textColor = Color::white();
    shareRateLineView->setBackgroundColor(Color::white());
    wire(*shareButton, "shareButtonClick", actions.shareButtonClick);
    wire(*rateButton, "rateButtonClick", actions.rateButtonClick);

    // 9: the App Store look-up.
    shareLabel->text = texts.rateAndShareDesc;
    // Runs after the description is set, because a "not live" answer replaces that text.
    applyStoreLookup(texts);

    // 10: the panel's buttons and texts.
    shareButton->setBackgroundColor(keyColor(keys_.primaryButtonBgColor, options_.form));
    shareButton->setTitle(texts.shareNow);
    rateButton->setBackgroundColor(keyColor(keys_.secondaryButtonBgColor, options_.form));
    rateButton->setTitle(texts.rateNow);
    OptColor buttonText = keyColor(keys_.buttonTextColor, options_.form);
    shareButton->setTitleColor(buttonText);
    rateButton->setTitleColor(buttonText);
    // The button font follows the device idiom, while the column layout above follows screen
    // height, so the two can differ.
    bool tabletIdiom = platform::Device::current().isPad();
    shareButton->titleFont = rateButton->titleFont = Font::named("Candara", tabletIdiom ? 28 : 14);
    shareLabel->textAlignment = TextAlignment::Left;
    shareLabel->numberOfLines = 8;
    shareLabel->textColor = Color::white();
    shareLabel->setBackgroundColor(Color::clear());
    updateHeading->text = texts.appUpdate;
    updateHeading->textColor = Color::white();
    updateHeading->setBackgroundColor(Color::clear());
    updateLineView->setBackgroundColor(Color::white());
}

void MenuHeader::applyStoreLookup(const MenuHeaderTexts&) {
    // The answer fills in when it comes: the screen shows at once. Until then
    // Rate and Share stay on (each asks the store again when tapped).
    std::weak_ptr<Button> share = shareButton, rate = rateButton;
    std::weak_ptr<Label> label = shareLabel;
    // Cancelling first keeps only one look-up in flight when build runs again.
    storeLookup_.cancel();
    storeLookup_ = lookUpAppInStoreLater([share, rate, label](const AppStoreLookup& lookup) {
        // Only a JSON object reporting zero results disables the buttons; any other answer leaves
        // them as they are.
        if (!lookup.isObject || lookup.resultCount != 0) return;
        if (auto b = share.lock()) b->setEnabled(false);
        if (auto b = rate.lock()) b->setEnabled(false);
        if (auto l = label.lock())
            l->text = platform::localized("In order to activate Rate  Share feature your app must be live on iTunes");
    });
}

void MenuHeader::styleTint() {
    // Every base except Reduced gets its tint from the shared theme helper.
    if (options_.base != MenuHeaderOptions::Base::Reduced) {
        theme::applyTint(views, keys_, options_.table);
        return;
    }
    // The reduced header has no tint view: the overlay carries the theme colour,
    // or, for any name but "transparent", black at alpha 0.6 on the root view.
    if (platform::characterCount(keys_.themecolor) <= 2 || !views.overlayView) return;
    views.overlayView->setBackgroundColor(colors::getThemeColor(keys_.themecolor, options_.table));
    if (keys_.themecolor == "transparent") {
        views.overlayView->setAlpha(0);
        return;
    }
    views.overlayView->setBackgroundColor(Color::white(0, 0.6));
    // Moves the overlay from the colour view to the root and keeps its frame numbers; on a phone
    // the overlay at (0,45) inside the colour view at y 45 was at y 90 on screen and ends at y 45,
    // on top of the root's views so far.
    if (auto* colour = views.overlayView->superview(); colour && colour->superview()) {
        View* root = colour->superview();
        Rect frame = views.overlayView->frame();
        root->addSubview(views.overlayView);
        views.overlayView->setFrame(frame);
    }
}

void MenuHeader::buildUpdateStatus(const MenuHeaderTexts& texts, const MenuHeaderActions& actions) {
    // The update status moves to y 162 with unlimited lines; its panel is hidden in step 16 all
    // the same.
    updateDataLabel->setFrame(Rect(10, 162, 300, 50));
    updateDataLabel->text = texts.noUpdateAbailable;
    updateDataLabel->textColor = Color::white();
    updateDataLabel->numberOfLines = 0;
    updateBtn->setBackgroundColor(keyColor(keys_.primaryButtonBgColor, options_.form));
    updateBtn->setTitle(texts.updateButton);
    updateBtn->setTitleColor(keyColor(keys_.buttonTextColor, options_.form));
    wire(*updateBtn, "performApplicationUpdate", actions.performApplicationUpdate);
    // The Update button is wired but starts hidden; this method never shows it.
    updateBtn->setHidden(true);
}

std::vector<std::shared_ptr<View>> MenuHeader::assemble(View& root, const MenuHeaderTexts& texts,
                                                        const MenuHeaderActions& actions) {
    // The stacking follows the order of the addSubview calls: panels, the account menu, the bar,
    // the back button, then the Reduced title above them.
    std::vector<std::shared_ptr<View>> menuViews;
    if (options_.panels) {
        for (auto& v :
             std::initializer_list<std::shared_ptr<View>>{updateHeading, updateLineView, updateDataLabel, updateBtn})
            upperView->addSubview(v);
        root.addSubview(upperView);
        for (auto& v : std::initializer_list<std::shared_ptr<View>>{shareRateHeading, shareRateLineView, shareLabel,
                                                                    shareButton, rateButton})
            lowerView->addSubview(v);
        root.addSubview(lowerView);
        // The views returned here are mirrored in step 20 in the order they are returned.
        if (actions.addslideMenu) menuViews = actions.addslideMenu();
    }
    // The bar is left out only when the preset says "none" removes it and the key is exactly
    // "none".
    if (views.titlebar && !(options_.barTypeNoneRemovesBar && keys_.barType == "none")) root.addSubview(views.titlebar);
    root.addSubview(pbackButton);
    if (options_.base == MenuHeaderOptions::Base::Reduced) root.addSubview(views.titleLabel);
    // Screens without panels get an empty list and no account or bell buttons.
    if (!options_.panels) return menuViews;

    // The bell is made but never placed: the screen shows no bell.
    NotificationBtn->setImage(Image::named("notification-icon.png"));
    wire(*NotificationBtn, "openNotificationView", actions.openNotificationView);
    accountBtn->setImage(Image::named("user-white.png"));
    wire(*accountBtn, "performApplicationMenu", actions.performApplicationMenu);
    if (texts.m_pLoginAvailable == "false") {
        // With login off the account button is never added, and the bell takes its right-edge
        // slot: (728,0) on an iPad model, VW-40 otherwise.
        NotificationBtn->setFrame(ipadModel_ ? Rect(728, 0, 40, 44) : Rect(VW - 40, 0, 40, 44));
    } else {
        root.addSubview(accountBtn);
        root.bringSubviewToFront(accountBtn.get());
    }
    return menuViews;
}

void MenuHeader::finishPanels(const MenuHeaderTexts& texts) {
    // 16: the auto-update key; the update panel hidden, the other moved up.
    auto& defaults = platform::UserDefaults::standard();
    // Only the exact text "true" stores YES; any other value, empty included, stores NO.
    defaults.setBool(texts.m_pAutoUpdateValue == "true", "AutoUpdate");
    defaults.synchronize();
    upperView->setHidden(true);
    // The rate-and-share panel moves up to y 65, into the space the hidden update panel would
    // take; the height test matches step 7's column choice.
    lowerView->setFrame(SH <= 736 ? Rect(0, 65, VW, 270) : Rect(0, 65, 768, 300));
    // 17.
    if (texts.enableShare == "Off") {
        shareButton->setHidden(true);
        rateButton->setHidden(true);
        shareRateHeading->setHidden(true);
        shareLabel->setHidden(true);
    }
    // 18.
    OptColor buttonText = keyColor(keys_.buttonTextColor, options_.form);
    shareButton->setTitleColor(buttonText);
    rateButton->setTitleColor(buttonText);
    OptColor text = keyColor(keys_.textcolor, options_.form);
    updateHeading->textColor = text;
    shareRateHeading->textColor = text;
    shareLabel->textColor = text;
    updateDataLabel->textColor = text;
}

void MenuHeader::buildSearchBar(View& root, const MenuHeaderActions& actions) {
    OptColor barText = keyColor(keys_.barTextColor, options_.form);
    // The search bar is 64 high at the root's bottom: with VH=667 it starts at y 603.
    _searchBgLabel = make<View>(Rect(0, VH - 64, VW, 64));
    _searchBgLabel->setUserInteractionEnabled(true);
    // A bar background named "none" makes the search bar clear instead of looking up the key.
    _searchBgLabel->setBackgroundColor(keys_.barBackgroundColor == "none"
                                           ? OptColor(Color::clear())
                                           : keyColor(keys_.barBackgroundColor, options_.form));
    root.addSubview(_searchBgLabel);
    // Brought to the front so it lies above the panels and the account menu added earlier.
    root.bringSubviewToFront(_searchBgLabel.get());

    _searchTF = make<TextField>(Rect(90, 10, VW - 100, 38));
    _searchTF->delegate = actions.searchFieldDelegate;
    _searchTF->placeholder = platform::localized("Type to search");
    // An absent colour leaves the platform's placeholder colour.
    _searchTF->placeholderColor = barText;
    _searchTF->font = Font::system(16);
    searchRule = make<View>(Rect(95, 39, VW - 105, 1));
    searchRule->setBackgroundColor(barText);
    searchIcon = make<ImageView>(Rect(70, 20, 18, 18));
    searchIcon->setImage(Image::named("searchImage.png"));
    _closeSearchButton = makeButton(Rect(20, 22, 18, 18));
    _closeSearchButton->setBackgroundImage(Image::named("cross-mark.png"));
    // The close button calls the same action as the back button.
    wire(*_closeSearchButton, "backButtonClicked", actions.backButtonClicked);
    for (auto& v : std::initializer_list<std::shared_ptr<View>>{_searchTF, searchRule, searchIcon, _closeSearchButton})
        _searchBgLabel->addSubview(v);
}

void MenuHeader::mirrorAll(const View& root, const std::vector<std::shared_ptr<View>>& menuViews) {
    // The search bar is mirrored against the root first, so its children are then mirrored against
    // the bar's new frame.
    mirror(*_searchBgLabel, root.frame());
    mirror(*_closeSearchButton, _searchBgLabel->frame());
    mirror(*_searchBgLabel, _searchBgLabel->frame());
    mirror(*_searchTF, _searchBgLabel->frame());
    mirror(*searchIcon, _searchBgLabel->frame());
    for (View* v : {static_cast<View*>(pbackButton.get()), static_cast<View*>(accountBtn.get()),
                    static_cast<View*>(NotificationBtn.get())})
        ArabicFrame::mirrorInSuperview(*v);
    // The account menu's views are mirrored between the header buttons and the rate-and-share
    // controls.
    for (const auto& v : menuViews) ArabicFrame::mirrorInSuperview(*v);
    for (View* v : {static_cast<View*>(shareRateHeading.get()), static_cast<View*>(shareButton.get()),
                    static_cast<View*>(rateButton.get())})
        ArabicFrame::mirrorInSuperview(*v);
}

// For screens without panels, which skip step 20; a null check makes it a no-op before build has
// made the button.
void MenuHeader::mirrorBackButton() {
    if (pbackButton) ArabicFrame::mirrorInSuperview(*pbackButton);
}

}  // namespace tovimar
