// The image gallery: its index arithmetic, the themed title bar it builds, the
// pager's loading (loopback fetches, newsstand files), the caption and likes
// bar, and the save-and-share menu.

#include <cmath>

#include <gtest/gtest.h>

#include "PhotosTestSupport.h"
#include "photos/GalleryRules.h"
#include "photos/GalleryViewController.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Device.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/ActivitySheet.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Window.h"

namespace tovimar::test {
namespace {

using platform::Orientation;
using platform::ui::Rect;
using Strings = std::vector<std::string>;

// Every gallery opened through this helper carries the app name "Album" and gets the clicked index
// exactly as given, so negative or too-large starts reach the controller unchanged; the sharing
// test clears the name where it switches sharing off.
GalleryViewController::Launch launch(std::int64_t start, const Strings& images) {
    GalleryViewController::Launch launch;
    launch.clickedIndex = start;
    launch.galleryImages = images;
    launch.appName = "Album";
    return launch;
}

// The presentation runs until idle before returning, so the returned controller has loaded its
// views, title bar and first page when the test reads them.
std::shared_ptr<GalleryViewController> openGallery(TestApp& t, std::int64_t start, const Strings& images) {
    return present(t, std::make_shared<GalleryViewController>(launch(start, images)));
}

// The caption, like and comment lists may be shorter than the image list; the caption and likes
// tests rely on that to check reads that fall outside a list.
std::shared_ptr<GalleryViewController> openWithCounts(TestApp& t, const Strings& images, const Strings& captions,
                                                      const Strings& likes, const Strings& comments,
                                                      std::int64_t start = 0) {
    auto counted = launch(start, images);
    // The captions go into tagComment_, which is the list the caption view reads per page.
    counted.tagComment_ = captions;
    counted.likeCount = likes;
    counted.commentCount = comments;
    return present(t, std::make_shared<GalleryViewController>(std::move(counted)));
}

// A page turn as the user makes it: a drag of the host by one page.
void turn(GalleryViewController& g, int direction) {
    // A drag of exactly one frame width lands on the neighbouring page; an ASSERT failing here
    // returns only from this helper, and the calling test carries on.
    auto& host = *g.hostScrollView();
    ASSERT_TRUE(host.drag({host.contentOffset().x + direction * host.frame().width(), 0}));
}

// positiveModulo always lands in [0, n): -1 over 5 gives 4 where C++'s % would give -1, -6 over 5
// also gives 4, and any index over 1 gives 0.
TEST(GalleryRules, PositiveModuloAndHostPage) {
    struct Case {
        std::int64_t i, n, expected;
    };
    for (auto c : {Case{7, 5, 2}, Case{-1, 5, 4}, Case{5, 5, 0}, Case{-6, 5, 4}, Case{0, 1, 0}, Case{3, 1, 0}})
        EXPECT_EQ(photos::positiveModulo(c.i, c.n), c.expected) << c.i << " over " << c.n;
    // The page an offset stands for, on a host 320 wide.
    EXPECT_EQ(photos::hostPage(320, 320), 1);
    // hostPage rounds the offset over the width to the nearest page: 159/320 is 0.497 and gives 0,
    // 160/320 is exactly 0.5 and gives 1, 479/320 is 1.497 and stays 1.
    EXPECT_EQ(photos::hostPage(640, 320), 2);
    EXPECT_EQ(photos::hostPage(0, 320), 0);
    EXPECT_EQ(photos::hostPage(159, 320), 0);
    EXPECT_EQ(photos::hostPage(160, 320), 1);
    EXPECT_EQ(photos::hostPage(479, 320), 1);
    // A zero width yields page 0 instead of a division by zero.
    EXPECT_EQ(photos::hostPage(100, 0), 0) << "a host without width stands on no page";
    // withoutMarker drops the trailing "@#@#@#" marker, and a marker standing alone leaves the
    // empty string.
    EXPECT_EQ(photos::withoutMarker("12@#@#@#"), "12");
    EXPECT_EQ(photos::withoutMarker("@#@#@#"), "");
}

// The page shown is the start index taken modulo the five images, while startIndex() keeps the raw
// value: 7 shows image 2 and -1 shows image 4.
TEST(GalleryIndex, StartIndexShowsItsPositiveModuloAndSwipesWrapAround) {
    struct Case {
        std::int64_t start;
        std::int64_t shown;
    };
    for (auto c : {Case{7, 2}, Case{-1, 4}, Case{0, 0}, Case{4, 4}}) {
        TestApp t(photoApp());
        auto g = openGallery(t, c.start, {"a.png", "b.png", "c.png", "d.png", "e.png"});
        EXPECT_EQ(g->currentIndex(), c.shown) << "start " << c.start;
        EXPECT_EQ(g->startIndex(), c.start);
    }
    // A forward turn from the last image wraps to 0, and a back turn from 0 wraps to 4.
    TestApp t(photoApp());
    auto g = openGallery(t, 4, {"a.png", "b.png", "c.png", "d.png", "e.png"});
    turn(*g, +1);
    EXPECT_EQ(g->currentIndex(), 0) << "forward from the last image";
    turn(*g, -1);
    EXPECT_EQ(g->currentIndex(), 4) << "back from the first image";
    // After the turns the host sits at one page width, which is page 1 by hostPage.
    EXPECT_DOUBLE_EQ(g->hostScrollView()->contentOffset().x, g->hostScrollView()->frame().width());
}

// With one image the modulo is over 1, so setting index 1 stores 0; once that single image is
// shown, the host stops scrolling.
TEST(GalleryIndex, OneImageAndNoImage) {
    TestApp t(photoApp());
    auto one = openGallery(t, 0, {"a.png"});
    EXPECT_EQ(one->totalImages(), 1);
    one->setCurrentIndex(1);
    EXPECT_EQ(one->storedIndex(), 0) << "n becomes 0";
    one->imageAtIndex(solidImage(4, 4));
    EXPECT_FALSE(one->hostScrollView()->scrollEnabled) << "a single shown image stops the host";
    // The gallery is dismissed and the loop run before the next one opens, since the main screen
    // presents one screen at a time.
    one->dismissViewController(false);
    t.runUntilIdle();

    // With no images nothing is taken modulo: index 3 stays 3, relativeIndex(1) is simply 4, and
    // -1 is stored as it is.
    auto none = openGallery(t, 3, {});
    EXPECT_EQ(none->currentIndex(), 3) << "no images: the stored index as it is";
    EXPECT_EQ(none->relativeIndex(1), 4);
    EXPECT_EQ(none->spinner(), nullptr) << "nothing is loaded, no spinner";
    none->setCurrentIndex(-1);
    EXPECT_EQ(none->storedIndex(), -1);
}

// An offset of w + w/3 rounds to page 1, the page the drag started on, so ending the deceleration
// there turns nothing.
TEST(GalleryIndex, ADragEndingOnItsOwnPageTurnsNothingAndTurnsResetTheZoom) {
    TestApp t(photoApp());
    auto g = openGallery(t, 1, {"a.png", "b.png", "c.png"});
    auto& host = *g->hostScrollView();
    const double w = host.frame().width();
    // The false argument sets the offset without animation, so the offset is in place before the
    // delegate calls that follow.
    host.setContentOffset({w + w / 3, 0}, false);  // left between pages
    g->scrollViewWillBeginDragging(host);
    g->scrollViewDidEndDecelerating(host);
    EXPECT_EQ(g->currentIndex(), 1);

    // The centre image sits inside its own page scroll view; that page zooms its image, and the
    // host zooms nothing.
    auto* centrePage = dynamic_cast<platform::ui::ScrollView*>(g->centreImageView()->superview());
    ASSERT_NE(centrePage, nullptr);
    EXPECT_EQ(g->viewForZoomingInScrollView(*centrePage), g->centreImageView().get());
    EXPECT_EQ(g->viewForZoomingInScrollView(host), nullptr);
    centrePage->setZoomScale(2.0);
    // The host is put back on its middle page first, so the one-page drag lands on the next page.
    host.setContentOffset({w, 0}, false);
    turn(*g, +1);
    EXPECT_EQ(g->currentIndex(), 2);
    EXPECT_DOUBLE_EQ(centrePage->zoomScale(), 1.0);
}

// ---- loading ----

TEST(GalleryLoading, AnEarlierFetchThatArrivesLateNeverShows) {
    // Image 0's answer is held at the server while the user turns to image 1; when it is released
    // late, it must not replace image 1's picture.
    LoopbackServer server;
    server.reply("/a.png", pictureReply(30, 10));
    server.reply("/b.png", pictureReply(20, 10));
    server.hold("/a.png");
    TestApp t(photoApp());
    auto g = openGallery(t, 0, {server.url("/a.png"), server.url("/b.png")});
    // Waiting until the held request has reached the server makes sure the fetch for image 0 is in
    // flight before the turn.
    ASSERT_TRUE(server.waitForHeld("/a.png", 1));
    turn(*g, +1);
    ASSERT_TRUE(waitFor(t, [&] { return g->centreImageView()->image().has_value(); }));
    EXPECT_EQ(shownSize(*g->centreImageView()), "20x10");
    server.release("/a.png");
    // Moving the virtual clock and running until idle delivers the released answer for image 0.
    t.advance(1);
    t.runUntilIdle();
    EXPECT_EQ(shownSize(*g->centreImageView()), "20x10") << "the cancelled fetch of image 0 shows nothing";
    // The spinner has stopped because image 1 was shown.
    EXPECT_FALSE(g->spinner()->isAnimating());
}

// Only a location inside Documents/newStandData is read from disk: the absolute path shows 12x6,
// but any ".." in the path shows nothing, even one that climbs back into the same folder.
TEST(GalleryLoading, NewsstandPicturesAreReadFromTheirFolderOnly) {
    TestApp t(photoApp());
    auto documents = platform::Sandbox::current().documents();
    writeFile(documents / "newStandData" / "ed1" / "p1.png", pngBytes(12, 6));
    writeFile(documents / "secret.png", pngBytes(9, 9));
    struct Case {
        std::string location;
        std::string shown;
    };
    for (const auto& c : {Case{"/var/app/Documents/newStandData/ed1/p1.png", "12x6"},
                          Case{"Documents/newStandData/ed1/../ed1/p1.png", "none"},
                          Case{"Documents/newStandData/../secret.png", "none"},
                          Case{"Documents/newStandData/ed1/missing.png", "none"}, Case{"file:///etc/passwd", "none"}}) {
        auto g = openGallery(t, 0, {c.location});
        EXPECT_EQ(shownSize(*g->centreImageView()), c.shown) << c.location;
        g->dismissViewController(false);
        t.runUntilIdle();
    }
    // None of these locations, the file URL included, goes to the network.
    EXPECT_TRUE(t.requests().empty()) << "nothing of these was fetched";
}

// Page 0 points at a refused address and page 1 at bytes that are not a picture; after either
// failure the page shows nothing.
TEST(GalleryLoading, AFailedFetchLeavesThePageEmptyWithTheSpinnerTurning) {
    LoopbackServer server;
    server.reply("/junk", ServerReply{200, "not a picture", "image/png", {}});
    TestApp t(photoApp());
    auto g = openGallery(t, 0, {LoopbackServer::refusedUrl("/x.png"), server.url("/junk")});
    // Moving the virtual clock lets the refused fetch end, and the spinner keeps turning because
    // no image arrived.
    t.advance(70);
    t.runUntilIdle();
    EXPECT_EQ(shownSize(*g->centreImageView()), "none");
    EXPECT_TRUE(g->spinner()->isAnimating());
    turn(*g, +1);
    // Turning to page 1 sends its one fetch; once the spinner stops, the undecodable bytes still
    // show no image.
    ASSERT_TRUE(server.waitForRequests(1));
    ASSERT_TRUE(waitFor(t, [&] { return !g->spinner()->isAnimating(); }));
    EXPECT_EQ(shownSize(*g->centreImageView()), "none") << "bytes that are no picture show none";
}

// ---- the themed title bar ----

struct BarCase {
    // An absent colour, image or type leaves its defaults key unset, which is a different case
    // from setting it to "none".
    const char* name;
    std::optional<std::string> colour;
    // The same address is written to both the portrait and the landscape header keys.
    std::optional<std::string> image;  // the portrait and landscape address
    std::optional<std::string> type;
    // In landscape, the status bar orientation is set before the gallery opens, so the bar is
    // built for landscape.
    bool landscape;
    // What the bar shows once the screen has loaded.
    std::optional<platform::ui::Color> barColour;
    bool imageOnBar;
    bool barOnScreen;
    bool titleHidden;
};

class GalleryBar : public ::testing::TestWithParam<BarCase> {};

// The gallery opens with no images, so only the title bar rules decide what the test sees.
TEST_P(GalleryBar, ColourImageAndTypeRules) {
    const auto& c = GetParam();
    TestAppOptions o = photoApp();
    if (c.colour) o.defaults["barBackgroundColor"] = *c.colour;
    if (c.image)
        o.defaults["iphonecustomportraitheaderimage"] = o.defaults["iphonecustomlandscapeheaderimage"] = *c.image;
    if (c.type) o.defaults["barType"] = *c.type;
    TestApp t(o);
    if (c.landscape) platform::Device::current().setStatusBarOrientation(Orientation::LandscapeLeft);
    auto g = openGallery(t, 0, {});
    auto& bar = g->titleBar();
    EXPECT_EQ(bar.titlebar->backgroundColor(), c.barColour);
    EXPECT_EQ(bar.titleImage->superview() == bar.titlebar.get(), c.imageOnBar);
    EXPECT_EQ(bar.titlebar->superview() == g->view().get(), c.barOnScreen);
    EXPECT_EQ(bar.Name->hidden(), c.titleHidden);
    // Whatever the bar type, the back button and the title label stay on the controller's own
    // view.
    EXPECT_EQ(bar.pbackButton->superview(), g->view().get()) << "the buttons stay";
    EXPECT_EQ(bar.Name->superview(), g->view().get());
}

// "#f00", "#ff0000" and "rgba(255, 0, 0, 0.5)" are all expected to give this same red.
const auto kRed = platform::ui::Color::rgba(1, 0, 0);
const auto kBlack = platform::ui::Color::rgba(0, 0, 0);

// Colour "none" gives no colour in portrait but black in landscape; type "none" takes the bar off
// the screen, "image" hides the title, and "text" and "other" leave no image view on the bar.
INSTANTIATE_TEST_SUITE_P(
    Rules, GalleryBar,
    ::testing::Values(
        BarCase{"NoneWithoutImagePortrait", "none", std::nullopt, std::nullopt, false, std::nullopt, false, true,
                false},
        BarCase{"NoneWithoutImageLandscape", "none", std::nullopt, std::nullopt, true, kBlack, false, true, false},
        BarCase{"RedWithTwoCharacterUrl", "#f00", "ab", std::nullopt, false, kRed, true, true, false},
        BarCase{"AbsentColourKeepsTheImageView", std::nullopt, std::nullopt, std::nullopt, false, std::nullopt, true,
                true, false},
        BarCase{"TypeNoneRemovesTheBar", "#ff0000", std::nullopt, "none", false, kRed, false, false, false},
        BarCase{"TypeImageHidesTheTitle", "#ff0000", std::nullopt, "image", false, kRed, false, true, true},
        BarCase{"TypeTextRemovesTheImage", std::nullopt, "http://127.0.0.1:1/h.png", "text", false, std::nullopt, false,
                true, false},
        BarCase{"RgbaColour", "rgba(255, 0, 0, 0.5)", std::nullopt, "other", false, kRed, false, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Under the right-to-left language "sa", the back button sits at w - 40 and the share button at
// 10; after a rotation the share button moves back to wide - 50 at the right edge, and the bar and
// host take the new width.
TEST(GalleryBar, RightToLeftMirrorsTheButtonsUntilARotation) {
    TestAppOptions o = photoApp();
    o.defaults["lang"] = "sa";
    TestApp t(o);
    auto g = openGallery(t, 0, {"a.png"});
    const double w = g->view()->bounds().width();
    EXPECT_DOUBLE_EQ(g->titleBar().pbackButton->frame().x(), w - 40);
    EXPECT_DOUBLE_EQ(g->titleBar().pbackShareBtn->frame().x(), 10);
    platform::Device::current().setOrientation(Orientation::LandscapeLeft);
    // Running until idle lets the rotation lay the screen out again before the frames are read.
    t.runUntilIdle();
    const double wide = g->view()->bounds().width();
    ASSERT_GT(wide, w);
    EXPECT_DOUBLE_EQ(g->titleBar().pbackShareBtn->frame().x(), wide - 50) << "back at the right edge";
    EXPECT_DOUBLE_EQ(g->titleBar().titlebar->frame().width(), wide);
    EXPECT_DOUBLE_EQ(g->hostScrollView()->frame().width(), wide);
}

// ---- caption, likes bar, sharing switch ----

TEST(GalleryCaption, ShortCaptionsHideAndTheMarkerShowsEmpty) {
    // A one-character caption hides the caption view; a caption that is only the marker shows an
    // empty text rather than hiding; and with no like counts at all, no likes bar is made.
    TestApp t(photoApp());
    auto g = openWithCounts(t, {"a.png", "b.png", "c.png"}, {"x", "A longer caption", "@#@#@#"}, {}, {});
    ASSERT_TRUE(g->captionView());
    EXPECT_TRUE(g->captionView()->hidden()) << "one character";
    turn(*g, +1);
    EXPECT_FALSE(g->captionView()->hidden());
    EXPECT_EQ(g->captionView()->text, "A longer caption");
    turn(*g, +1);
    EXPECT_FALSE(g->captionView()->hidden());
    EXPECT_EQ(g->captionView()->text, "");
    EXPECT_EQ(g->likesBar(), nullptr) << "no like counts, no likes bar";
}

// Page 0 reads entry 0 of both lists; page 1 finds only the marker in likes, which leaves "
// likes", and finds no comment entry, so the comment text stays.
TEST(GalleryCaption, LikesBarReadsItsListsOnlyInsideTheirBounds) {
    TestApp t(photoApp());
    auto g = openWithCounts(t, {"a.png", "b.png", "c.png"}, {"", "", ""}, {"12@#@#@#", "@#@#@#"}, {"3@#@#@#"});
    ASSERT_TRUE(g->likesBar());
    EXPECT_EQ(g->likesLabel()->text, "12 likes");
    EXPECT_EQ(g->commentsLabel()->text, "3 Comments");
    turn(*g, +1);
    EXPECT_EQ(g->likesLabel()->text, " likes");
    EXPECT_EQ(g->commentsLabel()->text, "3 Comments") << "no comment entry 1: the text stays";
    turn(*g, +1);
    // Page 2 is past the likes list as well, so the likes text stays too.
    EXPECT_EQ(g->likesLabel()->text, " likes");
    // A start outside the lists builds the bar without texts.
    g->dismissViewController(false);
    t.runUntilIdle();
    // The bar reads its lists at the raw start 7, which is past both one-entry lists, so the
    // labels are empty, although the modulo over one image shows image 0.
    auto far = openWithCounts(t, {"a.png"}, {""}, {"1"}, {"1"}, 7);
    EXPECT_EQ(far->likesLabel()->text, "");
}

// With sharing "Off" and no app name, no share button is added and the centre image carries no
// gesture recognizer; three rotations lay the screen out again without bringing either back.
TEST(GallerySharing, OffLeavesNoShareButtonAndNoLongPressAcrossRotations) {
    TestApp t(photoApp());
    auto unshared = launch(0, {"a.png"});
    unshared.appName.clear();
    unshared.photoShare = "Off";
    auto g = present(t, std::make_shared<GalleryViewController>(std::move(unshared)));
    auto check = [&](const char* when) {
        EXPECT_EQ(g->titleBar().pbackShareBtn->superview(), nullptr) << when;
        EXPECT_TRUE(g->centreImageView()->gestureRecognizers().empty()) << when;
    };
    check("at load");
    for (auto o : {Orientation::LandscapeLeft, Orientation::Portrait, Orientation::LandscapeRight}) {
        platform::Device::current().setOrientation(o);
        t.runUntilIdle();
        check("after a rotation");
    }
}

// The menu opens only after more than 0.5 s of holding (1.1 s in all here), and releasing
// afterwards opens no second menu.
TEST(GallerySharing, ALongPressOpensTheMenuOnce) {
    TestApp t(photoApp());
    auto g = openGallery(t, 0, {"a.png"});
    auto press = g->longPress();
    ASSERT_TRUE(press->pressDown());
    t.advance(0.5);
    EXPECT_TRUE(t.application().visibleAlerts().empty()) << "not yet a long press";
    t.advance(0.6);
    ASSERT_EQ(t.application().visibleAlerts().size(), 1u);
    press->release();
    t.runUntilIdle();
    ASSERT_EQ(t.application().visibleAlerts().size(), 1u) << "releasing opens nothing more";
    auto menu = t.application().topAlert();
    EXPECT_EQ(menu->buttonTitles(), (Strings{"Save Image", "Share Image", "Cancel"}));
}

// Before any image is shown, both save and share do nothing; once one is, a save writes one asset
// and reports success.
TEST(GallerySharing, SaveSaysHowTheAlbumWriteWentAndNeedsAnImage) {
    TestApp t(photoApp());
    auto g = openGallery(t, 0, {"a.png"});
    g->addImagesToGallery();
    g->shareButton();
    t.runUntilIdle();
    EXPECT_TRUE(t.application().visibleAlerts().empty()) << "no image: nothing to save or share";
    EXPECT_TRUE(platform::PhotoAlbum::current().assets().empty());

    g->imageAtIndex(solidImage(8, 8));
    g->addImagesToGallery();
    t.runUntilIdle();
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->message, "Image saved successfully");
    EXPECT_EQ(platform::PhotoAlbum::current().assets().size(), 1u);
    // Tapping the button closes the success alert, so the next topAlert is the one the failing
    // save raises.
    t.topAlert()->tapButton(0);

    // With album writes failing, the save still raises an alert titled "Save Image", but its
    // message is not the success text.
    platform::PhotoAlbum::current().setWritesFail(true);
    g->addImagesToGallery();
    t.runUntilIdle();
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->title, "Save Image");
    EXPECT_NE(t.topAlert()->message, "Image saved successfully") << "a refused save is no success";
}

// The share sheet opens on a phone and on a tablet; on the tablet it sits in a popover anchored at
// a zero-size rect half-way across and a quarter down the view; cancelling it reports that posting
// failed.
TEST(GallerySharing, TheShareSheetReportsItsOutcomeAndIsAPopoverOnATablet) {
    for (const char* device : {"iphone6", "ipad"}) {
        SCOPED_TRACE(device);
        TestApp t(photoApp(device));
        auto g = openGallery(t, 0, {"a.png"});
        g->imageAtIndex(solidImage(8, 8));
        g->shareButton();
        t.runUntilIdle();
        auto sheet = platform::ui::ActivityViewController::visibleSheet();
        ASSERT_TRUE(sheet);
        if (std::string(device) == "ipad") {
            auto* popover = platform::ui::PopoverController::containing(sheet.get());
            ASSERT_NE(popover, nullptr);
            EXPECT_EQ(popover->anchorRect(),
                      Rect(g->view()->bounds().width() / 2, g->view()->bounds().height() / 4, 0, 0));
        }
        ASSERT_TRUE(sheet->cancel());
        t.runUntilIdle();
        ASSERT_TRUE(t.topAlert());
        EXPECT_EQ(t.topAlert()->message, "Posting was not successful");
    }
}

}  // namespace
}  // namespace tovimar::test
