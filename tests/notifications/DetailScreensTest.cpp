// The notification detail screen (layout per device class, its branches, the
// message's alignment, internal pages on a screen kept alive, pictures that
// fill in as they come while nothing waits for them) and the image screen
// (size limits and offsets, its picture filling in), with each screen's
// colour form.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "menu/UpdateRefeshViewController.h"
#include "notifications/DisplayNotificationViewController.h"
#include "notifications/NotificationDetailsViewController.h"
#include "notifications/NotificationViewController.h"
#include "platform/services/LocalNotifications.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageLoader.h"
#include "platform/ui/Window.h"
#include "support/AppWaits.h"
#include "support/MenuTestSupport.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using Calls = std::vector<std::string>;

TEST(DetailLayout, FollowsTheDeviceClass) {
    // iphone4 takes the base layout name; the other classes add _ip5, _ip6, _ip6P or _ipad.
    const std::pair<const char*, const char*> cases[] = {
        {"iphone4", "NotificationDetailsViewController"},
        {"iphone5", "NotificationDetailsViewController_ip5"},
        {"iphone6", "NotificationDetailsViewController_ip6"},
        {"iphone6plus", "NotificationDetailsViewController_ip6P"},
        {"ipad", "NotificationDetailsViewController_ipad"},
    };
    for (const auto& [device, layout] : cases) {
        TestAppOptions o;
        o.device = device;
        // The app is not launched; only the device class is needed for layoutName.
        o.launch = false;
        TestApp t(o);
        EXPECT_EQ(NotificationDetailsViewController::layoutName(), layout) << device;
    }
}

class Detail : public ::testing::Test {
protected:
    // Presents a detail screen with the given message, web link and internal page name, handing in
    // the main screen's web view. viewCheck true opens the link at once.
    std::shared_ptr<NotificationDetailsViewController> open(TestApp& t, const std::string& message,
                                                            const std::string& web, const std::string& page,
                                                            bool viewCheck = false) {
        NotificationDetailsViewController::Launch launch;
        launch.nameApp = "Sample";
        launch.msg = message;
        launch.webUrl = web;
        launch.internalUrl = page;
        launch.webView = t.mainScreen().webView();
        launch.viewCheck = viewCheck;
        auto screen = std::make_shared<NotificationDetailsViewController>(std::move(launch));
        presentOverMain(t, screen);
        t.clearEvents();
        return screen;
    }
    LoopbackServer store;
};

TEST_F(Detail, AnInternalPageClosesAtOnceAndAsksForThePageSixSecondsLater) {
    TestApp t(menuApp(store));
    auto screen = open(t, "Hello", "", "offers");
    // With an internal page and no web link, the button reads openInternalPage and is underlined.
    EXPECT_EQ(screen->urlButton()->title(), "openInternalPage");
    EXPECT_TRUE(screen->urlButton()->titleUnderlined);
    // The tap closes the screen at once and shows the page's loader.
    screen->urlButton()->tap();
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
    EXPECT_EQ(screenPageCalls(t), Calls{"$('.tovimar-loader').show()"});
    std::weak_ptr<NotificationDetailsViewController> weak = screen;
    screen.reset();
    // At 5.9 s there is still only the loader call.
    t.advance(5.9);
    EXPECT_EQ(screenPageCalls(t).size(), 1u);
    // At 6.0 s the page is asked for the named page, 'offers'.
    t.advance(0.1);
    EXPECT_EQ(screenPageCalls(t).back(), "openpagefromnotification('offers');");
    ASSERT_FALSE(weak.expired());
    t.advance(3);
    EXPECT_TRUE(weak.expired());  // let go after its last step
}

TEST_F(Detail, AWebLinkIsUnderlinedAndOpensInside) {
    TestApp t(menuApp(store));
    auto screen = open(t, "Hello", "http://shop.test/sale", "");
    EXPECT_EQ(screen->urlButton()->title(), "http://shop.test/sale");
    screen->urlButton()->tap();
    // check() is true once the inner web view is in use, and it has loaded the link.
    ASSERT_TRUE(screen->check());
    EXPECT_EQ(screen->innerWebView()->currentUrl(), "http://shop.test/sale");
    screen->back();
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
}

