// Photo and video picking of BrowsePlugin: the menus, the pickers each choice
// opens, the camera check, and what the page hears for every kind of pick
// (setFilePath), including the 3 MB limit for movies.

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "app/Plugins/BrowsePlugin.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Device.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/Popover.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
namespace fs = std::filesystem;

// Checks BrowsePlugin's photo and video picking through the simulated UI. Each test execs a plugin
// action, answers the menu it raises through choose, then drives the picker it opens with
// pickFile, cancel or a video take. The loop runs until idle after each step, so the checks see
// the screens, album and page calls that follow. The page's answer is read from its setFilePath
// calls: an asset URL for photos, a temporary file URL for movies, or nothing. The camera
// simulator, album and storage faults are process-wide, so tests that change them set them back
// before the next case.
const std::string kFirstPngAsset = "assets-library://asset/asset.PNG?id=00000000-0000-0000-0000-000000000001&ext=PNG";

// Chooses `button` in the menu on screen: the action sheet when there is one, else the alert.
void choose(TestApp& t, const std::string& button, bool runAfter = true) {
    // An action sheet is looked for first because the photo-and-video menu is a sheet while the
    // photo menu is an alert; when several sheets are visible, the last one is tapped.
    auto sheets = t.application().visibleActionSheets();
    if (!sheets.empty()) {
        ASSERT_TRUE(sheets.back()->tapButton(button)) << sheets.back()->describe();
    } else {
        auto* alert = t.topAlert();
        ASSERT_NE(alert, nullptr) << "no menu with '" << button << "'";
        ASSERT_TRUE(alert->tapButton(button)) << alert->describe();
    }
    // Passing false leaves queued work unrun, so a test can see what the screen shows before the
    // next loop turn.
    if (runAfter) t.runUntilIdle();
}

// Opens a picker: `action` of BrowsePlugin, then `button` in its menu.
std::shared_ptr<ImagePickerController> openPicker(TestApp& t, const std::string& action, const std::string& button) {
    exec(t, "BrowsePlugin", action);
    choose(t, button);
    // The result is null when the choice opened nothing, for instance the camera choice with no
    // camera.
    return picker();
}

// ---- menus and pickers ----

TEST(PickingMenus, PhotoMenuHasNoTitleAndOffersTakeChooseAndCancel) {
    TestApp t(pluginApp());
    exec(t, "BrowsePlugin", "browseFile");
    EXPECT_EQ(alertsShown(t),
              std::vector<std::string>{R"("" | "" | ["Take photo", "Choose existing photo", "Cancel"])"});
    // The photo menu leaves checkFlag false, while the photo-and-video sheet sets it to true.
    EXPECT_FALSE(browsePlugin(t)->checkFlag);
    choose(t, "Cancel");
    EXPECT_TRUE(alertsShown(t).empty());
    EXPECT_EQ(picker(), nullptr);
}

TEST(PickingMenus, PhotoAndVideoSheetOffersTakeAChooseAndCancel) {
    TestApp t(pluginApp());
    exec(t, "BrowsePlugin", "browseImageVideoFile");
    auto sheets = t.application().visibleActionSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->buttonTitles(),
              (std::vector<std::string>{"Take a new photo", "Choose from existing", "Cancel"}));
    // Index 2 is the Cancel title, the last of the three buttons.
    EXPECT_EQ(sheets[0]->cancelButtonIndex(), 2);
    EXPECT_TRUE(browsePlugin(t)->checkFlag);
    choose(t, "Cancel");
    EXPECT_EQ(picker(), nullptr);
}

// One menu path and the picker it must open: the exec action, the menu button, the expected
// source, the media types offered and whether editing is allowed.
struct PickerCase {
    const char* action;
    const char* button;
    ImagePickerSourceType source;
    std::vector<std::string> mediaTypes;
    bool allowsEditing;
};

class PickerChoice : public ::testing::TestWithParam<PickerCase> {};

TEST_P(PickerChoice, OpensThePickerOfTheChoiceOnTheMainScreen) {
    const auto& c = GetParam();
    TestApp t(pluginApp());
    auto p = openPicker(t, c.action, c.button);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->sourceType, c.source);
    EXPECT_EQ(p->mediaTypes, c.mediaTypes);
    EXPECT_EQ(p->allowsEditing, c.allowsEditing);
    EXPECT_EQ(p->presentingViewController(), &t.mainScreen());
}

