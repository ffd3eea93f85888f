#pragma once
// The menu screen header: the themed background and title bar that the update
// screen builds in code when its view loads, and that the search, change-
// password, page-feed and YouTube screens build again with a few differences.
//
// One builder runs the twenty steps in order on a screen's root view:
//
//    1  theme keys read once              11  title-bar picture and bar colour
//    2  screen measures SW x SH           12  background picture or colour, tint
//    3  base views (by orientation)       13  bar type ("text", "image", "none")
//    4  tablet header (model "iPad")      14  update status (hidden Update button)
//    5  title bar, title, back button     15  assembly (panels, account menu, bar)
//    6  panel controls                    16  `AutoUpdate` key, panel moved up
//    7  panel layout (phone or tablet)    17  `enableShare` "Off"
//    8  rate-and-share heading            18  text colours
//    9  App Store look-up (blocks)        19  bottom search bar
//   10  panel buttons and texts           20  right-to-left pass
//
// Steps 6 to 10 and 14 to 20 belong to the update screen (`panels`). A screen
// picks its differences with `MenuHeaderOptions`, one preset per screen:
//
//   forUpdateScreen()    every step (full colour form, lower-case names)
//   forSearchScreen()    no panels; the bar keeps its frame and the title is
//                        40 high; the background always fetched; "none"
//                        takes the whole bar away (the screen mirrors its back
//                        button itself, with mirrorBackButton(), at its end)
//   forFeedScreen()      as the search screen, never mirrored
//   forPasswordScreen()  reduced base views: no tint view, the overlay inside
//                        the colour view, fixed bar and title frames, the
//                        title on the root view; the overlay carries the tint
//   forYouTubeScreen()   the background views come from the screen's layout
//                        (handed in through `views`); only the bar and its
//                        picture are made, in either orientation
//
// All views are public, named as the screens name them; a screen keeps the
// header and reads them from it.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/Colors.h"
#include "common/ScreenTheme.h"
#include "platform/net/Http.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace tovimar {

struct MenuHeaderOptions {
    colors::HexForm form = colors::HexForm::Full;
    colors::ThemeTable table = colors::ThemeTable::LowerCase;

    // Which views steps 3 and 4 make.
    enum class Base {
        Oriented,  // root, background, colour, tint and overlay views, the bar; exchanged in landscape
        Reduced,   // no tint view: the overlay lies in the colour view and carries the tint; fixed
                   // bar and title frames; the title lies on the root view, after the bar and back button
        BarOnly,   // the background views are the screen's own; only the bar (0,0,SW,45) and its picture
    };
    Base base = Base::Oriented;
    // The update screen's steps 6 to 10 and 14 to 20: panels with the App Store
    // look-up, account button, bell, account menu, bottom search bar and the
    // right-to-left pass. Without them the header is background, bar and back button.
    bool panels = true;
    // Step 5: the bar made as wide as the root view and the title as high as the
    // bar; otherwise the bar keeps its frame and the title is (0,0,VW,40).
    bool titleAsHighAsBar = true;
    // Step 12: where a background picture comes from.
    theme::BackgroundSource background = theme::BackgroundSource::StoredOrFetched;
    // Step 13: "none" takes the whole bar away instead of only its picture.
    bool barTypeNoneRemovesBar = false;

    static MenuHeaderOptions forUpdateScreen();
    static MenuHeaderOptions forSearchScreen();
    static MenuHeaderOptions forFeedScreen();
    static MenuHeaderOptions forPasswordScreen();
    static MenuHeaderOptions forYouTubeScreen();
};

// The texts the update screen hands the header (its properties).
struct MenuHeaderTexts {
    std::string appName;
    std::string appUpdate, updateButton, noUpdateAbailable;
    std::string rateAndShare, rateAndShareDesc, rateNow, shareNow;
    std::string enableShare;         // "Off" hides the rate-and-share controls
    std::string m_pLoginAvailable;   // "false": no account button
    std::string m_pAutoUpdateValue;  // "true": `AutoUpdate` stored YES
};