TEST_F(Detail, TheWebViewsSpinnerEndsWithItsLoadFailedOrNot) {
    for (std::optional<int> failure :
         {std::optional<int>(), std::optional<int>(platform::http_error::CannotConnectToHost)}) {
        SCOPED_TRACE(failure.value_or(0));
        TestApp t(menuApp(store));
        if (failure) NetworkConditions::current().failingHosts["shop.test"] = *failure;
        auto screen = open(t, "Hello", "http://shop.test/sale", "");
        screen->urlButton()->tap();
        ASSERT_TRUE(screen->webSpinner());
        t.runUntilIdle();
        // The spinner is hidden after the load ends, whether it succeeded or failed.
        EXPECT_TRUE(screen->webSpinner()->hidden());
    }
}

TEST_F(Detail, WithViewCheckTheLinkOpensAtOnceAndTheNoticeIsNotFilled) {
    TestApp t(menuApp(store));
    auto screen = open(t, "Hello", "http://shop.test/sale", "", true);
    // With viewCheck the link opens at once, while the message and the link title stay empty.
    EXPECT_TRUE(screen->check());
    EXPECT_EQ(screen->message()->text, "");
    EXPECT_EQ(screen->urlButton()->title(), "");
}

TEST_F(Detail, ShortMessagesAreCentred) {
    TestApp t(menuApp(store));
    auto shortOne = open(t, std::string(21, 'a'), "", "");  // "Message:" and 21: 29 characters
    EXPECT_EQ(shortOne->message()->textAlignment, TextAlignment::Center);
    shortOne->back();
    t.runUntilIdle();
    // 22 characters plus "Message:" make 30, one past the 29 of the centred case, so alignment is
    // Natural. The prefix is joined with no space.
    auto longOne = open(t, std::string(22, 'a'), "", "");
    EXPECT_EQ(longOne->message()->textAlignment, TextAlignment::Natural);
    EXPECT_EQ(longOne->message()->text, "Message:" + std::string(22, 'a'));
}

// A geofence notice with a picture and a web link, as the system hands it to the app.
void receiveNotice(TestApp& t, const std::string& picture) {
    platform::ui::LocalNotification notice;
    notice.alertBody = "Welcome to the square";
    // userInfo carries the kind, the picture's address and the link.
    notice.userInfo = {{"kind", "geofence"}, {"image", picture}, {"url", "http://offers.example"}};
    t.appDelegate().didReceiveLocalNotification(t.application(), notice);
    // Runs until idle, so that the detail screen is presented before the caller looks for it.
    t.runUntilIdle();
}

// The notice's pictures come from a server that takes each request and does
// not answer: the detail screen is there at once with its text and link while
// the server holds all three (the image loader's own time-out of 30 s is
// never waited for), and each picture fills in once it comes.
TEST(NoticePictures, TheNoticeShowsAtOnceAndEachPictureFillsInWhenItComes) {
    LoopbackServer store, pictures;
    // The returned address is what the settings and the notice use; the header picture's image is
    // later named by it.
    const std::string header = servePicture(pictures, "/header.png", 10, 4);
    const std::string background = servePicture(pictures, "/background.png", 20, 30);
    const std::string picture = servePicture(pictures, "/notice.png", 40, 30);
    const char* const held[] = {"/header.png", "/background.png", "/notice.png"};
    for (const char* path : held) pictures.hold(path);
    TestAppOptions o = menuApp(store, kNotInStore, "iphone6", {{"headerimage", header}, {"Bgimage", background}});
    // Erased so that the loader uses its own time-out rather than a test setting.
    o.settings.erase(ImageLoader::kTimeoutKey);
    TestApp t(o);

    receiveNotice(t, picture);
    auto* screen = dynamic_cast<NotificationDetailsViewController*>(t.topScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->message()->text, "Message:Welcome to the square");
    EXPECT_EQ(screen->urlButton()->title(), "http://offers.example");
    for (const char* path : held) EXPECT_TRUE(pictures.waitForHeld(path, 1)) << path;
    // Exactly the three picture requests are in flight.
    EXPECT_EQ(platform::HttpClient::inFlight(), 3u) << "the pictures are on their way";
    // No picture is set yet, while the text and link are already shown.
    EXPECT_FALSE(screen->headerPicture()->image());
    EXPECT_FALSE(screen->backgroundPicture()->image());
    EXPECT_FALSE(screen->noticePicture()->image());

    for (const char* path : held) pictures.release(path);
    // Polls until all three pictures have arrived.
    ASSERT_TRUE(waitFor(t, [&] {
        return screen->headerPicture()->image() && screen->backgroundPicture()->image() &&
               screen->noticePicture()->image();
    }));
    // The header picture is checked by its address, the other two by their sizes.
    EXPECT_EQ(screen->headerPicture()->image()->name, header);
    EXPECT_EQ(screen->backgroundPicture()->image()->size, (Size{20, 30}));
    EXPECT_EQ(screen->noticePicture()->image()->size, (Size{40, 30}));
    EXPECT_EQ(t.topScreen(), screen);
}

