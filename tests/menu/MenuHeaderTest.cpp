// The menu screen header as the update screen builds it: frames per device
// class, the theme keys' edge cases, the App Store look-up's effect on the
// rate-and-share panel, and the presets the other screens take.

#include <functional>

#include <gtest/gtest.h>

#include "menu/MenuHeader.h"
#include "menu/UpdateRefeshViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"
#include "support/MenuTestSupport.h"

namespace tovimar::test {
namespace {

using platform::ui::Color;
using platform::ui::Rect;

// Builds the update screen's launch from updateLaunch and overrides only the texts these tests
// compare against: the shareLabel checks expect rateAndShareDesc, "Tell your friends". Login,
// auto-update and share are passed as strings, as the screen reads them, with defaults "true",
// "false" and "On". The screen is then presented over the main screen.
std::shared_ptr<UpdateRefeshViewController> openUpdateScreen(TestApp& t, const std::string& login = "true",
                                                             const std::string& autoUpdate = "false",
                                                             const std::string& enableShare = "On") {
    auto launch = updateLaunch(t);
    launch.appName = "Sample";
    launch.rateAndShare = "Rate and Share";
    launch.rateAndShareDesc = "Tell your friends";
    launch.rateNow = "Rate Now";
    launch.shareNow = "Share Now";
    launch.noUpdateAbailable = "No updates";
    launch.m_pLoginAvailable = login;
    launch.m_pAutoUpdateValue = autoUpdate;
    launch.enableShare = enableShare;
    return presentOverMain(t, std::make_shared<UpdateRefeshViewController>(std::move(launch)));
}

// Texts of a screen that shows only the app's name.
MenuHeaderTexts sampleTexts() {
    // Only appName is set, so a preset header's title label is expected to show "Sample" and
    // nothing else.
    MenuHeaderTexts texts;
    texts.appName = "Sample";
    return texts;
}

// Expected frames for one device class. rateX checks only the rate button's x, not its whole
// frame.
struct DeviceFrames {
    const char* device;
    Rect back, bar, lower, account, search, menu;
    double rateX;
};

TEST(MenuHeader, FramesFollowTheDeviceClass) {
    // The frames in each row follow the screen width. For example, the phone account button sits
    // at width minus 40: 320−40=280, 375−40=335 and 414−40=374. iphone4 and iphone5 differ only in
    // the search background's y, 416 against 504. The account menu frame is the same on every
    // phone.
    const DeviceFrames cases[] = {
        {"iphone4", {0, 0, 40, 44}, {0, 0, 320, 45}, {0, 65, 320, 270}, {280, 3, 38, 38}, {0, 416, 320, 64},
         {199, -80, 120, 80}, 180},
        {"iphone5", {0, 0, 40, 44}, {0, 0, 320, 45}, {0, 65, 320, 270}, {280, 3, 38, 38}, {0, 504, 320, 64},
         {199, -80, 120, 80}, 180},
        {"iphone6", {0, 0, 40, 44}, {0, 0, 375, 45}, {0, 65, 375, 270}, {335, 3, 38, 38}, {0, 603, 375, 64},
         {199, -80, 120, 80}, 240},
        {"iphone6plus", {0, 0, 40, 44}, {0, 0, 414, 45}, {0, 65, 414, 270}, {374, 3, 38, 38}, {0, 672, 414, 64},
         {199, -80, 120, 80}, 260},
        {"ipad", {0, 0, 40, 50}, {0, 0, 768, 52}, {0, 65, 768, 300}, {720, 7, 35, 34}, {0, 960, 768, 64},
         {591, -110, 176, 110}, 435},
    };
    // Each device gets its own store and app because menuApp takes the device class as its third
    // argument. The store answers with a listing, so the look-up succeeds and the rate-and-share
    // panel comes up enabled for every device.
    for (const auto& c : cases) {
        LoopbackServer store;
        TestApp t(menuApp(store, storeListing("https://store.example/app/id7"), c.device));
        auto screen = openUpdateScreen(t);
        const MenuHeader& h = screen->header();
        EXPECT_EQ(h.pbackButton->frame(), c.back) << c.device;
        EXPECT_EQ(h.views.titlebar->frame(), c.bar) << c.device;
        EXPECT_EQ(h.lowerView->frame(), c.lower) << c.device;
        EXPECT_EQ(h.accountBtn->frame(), c.account) << c.device;
        EXPECT_EQ(h._searchBgLabel->frame(), c.search) << c.device;
        EXPECT_EQ(screen->accountMenu().menu()->frame(), c.menu) << c.device;
        EXPECT_EQ(h.rateButton->frame().x(), c.rateX) << c.device;
        // On every device the upper view and the update button are hidden even though they were
        // built.
        EXPECT_TRUE(h.upperView->hidden()) << c.device;
        // The bell is made but never placed.
        EXPECT_EQ(h.NotificationBtn->superview(), nullptr) << c.device;
        EXPECT_TRUE(h.updateBtn->hidden()) << c.device;
    }
}

// defaults is passed to menuApp as its fourth argument. check runs only after the screen's fetches
// have settled, so fetched pictures are already in their views.
struct ThemeCase {
    const char* name;
    nlohmann::json defaults;
    std::function<void(UpdateRefeshViewController&)> check;
};

TEST(MenuHeader, ThemeKeysEdgeCases) {
    // One server serves both pictures. The addresses servePicture returns are used as the values
    // of the theme keys below.
    LoopbackServer pictures;
    std::string title = servePicture(pictures, "/title.png");
    std::string background = servePicture(pictures, "/bg.png");
    const ThemeCase cases[] = {
        {"a bar colour of none clears the bar and the search bar",
         {{"barBackgroundColor", "none"}},
         [](UpdateRefeshViewController& s) {
             EXPECT_EQ(s.header().views.titlebar->backgroundColor(), Color::clear());
             EXPECT_EQ(s.header()._searchBgLabel->backgroundColor(), Color::clear());
             EXPECT_EQ(s.header().views.titleImage->superview(), nullptr);  // no picture address
         }},
        {"an empty bar colour leaves the bar and keeps its picture view",
         {{"barBackgroundColor", ""}},
         [](UpdateRefeshViewController& s) {
             // An empty string sets no colour at all, which is unlike "none", which sets clear. So
             // backgroundColor() stays empty and the title picture view stays placed.
             EXPECT_FALSE(s.header().views.titlebar->backgroundColor());
             EXPECT_NE(s.header().views.titleImage->superview(), nullptr);
         }},
        {"a two-character address is neither fetched nor removed",
         {{"barBackgroundColor", "#102030"}, {"iphonecustomportraitheaderimage", "ab"}},
         [](UpdateRefeshViewController& s) {
             EXPECT_NE(s.header().views.titleImage->superview(), nullptr);
             // Two characters are not taken as an address: imageUrl stays empty, but the view is
             // kept in the bar.
             EXPECT_TRUE(s.header().views.titleImage->imageUrl.empty());
             EXPECT_TRUE(s.header().views.titlebar->backgroundColor()->sameColor(Color::rgb255(0x10, 0x20, 0x30)));
         }},
        {"a title address is fetched into the bar",
         {{"iphonecustomportraitheaderimage", title}},
         [](UpdateRefeshViewController& s) { EXPECT_TRUE(s.header().views.titleImage->image()); }},
        {"a background without a dot is a colour",
         {{"Bgimage", "#aabbcc"}},
         [](UpdateRefeshViewController& s) {
             EXPECT_EQ(s.header().views.bgImage->superview(), nullptr);
             EXPECT_TRUE(s.header().views.bgColor->backgroundColor()->sameColor(Color::rgb255(0xaa, 0xbb, 0xcc)));
         }},
        {"a background with a dot is a picture",
         {{"Bgimage", background}},
         [](UpdateRefeshViewController& s) {
             EXPECT_EQ(s.header().views.bgColor->superview(), nullptr);
             EXPECT_TRUE(s.header().views.bgImage->image());
         }},
        {"transparent gives no tint",
         {{"themecolor", "transparent"}},
         [](UpdateRefeshViewController& s) {
             // With "transparent" the overlay is hidden by alpha 0, and the theme view gets no
             // colour.
             EXPECT_EQ(s.header().views.overlayView->alpha(), 0);
             EXPECT_FALSE(s.header().views.themeView->backgroundColor());
         }},
        {"an unknown theme name leaves a clear tint over black at 0.6",
         {{"themecolor", "purple"}},
         [](UpdateRefeshViewController& s) {
             EXPECT_FALSE(s.header().views.themeView->backgroundColor());
             // Color::white(0, 0.6) is black at 0.6 alpha. An unrecognised theme name still gets
             // this overlay but no theme colour.
             EXPECT_EQ(s.header().views.overlayView->backgroundColor(), Color::white(0, 0.6));
         }},
        {"bar type image hides the title",
         {{"barType", "image"}},
         [](UpdateRefeshViewController& s) { EXPECT_TRUE(s.header().views.titleLabel->hidden()); }},
        {"bar type none takes only the picture away",
         {{"barType", "none"}},
         [](UpdateRefeshViewController& s) {
             EXPECT_EQ(s.header().views.titleImage->superview(), nullptr);
             EXPECT_NE(s.header().views.titlebar->superview(), nullptr);
         }},
        {"right to left puts the account button at x 2",
         {{"lang", "sa"}},
         [](UpdateRefeshViewController& s) { EXPECT_EQ(s.header().accountBtn->frame().x(), 2); }},
    };
    // A fresh store and app are made per case so one case's theme keys never carry over to the
    // next. SCOPED_TRACE comes after setup, so failures are tagged with the case name.
    for (const auto& c : cases) {
        LoopbackServer store;
        TestApp t(menuApp(store, storeListing("https://store.example/app/id7"), "iphone6", c.defaults));
        auto screen = openUpdateScreen(t);
        settleFetches(t);
        SCOPED_TRACE(c.name);
        c.check(*screen);
    }
}

TEST(MenuHeader, OnlyTheExactWordsSwitchAutoUpdateAndShare) {
    struct Case {
        const char* autoUpdate;
        const char* enableShare;
        bool stored, hidden;
    };
    // Only the exact words switch anything. "true" stores AutoUpdate and "Off" hides the panel,
    // while "True" and "off" leave AutoUpdate false and the panel shown.
    for (const Case& c : {Case{"true", "Off", true, true}, Case{"True", "off", false, false}}) {
        LoopbackServer store;
        TestApp t(menuApp(store, storeListing("https://store.example/app/id7")));
        auto screen = openUpdateScreen(t, "true", c.autoUpdate, c.enableShare);
        EXPECT_EQ(t.defaults().boolForKey("AutoUpdate"), c.stored) << c.autoUpdate;
        const auto& h = screen->header();
        // Each pointer is cast to View* so the initializer list has one element type across the
        // four different controls.
        for (auto* v : {static_cast<platform::ui::View*>(h.shareButton.get()), static_cast<platform::ui::View*>(h.rateButton.get()),
                        static_cast<platform::ui::View*>(h.shareRateHeading.get()), static_cast<platform::ui::View*>(h.shareLabel.get())})
            EXPECT_EQ(v->hidden(), c.hidden) << c.enableShare;
        // The line view under the panel stays shown whether or not sharing is switched off.
        EXPECT_FALSE(h.shareRateLineView->hidden());
    }
}

TEST(MenuHeader, TheStoreLookupDecidesThePanel) {
    struct Case {
        const char* name;
        std::string answer;
        bool enabled;
        const char* text;
    };
    // Only the not-in-store answer disables the buttons and replaces the text. An answer that is
    // not JSON leaves the panel exactly as it was before the look-up.
    const Case cases[] = {
        {"listed", storeListing("https://store.example/app/id7"), true, "Tell your friends"},
        {"not in the store", kNotInStore, false,
         "In order to activate Rate  Share feature your app must be live on iTunes"},
        {"not JSON", "<html>busy</html>", true, "Tell your friends"},
    };
    for (const auto& c : cases) {
        LoopbackServer store;
        // Holding /lookup keeps the store's answer back, so the screen's state before the answer
        // arrives can be checked.
        store.hold("/lookup");
        TestApp t(menuApp(store, c.answer));
        // The screen shows at once, Rate and Share on, while the store holds
        // the look-up; the answer fills in when it comes.
        auto screen = openUpdateScreen(t);
        EXPECT_EQ(t.topScreen(), screen.get());
        // The check waits until the look-up request has reached the store and is being held there.
        ASSERT_TRUE(store.waitForHeld("/lookup", 1));
        EXPECT_TRUE(screen->header().shareButton->enabled()) << c.name;
        EXPECT_TRUE(screen->header().rateButton->enabled()) << c.name;
        EXPECT_EQ(screen->header().shareLabel->text, "Tell your friends") << c.name;
        store.release("/lookup");
        // After the held request is released, settleFetches lets the answer reach the header
        // before the final state is compared.
        settleFetches(t);
        EXPECT_EQ(screen->header().shareButton->enabled(), c.enabled) << c.name;
        EXPECT_EQ(screen->header().rateButton->enabled(), c.enabled) << c.name;
        EXPECT_EQ(screen->header().shareLabel->text, c.text) << c.name;
    }
}

TEST(MenuHeader, WithoutLoginTheAccountButtonIsLeftOut) {
    LoopbackServer store;
    TestApp t(menuApp(store));
    // Passing login "false" leaves the account button without a superview. The bell has none
    // either, just as in the frame test.
    auto screen = openUpdateScreen(t, "false");
    EXPECT_EQ(screen->header().accountBtn->superview(), nullptr);
    EXPECT_EQ(screen->header().NotificationBtn->superview(), nullptr);
}

// The presets of the other screens, on a root view of their own.
TEST(MenuHeader, PresetsBuildOnlyTheBarAndBackground) {
    LoopbackServer store;
    // The store answers with kNotInStore, and the theme keys set barType none and themecolor
    // Yellow. Each preset is then built on its own root view rather than on a screen.
    TestApp t(menuApp(store, kNotInStore, "iphone6", {{"barType", "none"}, {"themecolor", "Yellow"}}));
    struct Case {
        const char* name;
        MenuHeaderOptions options;
        bool barShown;
        Rect title;
    };
    const Case cases[] = {
        {"search", MenuHeaderOptions::forSearchScreen(), false, {0, 0, 375, 40}},
        {"feed", MenuHeaderOptions::forFeedScreen(), false, {0, 0, 375, 40}},
        {"password", MenuHeaderOptions::forPasswordScreen(), false, {40, 5, 220, 35}},
    };
    for (const auto& c : cases) {
        auto root = std::make_shared<platform::ui::View>();
        MenuHeader header(c.options);
        header.build(root, sampleTexts(), MenuHeaderActions{});
        // All three presets leave the title bar unplaced. Only the password preset moves and
        // narrows the title label.
        EXPECT_EQ(header.views.titlebar->superview() != nullptr, c.barShown) << c.name;
        EXPECT_EQ(header.views.titleLabel->frame(), c.title) << c.name;
        EXPECT_EQ(header.views.titleLabel->text, "Sample") << c.name;
        EXPECT_NE(header.pbackButton->superview(), nullptr) << c.name;
        EXPECT_FALSE(header.shareButton) << c.name;  // no panels, no look-up
    }
    // Because no preset builds the share panel, none of them sends a look-up to the store.
    EXPECT_TRUE(store.requestsTo("/lookup").empty());
}

TEST(MenuHeader, ThePasswordPresetTintsTheOverlayWithCapitalisedNames) {
    LoopbackServer store;
    // "Red" is capitalised, as the password preset reads theme names. The overlay still ends up
    // black at 0.6, because only "transparent" changes it.
    TestApp t(menuApp(store, kNotInStore, "iphone6", {{"themecolor", "Red"}}));
    auto root = std::make_shared<platform::ui::View>();
    MenuHeader header(MenuHeaderOptions::forPasswordScreen());
    header.build(root, sampleTexts(), MenuHeaderActions{});
    // Any name but "transparent": black at 0.6, moved onto the root view.
    EXPECT_EQ(header.views.overlayView->backgroundColor(), Color::white(0, 0.6));
    // The overlay is placed on the root view passed to build, and no theme view is made.
    EXPECT_EQ(header.views.overlayView->superview(), root.get());
    EXPECT_FALSE(header.views.themeView);
}

}  // namespace
}  // namespace tovimar::test
