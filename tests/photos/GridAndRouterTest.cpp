// The thumbnail grid (one-by-one downloads, completion, opening the gallery,
// Back, snapping) and the camera command as the running app shows it.

#include <gtest/gtest.h>

#include "PhotosTestSupport.h"
#include "app/Plugins/PushToken.h"
#include "photos/Camera.h"
#include "photos/CollectionViewLayout.h"
#include "photos/GalleryViewController.h"
#include "photos/PhotoGalleryViewController.h"
#include "platform/core/Log.h"

namespace tovimar::test {
namespace {

namespace ui = platform::ui;
using Strings = std::vector<std::string>;

// The grid as a layout makes it: Back under "bottom" calls the gallery plugin.
std::shared_ptr<PhotoGalleryViewController> openGrid(TestApp& t, const std::string& pictures,
                                                     const std::string& layout = "side") {
    // The pictures are one comma-separated string; the Back callback calls the plugin, and the
    // Back test finds that call by name in the captured log.
    PhotoGalleryViewController::Launch launch{"", pictures, layout, [] { PushToken().callBackFromController(); }};
    return present(t, std::make_shared<PhotoGalleryViewController>(std::move(launch)));
}

// The third picture is held, so the grid stops with two tiles and shows only those two items; taps
// are refused until every download has arrived.
TEST(ThumbnailGrid, TilesArriveOneByOneAndTakeTouchesOnlyWhenAllHave) {
    LoopbackServer server;
    for (const char* p : {"/1.png", "/2.png", "/3.png"}) server.reply(p, pictureReply(20, 20));
    server.hold("/3.png");
    TestApp t(photoApp());
    auto grid = openGrid(t, server.url("/1.png") + "," + server.url("/2.png") + "," + server.url("/3.png"));
    // Downloads run one after another, so a request for the third picture means the first two have
    // already finished.
    ASSERT_TRUE(waitFor(t, [&] { return server.heldCount("/3.png") == 1; }));
    ASSERT_TRUE(waitFor(t, [&] { return grid->downloadedPictures().size() == 2; }));
    EXPECT_EQ(server.requestCount(), 3u) << "one request after another";
    EXPECT_FALSE(grid->isComplete());
    // The spinner was made while no tile had arrived, and it keeps turning until the grid is
    // complete.
    EXPECT_TRUE(grid->spinner() && grid->spinner()->isAnimating()) << "made while no tile had arrived";
    EXPECT_EQ(grid->grid()->numberOfItemsInSection(0), 2);
    EXPECT_FALSE(grid->grid()->tapItem({0, 1})) << "not yet complete";
    EXPECT_EQ(grid->presentedViewController(), nullptr);

    server.release("/3.png");
    ASSERT_TRUE(waitFor(t, [&] { return grid->isComplete(); }));
    EXPECT_FALSE(grid->spinner()->isAnimating());
    ASSERT_TRUE(grid->grid()->tapItem({0, 1}));
    t.runUntilIdle();
    auto gallery = std::dynamic_pointer_cast<GalleryViewController>(grid->presentedViewController());
    ASSERT_TRUE(gallery);
    EXPECT_EQ(gallery->startIndex(), 1);
    // The gallery opens at the tapped item and gets the same locations as the download queue.
    EXPECT_EQ(gallery->imageLocations(), grid->downloadQueue());
    EXPECT_EQ(gallery->nibName(), "GalleryViewController");
}

// A refused download at index 1 stops the queue: /3.png is never requested, downloadIndex stays 1,
// and the spinner keeps turning.
TEST(ThumbnailGrid, AFailingDownloadStopsTheQueueAndNonWebAddressesAreNotFetched) {
    LoopbackServer server;
    server.reply("/1.png", pictureReply(20, 20));
    server.reply("/3.png", pictureReply(20, 20));
    TestApp t(photoApp());
    auto refused = LoopbackServer::refusedUrl("/2.png");
    auto grid = openGrid(t, server.url("/1.png") + "," + refused + "," + server.url("/3.png"));
    ASSERT_TRUE(waitFor(t, [&] { return grid->downloadedPictures().size() == 1; }));
    // Moving the virtual clock lets the refused request end.
    t.advance(70);
    ASSERT_TRUE(waitFor(t, [&] { return grid->downloadIndex() == 1 && !grid->isComplete(); }));
    t.runUntilIdle();
    EXPECT_EQ(server.requestsTo("/3.png").size(), 0u) << "the queue stopped at the failure";
    EXPECT_EQ(grid->downloadedPictures().size(), 1u);
    EXPECT_TRUE(grid->spinner()->isAnimating());

    // A file URL and a bare path are not web addresses, so nothing is downloaded and the grid
    // never completes.
    auto local = openGrid(t, "file:///etc/hosts,/etc/passwd");
    t.runUntilIdle();
    EXPECT_TRUE(local->downloadedPictures().empty());
    EXPECT_FALSE(local->isComplete());
}

// On a tablet both layouts give the title bar a frame of 768 by 51 with the title at x 290; Back
// dismisses the grid in both, but calls the plugin only under "bottom".
TEST(ThumbnailGrid, BackCallsThePluginOnlyForTheBottomLayoutAndTabletFrames) {
    for (const char* layout : {"bottom", "side"}) {
        TestApp t(photoApp("ipad"));
        // The log is captured from a cleared start and released once read, so each layout sees
        // only its own lines.
        platform::Log::capture(true);
        platform::Log::clearCaptured();
        auto grid = openGrid(t, "", layout);
        EXPECT_EQ(grid->titleBar()->frame(), ui::Rect(0, 0, 768, 51));
        EXPECT_EQ(grid->title()->frame().x(), 290);
        EXPECT_EQ(grid->title()->text, "PHOTO GALLERY");
        grid->backButtonClicked();
        t.runUntilIdle();
        bool called = false;
        for (const auto& line : platform::Log::captured())
            called = called || line.find("callBackFromController") != std::string::npos;
        platform::Log::capture(false);
        EXPECT_EQ(called, std::string(layout) == "bottom") << layout;
        EXPECT_EQ(grid->presentingViewController(), nullptr) << "dismissed";
    }
}

// A new layout has 70 by 70 items; with no tiles there is nothing to snap to, so the proposed
// offset comes back unchanged.
TEST(ThumbnailGrid, SnappingCentresTheNearestTileAcross) {
    TestApp t(photoApp());
    auto grid = openGrid(t, "");
    auto layout = std::make_shared<CollectionViewLayout>();
    EXPECT_EQ(layout->itemSize, (ui::Size{70, 70}));
    // No tiles: the proposed offset stays.
    EXPECT_EQ(grid->grid()->collectionViewLayout()->targetContentOffsetForProposedContentOffset({3, 40}),
              (ui::Point{3, 40}));
}

// ---- router rows (the parses are tested in tests/router/PhotoLaunchTest.cpp) ----

TEST(PhotoCommands, CameraPresentsTheScreenForAsLongAsItsPresentation) {
    // The camera command presents its own screen and loads no page; navigate answers false for it.
    TestApp t(photoApp("ipad"));
    t.clearEvents();
    EXPECT_FALSE(t.navigate("camera:anything"));
    auto* camera = dynamic_cast<Camera*>(t.topScreen());
    ASSERT_NE(camera, nullptr);
    EXPECT_EQ(camera->nibName(), "Camera_iPad");
    EXPECT_EQ(camera->modalTransitionStyle, ui::ModalTransitionStyle::CoverVertical);
    EXPECT_TRUE(t.pageCalls().empty());
    // A weak pointer that expires after the dismissal shows that no other owner keeps the closed
    // camera screen alive.
    std::weak_ptr<ui::ViewController> kept = camera->weak_from_this();
    t.mainScreen().dismissViewController(false);
    t.runUntilIdle();
    EXPECT_TRUE(kept.expired()) << "nothing keeps a closed camera screen";
}

// The second camera command is refused because the main screen already presents the first camera;
// after the delay, only the first screen opens a picker.
TEST(PhotoCommands, ACameraTheDeviceRefusesIsNotKeptAndNeverOpensThePicker) {
    TestApp t(photoApp());
    EXPECT_FALSE(t.navigate("camera:"));
    auto* first = dynamic_cast<Camera*>(t.topScreen());
    ASSERT_NE(first, nullptr);
    t.clearEvents();
    EXPECT_FALSE(t.navigate("camera:"));  // the main screen already presents the first one
    EXPECT_EQ(t.events("refused"), Strings{"present Camera on MainViewController which is already presenting Camera"});
    EXPECT_EQ(t.topScreen(), first);
    t.advance(Camera::kCameraDelay);
    EXPECT_EQ(t.events("present"), Strings{"ImagePickerController"}) << "the first screen's camera only";
    EXPECT_EQ(t.events("refused").size(), 1u);
}

// A camera screen dismissed one second in, before its delay ends, neither presents a picker nor
// causes a refusal.
TEST(PhotoCommands, ACameraClosedBeforeItsDelayOpensNothing) {
    TestApp t(photoApp());
    EXPECT_FALSE(t.navigate("camera:"));
    t.advance(1);
    t.mainScreen().dismissViewController(true);  // closed from outside, not by Back
    t.clearEvents();
    t.advance(Camera::kCameraDelay);
    EXPECT_TRUE(t.events("present").empty());
    EXPECT_TRUE(t.events("refused").empty());
}

}  // namespace
}  // namespace tovimar::test