// The user leaves the notice before its picture comes: the picture, when it
// comes, goes nowhere.
TEST(NoticePictures, APictureThatComesAfterTheScreenClosedDoesNothing) {
    LoopbackServer store, pictures;
    const std::string picture = servePicture(pictures, "/notice.png", 40, 30);
    pictures.hold("/notice.png");
    TestApp t(menuApp(store));
    receiveNotice(t, picture);
    auto* screen = dynamic_cast<NotificationDetailsViewController*>(t.topScreen());
    ASSERT_NE(screen, nullptr);
    // Holds the image view past the screen, so that it can be checked after the screen has gone.
    const std::shared_ptr<ImageView> shown = screen->noticePicture();
    ASSERT_TRUE(pictures.waitForHeld("/notice.png", 1));
    screen->backButton()->tap();
    t.runUntilIdle();
    ASSERT_EQ(t.topScreen(), &t.mainScreen());

    pictures.release("/notice.png");
    settleFetches(t);
    // The kept view never receives the late picture, and no load is pending.
    EXPECT_FALSE(shown->image());
    EXPECT_EQ(ImageLoader::pendingCount(), 0u);
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
}

// A notice screen covered by another when the main screen closes both hears
// no disappearance then: it goes, its picture's load with it, and its
// picture, when it comes, goes nowhere.
TEST(NoticePictures, APictureOfAScreenClosedUnderACoverDoesNothing) {
    LoopbackServer store, pictures;
    TestApp t(menuApp(store));
    // Presents `screen`, whose picture `path` of the server holds, covers it
    // and has the main screen close both.
    auto closeUnderACover = [&](std::shared_ptr<ViewController> screen, const std::string& path,
                                const std::function<std::shared_ptr<ImageView>()>& pictureView) {
        SCOPED_TRACE(screen->className());
        presentOverMain(t, screen);
        // The picture request must be held before the screen is covered.
        ASSERT_TRUE(pictures.waitForHeld(path, 1));
        // Weak, so the check does not itself keep the view alive.
        const std::weak_ptr<ImageView> shown = pictureView();
        EXPECT_EQ(ImageLoader::pendingCount(), 1u);
        // Covers the notice screen with a blank screen.
        screen->presentViewController(std::make_shared<ViewController>(), false);
        t.runUntilIdle();
        // The main screen dismisses both at once.
        t.mainScreen().dismissViewController(false);
        t.runUntilIdle();
        ASSERT_EQ(t.topScreen(), &t.mainScreen());
        const std::weak_ptr<ViewController> gone = screen;
        // Dropping the test's reference must free the screen; its view and its pending load go
        // with it.
        screen.reset();
        ASSERT_TRUE(gone.expired());
        EXPECT_TRUE(shown.expired()) << "its picture went with it";
        EXPECT_EQ(ImageLoader::pendingCount(), 0u) << "and the picture's load";

        // Released only after the screen has gone.
        pictures.release(path);
        settleFetches(t);
        EXPECT_EQ(ImageLoader::pendingCount(), 0u);
        EXPECT_EQ(t.topScreen(), &t.mainScreen());
    };
    const std::string detailPicture = servePicture(pictures, "/detail.png", 40, 30);
    pictures.hold("/detail.png");
    auto detail = std::make_shared<NotificationDetailsViewController>(
        NotificationDetailsViewController::Launch{.nameApp = "Sample", .msg = "Hello", .urlImage = detailPicture});
    // A raw pointer is captured so the lambda does not keep the screen alive once it has been
    // moved into the helper.
    const NotificationDetailsViewController* detailScreen = detail.get();
    closeUnderACover(std::move(detail), "/detail.png", [detailScreen] { return detailScreen->noticePicture(); });

    const std::string imagePicture = servePicture(pictures, "/image.png", 40, 30);
    pictures.hold("/image.png");
    // The third field is the picture's address; "Sample" is the title.
    auto image = std::make_shared<DisplayNotificationViewController>(
        DisplayNotificationViewController::Launch{"", "Sample", imagePicture});
    const DisplayNotificationViewController* imageScreen = image.get();
    closeUnderACover(std::move(image), "/image.png", [imageScreen] { return imageScreen->imageView(); });
}