// Of the four paths, only Take photo from the photo menu allows editing; both paths from the
// photo-and-video sheet offer images and movies.
INSTANTIATE_TEST_SUITE_P(
    Modes, PickerChoice,
    ::testing::Values(
        PickerCase{"browseFile", "Take photo", ImagePickerSourceType::Camera, {kMediaTypeImage}, true},
        PickerCase{
            "browseFile", "Choose existing photo", ImagePickerSourceType::PhotoLibrary, {kMediaTypeImage}, false},
        PickerCase{"browseImageVideoFile",
                   "Take a new photo",
                   ImagePickerSourceType::Camera,
                   {kMediaTypeImage, kMediaTypeMovie},
                   false},
        PickerCase{"browseImageVideoFile",
                   "Choose from existing",
                   ImagePickerSourceType::PhotoLibrary,
                   {kMediaTypeImage, kMediaTypeMovie},
                   false}));

TEST(PickingMenus, WithoutACameraTakingAPhotoAlertsAndTheLibraryStillOpens) {
    TestApp t(pluginApp());
    // With no camera, Take photo opens no picker and shows the alert instead, yet the library
    // choice still works.
    ImagePickerSimulator::current().setCameraAvailable(false);
    openPicker(t, "browseFile", "Take photo");
    EXPECT_EQ(picker(), nullptr);
    EXPECT_EQ(alertsShown(t),
              std::vector<std::string>{R"("Camera Unavailable" | "Unable to find a camera on your device." | ["OK"])"});
    tapAlert(t, "OK");
    auto p = openPicker(t, "browseFile", "Choose existing photo");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->sourceType, ImagePickerSourceType::PhotoLibrary);
}

TEST(PickingMenus, FromSystemEightOnTheCameraIsPresentedOnTheNextTurnBeforeThatAtOnce) {
    for (const char* device : {"iphone6", "iphone4"}) {
        SCOPED_TRACE(device);
        TestApp t(pluginApp(device));
        // The expectation is computed from the simulated device's system version, so the same body
        // covers both devices: at 8.0 or later the camera waits for the next loop turn, below it
        // the camera is up as soon as the button is tapped.
        bool queued = platform::Device::current().systemVersionNumber() >= 8.0;
        exec(t, "BrowsePlugin", "browseFile");
        // The loop is not run yet, so the check just below sees the picker, or its absence, before
        // any queued presentation.
        choose(t, "Take photo", /*runAfter=*/false);
        EXPECT_EQ(picker() != nullptr, !queued);
        t.runUntilIdle();
        EXPECT_NE(picker(), nullptr);
    }
}

TEST(PickingMenus, CancelInThePickerClosesItAndTellsThePageNothing) {
    TestApp t(pluginApp());
    auto p = openPicker(t, "browseFile", "Choose existing photo");
    ASSERT_NE(p, nullptr);
    // Events are cleared after opening so that the only dismissal recorded is the one caused by
    // cancel.
    t.clearEvents();
    p->cancel();
    t.runUntilIdle();
    EXPECT_EQ(picker(), nullptr);
    EXPECT_EQ(t.events("dismiss"), std::vector<std::string>{"ImagePickerController"});
    EXPECT_TRUE(callsStartingWith(t, "setFilePath").empty());
}

// ---- what the page hears ----

class PickedFiles : public ::testing::Test {
protected:
    TestApp t{pluginApp()};
    // Picked files come from a folder under the test home, apart from the album and the sandbox's
    // temporary folder.
    fs::path files = t.home() / "picked";  // the user's own files
    std::vector<std::string> setFilePathCalls() { return callsStartingWith(t, "setFilePath"); }
    std::vector<platform::PhotoAsset> album() { return platform::PhotoAlbum::current().assets(); }
};

TEST_F(PickedFiles, APhotoFromTheLibraryIsReportedByItsAssetUrl) {
    auto p = openPicker(t, "browseFile", "Choose existing photo");
    // pickFile returns an error text when it refuses the file; an empty result means the pick was
    // accepted.
    ASSERT_FALSE(p->pickFile(pngFile(t, files, "beach.png")));
    t.runUntilIdle();
    // A library photo is reported by the album's asset URL with the name asset.PNG, not by the
    // picked file's own name.
    EXPECT_EQ(setFilePathCalls(), std::vector<std::string>{"setFilePath('" + kFirstPngAsset + "','asset.PNG')"});
    EXPECT_EQ(picker(), nullptr);
}