// What the header's controls call, by their action names.
struct MenuHeaderActions {
    std::function<void()> backButtonClicked;  // back button, search bar's close button
    std::function<void()> shareButtonClick;
    std::function<void()> rateButtonClick;
    std::function<void()> performApplicationMenu;  // account button
    std::function<void()> performApplicationUpdate;
    std::function<void()> openNotificationView;  // the bell
    // Step 15: builds the account menu on the root view and gives back the views
    // the right-to-left pass mirrors, in its order (the two entries, their two
    // pictures, the menu).
    std::function<std::vector<std::shared_ptr<platform::ui::View>>()> addslideMenu;
    std::weak_ptr<platform::ui::TextFieldDelegate> searchFieldDelegate;
};

class MenuHeader {
public:
    explicit MenuHeader(MenuHeaderOptions options = MenuHeaderOptions::forUpdateScreen());
    ~MenuHeader() { storeLookup_.cancel(); }
    MenuHeader(const MenuHeader&) = delete;
    MenuHeader& operator=(const MenuHeader&) = delete;

    // Runs the steps on `root` (the screen's root view). For BarOnly the
    // screen's own background views are handed in through `views` first.
    void build(const std::shared_ptr<platform::ui::View>& root, const MenuHeaderTexts& texts,
               const MenuHeaderActions& actions);
    // The back button mirrored inside its superview (right-to-left layout only).
    void mirrorBackButton();

    const MenuHeaderOptions& options() const { return options_; }
    const theme::ThemeKeys& keys() const { return keys_; }
    // Step 2's measures: the main screen's bounds when the view loaded, and the
    // root view's size after step 3.
    double SW = 0, SH = 0, VW = 0, VH = 0;

    // Background and bar (`views.titleLabel` is the title).
    theme::ThemedViews views;
    std::shared_ptr<platform::ui::Button> pbackButton;
    // The update panel (always hidden) and the rate-and-share panel.
    std::shared_ptr<platform::ui::View> upperView, updateLineView, lowerView, shareRateLineView;
    std::shared_ptr<platform::ui::Label> updateHeading, updateDataLabel, shareRateHeading, shareLabel;
    std::shared_ptr<platform::ui::Button> updateBtn, shareButton, rateButton;
    std::shared_ptr<platform::ui::Button> NotificationBtn, accountBtn;
    // The bottom search bar.
    std::shared_ptr<platform::ui::View> _searchBgLabel, searchRule;
    std::shared_ptr<platform::ui::TextField> _searchTF;
    std::shared_ptr<platform::ui::ImageView> searchIcon;
    std::shared_ptr<platform::ui::Button> _closeSearchButton;

private:
    void buildBaseViews(platform::ui::View& root);
    void buildTabletHeader(platform::ui::View& root);
    void buildTitleBar(const MenuHeaderTexts& texts, const MenuHeaderActions& actions);
    void buildPanels(const MenuHeaderTexts& texts, const MenuHeaderActions& actions);
    void applyStoreLookup(const MenuHeaderTexts& texts);
    void styleTint();
    void buildUpdateStatus(const MenuHeaderTexts& texts, const MenuHeaderActions& actions);
    std::vector<std::shared_ptr<platform::ui::View>> assemble(platform::ui::View& root, const MenuHeaderTexts& texts,
                                                              const MenuHeaderActions& actions);
    void finishPanels(const MenuHeaderTexts& texts);
    void buildSearchBar(platform::ui::View& root, const MenuHeaderActions& actions);
    void mirrorAll(const platform::ui::View& root, const std::vector<std::shared_ptr<platform::ui::View>>& menuViews);

    MenuHeaderOptions options_;
    theme::ThemeKeys keys_;
    bool ipadModel_ = false;
    platform::HttpClient::Handle storeLookup_;  // the App Store look-up the rate-and-share panel shows
};

}  // namespace tovimar