TEST(ImageScreen, LimitsEachAxisAndPlacesThePictureBelowTheCentre) {
    // A phone caps each axis on its own: 1000 by 1000 becomes 320 by 200, not a square.
    EXPECT_EQ(DisplayNotificationViewController::limitedSize({1000, 1000}, false), (Size{320, 200}));
    // An iPad caps at 768 by 523.
    EXPECT_EQ(DisplayNotificationViewController::limitedSize({1000, 1000}, true), (Size{768, 523}));
    // Under both caps, the size is kept.
    EXPECT_EQ(DisplayNotificationViewController::limitedSize({100, 80}, false), (Size{100, 80}));
    // The offset depends on the device kind and the screen height: an iPad gets 10, and phone
    // heights 480, 667 and 736 get 20, 60 and 130.
    EXPECT_EQ(DisplayNotificationViewController::centreOffset(true, 1024), 10);
    EXPECT_EQ(DisplayNotificationViewController::centreOffset(false, 480), 20);
    EXPECT_EQ(DisplayNotificationViewController::centreOffset(false, 667), 60);
    EXPECT_EQ(DisplayNotificationViewController::centreOffset(false, 736), 130);
}

// The screen shows at once while the server holds its picture; the picture
// fills in when it comes, sized and placed then.
TEST(ImageScreen, ShowsAtOnceAndThePictureFillsInSized) {
    LoopbackServer store, pictures;
    std::string big = servePicture(pictures, "/big.png", 1000, 1000);
    pictures.hold("/big.png");
    TestApp t(menuApp(store));
    auto screen = std::make_shared<DisplayNotificationViewController>(
        DisplayNotificationViewController::Launch{"", "Sample", big});
    presentOverMain(t, screen);
    EXPECT_EQ(t.topScreen(), screen.get());
    EXPECT_EQ(screen->nibName(), "DisplayNotificationViewController");
    EXPECT_EQ(screen->titleLabel()->text, "Sample");
    ASSERT_TRUE(pictures.waitForHeld("/big.png", 1));
    EXPECT_FALSE(screen->imageView()->image());
    pictures.release("/big.png");
    ASSERT_TRUE(waitFor(t, [&] { return screen->imageView()->image().has_value(); }));
    // Once loaded, the picture is sized by limitedSize: 1000 by 1000 becomes 320 by 200.
    EXPECT_EQ(screen->imageView()->frame().size, (Size{320, 200}));
    // On a 375 by 667 screen the centre is 187.5 by 333.5, moved down by centreOffset(false, 667)
    // = 60 to 393.5.
    EXPECT_EQ(screen->imageView()->center(), (Point{375 / 2.0, 667 / 2.0 + 60}));
}

// Each screen's own colour form and theme-name table.
struct ColourCase {
    // The theme colour name set in settings, and for each screen whether its view gets a
    // background colour.
    const char* themecolor;
    bool inboxTinted, imageTinted, detailTinted;
};