TEST_F(PickedFiles, APickIsNotReportedToAnOutsideSiteThePageWentToWhileThePickerWasOpen) {
    auto p = openPicker(t, "browseFile", "Choose existing photo");
    // The delegate is detached while the page navigates away and is attached again afterwards, so
    // the web view now shows an outside page; a pick made then must not be sent to it, yet the
    // picker still closes.
    auto& view = t.pageWebView();
    auto delegate = view.delegate();
    view.clearDelegate();
    view.loadRequest(URLRequest::withString("http://outside.test/evil.html"));
    t.runUntilIdle();
    view.setDelegate(delegate);
    ASSERT_FALSE(p->pickFile(pngFile(t, files, "beach.png")));
    t.runUntilIdle();
    EXPECT_TRUE(setFilePathCalls().empty());
    EXPECT_EQ(picker(), nullptr);
}

TEST_F(PickedFiles, APhotoJustTakenGoesIntoTheAlbumAndIsReportedByItsAssetAndFileName) {
    auto p = openPicker(t, "browseFile", "Take photo");
    ASSERT_FALSE(p->pickFile(pngFile(t, files, "snap.png")));
    t.runUntilIdle();
    // A photo from the camera is stored in the album, which names it IMG_0001.PNG; the page is
    // given that name next to the asset URL.
    ASSERT_EQ(album().size(), 1u);
    EXPECT_EQ(album()[0].fileName, "IMG_0001.PNG");
    EXPECT_EQ(setFilePathCalls(), std::vector<std::string>{"setFilePath('" + kFirstPngAsset + "','IMG_0001.PNG')"});
    EXPECT_EQ(picker(), nullptr);
}

// A photo just taken that the album cannot save (it refuses, its folder is
// read-only or has no room) is not lost in silence: the picker closes, the
// user is told with the words of every save of a picture, and the page hears
// the failure through its picking call's failure callback; no file is named.
TEST_F(PickedFiles, APhotoTheAlbumCannotSaveIsSaidToTheUserAndThePageAndThePickerCloses) {
    struct Case {
        const char* what;
        std::optional<platform::StorageFault> fault;  // none: the album refuses
        const char* action;
        const char* button;
    };
    // Three ways the album save can fail, on both menus; the same fixture app is reused for every
    // case.
    for (const Case& c : {Case{"the album refuses", std::nullopt, "browseFile", "Take photo"},
                          Case{"its folder read-only", platform::StorageFault::ReadOnlyFolder, "browseFile",
                               "Take photo"},
                          Case{"no room, photos and videos", platform::StorageFault::NoRoom, "browseImageVideoFile",
                               "Take a new photo"}}) {
        SCOPED_TRACE(c.what);
        t.clearEvents();
        auto p = openPicker(t, c.action, c.button);
        // The fault is set only after the picker is open, so it hits just the album write of the
        // pick.
        if (c.fault)
            platform::StorageFaults::set(*c.fault, "Media/DCIM/100MEDIA/*.png");
        else
            platform::PhotoAlbum::current().setWritesFail(true);
        EXPECT_FALSE(p->pickFile(pngFile(t, files, "snap.png")));
        t.runUntilIdle();
        // Both fault switches are reset in every case, so neither the failure set here nor a
        // leftover from a failed expectation reaches the next case.
        platform::StorageFaults::clear();
        platform::PhotoAlbum::current().setWritesFail(false);
        EXPECT_TRUE(album().empty());
        EXPECT_TRUE(setFilePathCalls().empty());
        // The callback id is the service name plus -callback, as the exec helper passes it.
        EXPECT_EQ(callsStartingWith(t, "tovimarBridge.callback"),
                  std::vector<std::string>{"tovimarBridge.callback('BrowsePlugin-callback',9,"
                                           "\"Image could not be saved\",false);"});
        EXPECT_EQ(alertsShown(t), std::vector<std::string>{R"("Save Image" | "Image could not be saved" | ["OK"])"});
        EXPECT_EQ(picker(), nullptr);
        // The alert is closed so that the next case starts with no alerts on screen.
        tapAlert(t, "OK");
    }
}

TEST_F(PickedFiles, WithoutACameraALibraryPhotoIsReportedByItsAssetUrlAndItsFileName) {
    ImagePickerSimulator::current().setCameraAvailable(false);
    auto p = openPicker(t, "browseFile", "Choose existing photo");
    ASSERT_FALSE(p->pickFile(pngFile(t, files, "beach.png")));
    t.runUntilIdle();
    // Without a camera, the library photo's name comes out as IMG_0001.PNG instead of the
    // asset.PNG seen when a camera is present.
    EXPECT_EQ(setFilePathCalls(), std::vector<std::string>{"setFilePath('" + kFirstPngAsset + "','IMG_0001.PNG')"});
}

struct MovieCase {
    // The exact size of the movie file written for the pick.
    std::uintmax_t bytes;
    bool accepted;
};

class MovieLimit : public PickedFiles, public ::testing::WithParamInterface<MovieCase> {};

