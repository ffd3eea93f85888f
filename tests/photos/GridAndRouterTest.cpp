// The thumbnail grid (one-by-one downloads, completion, opening the gallery,
// Back, snapping) and the router rows that open the camera and the editor.

#include <gtest/gtest.h>

#include "PhotosTestSupport.h"
#include "photos/Camera.h"
#include "photos/CollectionViewLayout.h"
#include "photos/GalleryViewController.h"
#include "photos/PhotoGalleryViewController.h"
#include "photos/ViewController.h"
#include "platform/core/Log.h"
#include "router/RouterState.h"

namespace tovimar::test {
namespace {

namespace ui = platform::ui;
using Strings = std::vector<std::string>;

std::shared_ptr<PhotoGalleryViewController> openGrid(TestApp& t, const std::string& pictures,
                                                     const std::string& layout = "side") {
    auto grid = std::make_shared<PhotoGalleryViewController>();
    grid->loadvalueFromPlugin("", pictures, layout);
    return present(t, grid);
}

TEST(ThumbnailGrid, TilesArriveOneByOneAndTakeTouchesOnlyWhenAllHave) {
    LoopbackServer server;
    for (const char* p : {"/1.png", "/2.png", "/3.png"}) server.reply(p, pictureReply(20, 20));
    server.hold("/3.png");
    TestApp t(photoApp());
    auto grid = openGrid(t, server.url("/1.png") + "," + server.url("/2.png") + "," + server.url("/3.png"));
    ASSERT_TRUE(waitFor(t, [&] { return server.heldCount("/3.png") == 1; }));
    ASSERT_TRUE(waitFor(t, [&] { return grid->downloadedImage.size() == 2; }));
    EXPECT_EQ(server.requestCount(), 3u) << "one request after another";
    EXPECT_FALSE(grid->m_bIsComplete);
    EXPECT_TRUE(grid->m_pIndicator && grid->m_pIndicator->isAnimating()) << "made while no tile had arrived";
    EXPECT_EQ(grid->collectionView->numberOfItemsInSection(0), 2);
    EXPECT_FALSE(grid->collectionView->tapItem({0, 1})) << "not yet complete";
    EXPECT_EQ(grid->presentedViewController(), nullptr);

    server.release("/3.png");
    ASSERT_TRUE(waitFor(t, [&] { return grid->m_bIsComplete; }));
    EXPECT_FALSE(grid->m_pIndicator->isAnimating());
    ASSERT_TRUE(grid->collectionView->tapItem({0, 1}));
    t.runUntilIdle();
    auto gallery = std::dynamic_pointer_cast<GalleryViewController>(grid->presentedViewController());
    ASSERT_TRUE(gallery);
    EXPECT_EQ(gallery->clickedIndex, 1);
    EXPECT_EQ(gallery->galleryImages, grid->array);
    EXPECT_EQ(gallery->nibName(), "GalleryViewController");
}

TEST(ThumbnailGrid, AFailingDownloadStopsTheQueueAndNonWebAddressesAreNotFetched) {
    LoopbackServer server;
    server.reply("/1.png", pictureReply(20, 20));
    server.reply("/3.png", pictureReply(20, 20));
    TestApp t(photoApp());
    auto refused = "http://127.0.0.1:" + std::to_string(LoopbackServer::refusedPort()) + "/2.png";
    auto grid = openGrid(t, server.url("/1.png") + "," + refused + "," + server.url("/3.png"));
    ASSERT_TRUE(waitFor(t, [&] { return grid->downloadedImage.size() == 1; }));
    t.advance(70);
    ASSERT_TRUE(waitFor(t, [&] { return grid->m_currentDownloadingURLIndex == 1 && !grid->m_bIsComplete; }));
    t.runUntilIdle();
    EXPECT_EQ(server.requestsTo("/3.png").size(), 0u) << "the queue stopped at the failure";
    EXPECT_EQ(grid->downloadedImage.size(), 1u);
    EXPECT_TRUE(grid->m_pIndicator->isAnimating());

    auto local = openGrid(t, "file:///etc/hosts,/etc/passwd");
    t.runUntilIdle();
    EXPECT_TRUE(local->downloadedImage.empty());
    EXPECT_FALSE(local->m_bIsComplete);
}

TEST(ThumbnailGrid, BackCallsThePluginOnlyForTheBottomLayoutAndTabletFrames) {
    for (const char* layout : {"bottom", "side"}) {
        TestApp t(photoApp("ipad"));
        platform::Log::capture(true);
        platform::Log::clearCaptured();
        auto grid = openGrid(t, "", layout);
        EXPECT_EQ(grid->titlebar->frame(), ui::Rect(0, 0, 768, 51));
        EXPECT_EQ(grid->titleLabel->frame().x(), 290);
        EXPECT_EQ(grid->titleLabel->text, "PHOTO GALLERY");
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

TEST(ThumbnailGrid, SnappingCentresTheNearestTileAcross) {
    TestApp t(photoApp());
    auto grid = openGrid(t, "");
    auto layout = std::make_shared<CollectionViewLayout>();
    EXPECT_EQ(layout->itemSize, (ui::Size{70, 70}));
    // No tiles: the proposed offset stays.
    EXPECT_EQ(grid->collectionView->collectionViewLayout()->targetContentOffsetForProposedContentOffset({3, 40}),
              (ui::Point{3, 40}));
}

// ---- router rows ----

TEST(PhotoCommands, CameraOpensTheScreenOfTheModelsNibAndKeepsIt) {
    for (auto [device, nib] : std::vector<std::pair<std::string, std::string>>{
             {"iphone6", "Camera"}, {"iphone4", "Camera"}, {"ipad", "Camera_iPad"}}) {
        SCOPED_TRACE(device);
        TestApp t(photoApp(device));
        t.clearEvents();
        EXPECT_FALSE(t.navigate("camera:anything"));
        auto* camera = dynamic_cast<Camera*>(t.topScreen());
        ASSERT_NE(camera, nullptr);
        EXPECT_EQ(camera->nibName(), nib);
        EXPECT_EQ(t.mainScreen().routerState().cam.get(), camera);
        EXPECT_EQ(camera->modalTransitionStyle, ui::ModalTransitionStyle::CoverVertical);
        EXPECT_TRUE(t.pageCalls().empty());
    }
}

TEST(PhotoCommands, ImageEditorTakesFieldOneBlankDecodedAsTheTitle) {
    TestApp t(photoApp());
    EXPECT_FALSE(t.navigate("imageeditor:x@$@My%20Photo%21App@$@z"));
    auto* editor = dynamic_cast<ViewController*>(t.topScreen());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->appName, "My Photo%21App");
    EXPECT_EQ(editor->nibName(), "ViewController");
    EXPECT_EQ(editor->header.titleLabel->text, "My Photo%21App");
}

}  // namespace
}  // namespace tovimar::test