TEST(ScreenColours, EachScreenReadsThemeNamesInItsOwnTable) {
    // "red" tints the inbox, image and update screens but not the detail screen; "Red" tints only
    // the detail screen.
    const ColourCase cases[] = {
        {"red", true, true, false},
        {"Red", false, false, true},
    };
    for (const auto& c : cases) {
        LoopbackServer store;
        // textcolor "none" is set to check how each screen's form reads it.
        TestApp t(menuApp(store, kNotInStore, "iphone6", {{"themecolor", c.themecolor}, {"textcolor", "none"}}));
        auto inbox =
            presentOverMain(t, std::make_shared<NotificationViewController>(NotificationViewController::Launch{}));
        EXPECT_EQ(inbox->themeView()->backgroundColor().has_value(), c.inboxTinted) << c.themecolor;
        // Each screen is dismissed before the next is presented, so topScreen stays predictable.
        inbox->dismissViewController(false);
        t.runUntilIdle();
        auto image = presentOverMain(
            t, std::make_shared<DisplayNotificationViewController>(DisplayNotificationViewController::Launch{}));
        EXPECT_EQ(image->themeView()->backgroundColor().has_value(), c.imageTinted) << c.themecolor;
        image->dismissViewController(false);
        t.runUntilIdle();
        auto detail = presentOverMain(
            t, std::make_shared<NotificationDetailsViewController>(NotificationDetailsViewController::Launch{}));
        // The detail screen's overlay takes the colour itself; an unknown name leaves none.
        EXPECT_EQ(detail->overlayView()->backgroundColor().has_value(), c.detailTinted) << c.themecolor;
        // "none" is white only in the none-white form; the detail screen's hex form reads no colour.
        EXPECT_FALSE(detail->message()->textColor.has_value());
        detail->dismissViewController(false);
        t.runUntilIdle();
        auto update =
            presentOverMain(t, std::make_shared<UpdateRefeshViewController>(UpdateRefeshViewController::Launch{}));
        // The update screen's header theme view follows the same flag as the inbox.
        EXPECT_EQ(update->header().views.themeView->backgroundColor().has_value(), c.inboxTinted) << c.themecolor;
    }
}

TEST(ScreenColours, TransparentAndNoneFollowEachForm) {
    LoopbackServer store;
    TestApp t(menuApp(store, kNotInStore, "iphone6", {{"themecolor", "transparent"}, {"barBackgroundColor", "none"}}));
    auto image = presentOverMain(
        t, std::make_shared<DisplayNotificationViewController>(DisplayNotificationViewController::Launch{}));
    // On the image screen, "transparent" makes the overlay's alpha 0, and the bar background
    // "none" gives a clear header.
    EXPECT_EQ(image->overlayView()->alpha(), 0);
    EXPECT_EQ(image->headerView()->backgroundColor(), Color::clear());
    image->dismissViewController(false);
    t.runUntilIdle();
    auto detail = presentOverMain(
        t, std::make_shared<NotificationDetailsViewController>(NotificationDetailsViewController::Launch{}));
    // "transparent" is no name in the detail screen's table ("Transparent" is).
    EXPECT_FALSE(detail->overlayView()->backgroundColor());
    // The detail overlay gets no colour and keeps alpha 0.6.
    EXPECT_EQ(detail->overlayView()->alpha(), 0.6);
    EXPECT_EQ(detail->headerView()->backgroundColor(), Color::clear());
}

// The bar type "none" takes the whole header away, back button included; both
// screens keep the back button where the header held it, so they can be left.
TEST(NoticeScreens, EveryBarTypeLeavesAWayBack) {
    // A bar type, and whether the header stays attached to the view tree.
    struct Case {
        const char* barType;
        bool headerShown;
    };
    // An empty bar type acts like a shown header.
    for (const Case& c : {Case{"none", false}, Case{"text", true}, Case{"image", true}, Case{"", true}}) {
        SCOPED_TRACE(c.barType);
        LoopbackServer store;
        TestApp t(menuApp(store, kNotInStore, "iphone6", {{"barType", c.barType}}));
        auto picture = std::make_shared<DisplayNotificationViewController>(DisplayNotificationViewController::Launch{});
        auto detail = std::make_shared<NotificationDetailsViewController>(NotificationDetailsViewController::Launch{});
        // The header is attached only when shown, and the back button sits in it or directly in
        // the screen's view. Either way the button has the same 40 by 44 frame at the origin,
        // takes touches, and returns to the main screen.
        auto check = [&](ViewController& screen, View& header, Button& back) {
            EXPECT_EQ(header.superview() != nullptr, c.headerShown);
            EXPECT_EQ(back.superview(), c.headerShown ? &header : screen.view().get());
            EXPECT_EQ(back.frame(), Rect(0, 0, 40, 44));
            EXPECT_TRUE(back.receivesTouches());
            EXPECT_TRUE(back.tap());
            t.runUntilIdle();
            EXPECT_EQ(t.topScreen(), &t.mainScreen());
        };
        // The screens are presented one after the other; each back tap returns to the main screen
        // before the next is shown.
        presentOverMain(t, picture);
        check(*picture, *picture->headerView(), *picture->backButton());
        presentOverMain(t, detail);
        check(*detail, *detail->headerView(), *detail->backButton());
    }
}

}  // namespace
}  // namespace tovimar::test