TEST_P(MovieLimit, MoviesUpToThreeMegabytesAreReportedAndSavedLargerOnesRefused) {
    auto p = openPicker(t, "browseImageVideoFile", "Take a new photo");
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->pickFile(movieFile(files, "clip.mov", GetParam().bytes)));
    t.runUntilIdle();
    // An accepted movie is reported as a file URL of its copy in the sandbox's temporary folder,
    // under the picked file's own name, while the album keeps its own IMG_0001.MOV.
    std::string copy =
        platform::Url::fileUrl((platform::Sandbox::current().tmp() / "clip.mov").string()).absoluteString();
    if (GetParam().accepted) {
        EXPECT_EQ(setFilePathCalls(), std::vector<std::string>{"setFilePath('" + copy + "','clip.mov')"});
        ASSERT_EQ(album().size(), 1u);
        EXPECT_EQ(album()[0].fileName, "IMG_0001.MOV");
        EXPECT_TRUE(alertsShown(t).empty());
    } else {
        EXPECT_TRUE(setFilePathCalls().empty());
        EXPECT_TRUE(album().empty());
        EXPECT_EQ(alertsShown(t),
                  std::vector<std::string>{R"("" | "The attachment size exceeds the allowable limit." | ["OK"])"});
    }
    EXPECT_EQ(picker(), nullptr);
}

// The camera ends a take on its own at its time limit: a screen that came over
// it meanwhile (a notice's detail screen) stays until the user closes it, and
// the camera closes then.
TEST_F(PickedFiles, ATakeEndedByTheCameraUnderAScreenClosesTheCameraOnceTheScreenHasGone) {
    auto p = openPicker(t, "browseImageVideoFile", "Take a new photo");
    ASSERT_NE(p, nullptr);
    // Five seconds is set on the picker so that the take ends on its own and stays within the
    // page's size limit.
    p->videoMaximumDuration = 5;  // a short take, within the page's size limit
    ASSERT_FALSE(p->startVideoCapture());
    auto cover = std::make_shared<ViewController>();
    p->presentViewController(cover, true);
    // Advancing six seconds passes the five-second limit, so the camera ends the take while the
    // cover screen is still on top of it.
    t.advance(6);
    EXPECT_EQ(setFilePathCalls().size(), 1u) << "the page hears of the movie at once";
    EXPECT_EQ(p->presentedViewController(), cover) << "the screen over the camera stays";
    EXPECT_NE(p->presentingViewController(), nullptr) << "the camera is still there";

    cover->dismissViewController(true);
    t.runUntilIdle();
    EXPECT_EQ(picker(), nullptr) << "the camera closes once in front";

    // A take at the camera's own limit is too large for the page: the alert
    // saying so comes with the camera's close, once the screen over it has gone.
    p = openPicker(t, "browseImageVideoFile", "Take a new photo");
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->startVideoCapture());
    cover = std::make_shared<ViewController>();
    p->presentViewController(cover, true);
    // One second past the camera's own maximum duration, which here was left at the picker's
    // default.
    t.advance(p->videoMaximumDuration + 1);
    EXPECT_EQ(p->presentedViewController(), cover) << "the screen over the camera stays";
    t.clearEvents();
    cover->dismissViewController(true);
    t.runUntilIdle();
    EXPECT_EQ(picker(), nullptr) << "the camera closes once in front";
    EXPECT_EQ(alertsShown(t),
              std::vector<std::string>{R"("" | "The attachment size exceeds the allowable limit." | ["OK"])"});
}

// 3145728 bytes is 3 × 1024 × 1024, the largest movie accepted; 3145729 bytes, one more, is
// refused, and an empty movie is still accepted.
INSTANTIATE_TEST_SUITE_P(Boundary, MovieLimit,
                         ::testing::Values(MovieCase{0, true}, MovieCase{3145728, true}, MovieCase{3145729, false}));

TEST_F(PickedFiles, FileNamesReachThePageAsStringContentNeverAsScript) {
    auto p = openPicker(t, "browseImageVideoFile", "Choose from existing");
    // The file name carries single quotes, a closing parenthesis and a semicolon, to check how it
    // is quoted inside the call.
    ASSERT_FALSE(p->pickFile(movieFile(files, "it's');alert(1);('.mov", 10)));
    t.runUntilIdle();
    auto calls = setFilePathCalls();
    ASSERT_EQ(calls.size(), 1u);
    // Each single quote of the name is preceded by a backslash inside the quoted argument, so the
    // name stays one string argument.
    EXPECT_NE(calls[0].find(",'it\\'s\\');alert(1);(\\'.mov')"), std::string::npos) << calls[0];
}

TEST_F(PickedFiles, APickerOffersOnlyItsMediaTypes) {
    auto p = openPicker(t, "browseFile", "Choose existing photo");
    // A movie offered to an image-only picker is refused with an error text saying the picker
    // offers no movies.
    auto error = p->pickFile(movieFile(files, "clip.mov", 10));
    ASSERT_TRUE(error);
    EXPECT_NE(error->find("offers no movies"), std::string::npos);
    writeFile(files / "notes.txt", "plain text");
    // A plain text file and a path with no file are refused as well.
    EXPECT_TRUE(p->pickFile(files / "notes.txt"));
    EXPECT_TRUE(p->pickFile(files / "missing.png"));
    EXPECT_EQ(picker(), p) << "a refused file leaves the picker open";
}

// ---- tablets ----

TEST(TabletPicking, TheLibraryOpensInAPopoverAtItsFixedRectangleOnTheNextTurn) {
    // The tablet device takes the popover path instead of presenting the library on the main
    // screen.
    TestApp t(pluginApp("ipad"));
    exec(t, "BrowsePlugin", "browseFile");
    // Without running the loop, no popover exists yet; it comes up only on the next turn.
    choose(t, "Choose existing photo", /*runAfter=*/false);
    EXPECT_TRUE(PopoverController::visiblePopovers().empty());
    t.runUntilIdle();
    auto popovers = PopoverController::visiblePopovers();
    ASSERT_EQ(popovers.size(), 1u);
    // The popover is anchored at this fixed rectangle, and the plugin keeps the same popover in
    // popOver.
    EXPECT_EQ(popovers[0]->anchorRect(), Rect(0, 600, 160, 300));
    EXPECT_EQ(browsePlugin(t)->popOver, popovers[0]);
    EXPECT_EQ(t.mainScreen().presentedViewController(), nullptr);
}

TEST(TabletPicking, APickClosesThePopoverAndTheUserCanCloseItByTappingOutside) {
    TestApp t(pluginApp("ipad"));
    fs::path files = t.home() / "picked";
    auto p = openPicker(t, "browseFile", "Choose existing photo");
    ASSERT_NE(p, nullptr);
    ASSERT_FALSE(p->pickFile(pngFile(t, files, "beach.png")));
    t.runUntilIdle();
    EXPECT_TRUE(PopoverController::visiblePopovers().empty());
    EXPECT_EQ(callsStartingWith(t, "setFilePath").size(), 1u);

    p = openPicker(t, "browseFile", "Choose existing photo");
    ASSERT_NE(p, nullptr);
    p->cancel();
    t.runUntilIdle();
    EXPECT_TRUE(PopoverController::visiblePopovers().empty());
    // The count stays at one: cancel closes the popover and reports nothing.
    EXPECT_EQ(callsStartingWith(t, "setFilePath").size(), 1u);
}

// ---- arguments ----

struct ShortCall {
    const char* service;
    const char* action;
    nlohmann::json args;
};

class TooFewArguments : public ::testing::TestWithParam<ShortCall> {};

TEST_P(TooFewArguments, DoNothingAndAnswerNothing) {
    const auto& c = GetParam();
    TestApp t(pluginApp());
    t.clearEvents();
    // The call is still accepted even though too few arguments leave it doing nothing.
    EXPECT_TRUE(exec(t, c.service, c.action, c.args));
    EXPECT_TRUE(t.presentedScreens().empty());
    EXPECT_TRUE(t.events("alert").empty());
    EXPECT_TRUE(t.requests().empty());
    EXPECT_TRUE(t.pageCalls().empty());
}

// Each entry carries one argument fewer than the action needs; for the last two actions, several
// arguments are given but are still too few.
INSTANTIATE_TEST_SUITE_P(EveryAction, TooFewArguments,
                         ::testing::Values(ShortCall{"BrowsePlugin", "skypeCall", nlohmann::json::array()},
                                           ShortCall{"BrowsePlugin", "shareText", nlohmann::json::array()},
                                           ShortCall{"BrowsePlugin", "sharetextall", nlohmann::json::array()},
                                           ShortCall{"BrowsePlugin", "shareQuizText", nlohmann::json::array()},
                                           ShortCall{"OpenImageShow", "openImage", nlohmann::json{"0", "a.jpg"}},
                                           ShortCall{"PushToken", "getToken",
                                                     nlohmann::json{"0", "a.jpg", "App", "textpage"}},
                                           ShortCall{"PushToken", "getInstagramData",
                                                     nlohmann::json{"0", "a.jpg", "App", "page", "c", "1"}}));

}  // namespace
}  // namespace tovimar::test
