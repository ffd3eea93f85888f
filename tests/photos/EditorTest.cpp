// The photo editor host screen and its settings header: fitting and zooming
// the picture, the tab bar's New, Edit and Save, the editor on the picker's
// stack, and what the header makes of the theme and the settings.

#include <gtest/gtest.h>

#include "PhotosTestSupport.h"
#include "photos/ViewController.h"
#include "platform/core/FileWrites.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Http.h"
#include "platform/ui/ActivitySheet.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/PhotoEditor.h"

namespace tovimar::test {
namespace {

namespace ui = platform::ui;
using ui::Rect;
using Strings = std::vector<std::string>;

// The app name "My App" is what the header test later expects to see as the title.
std::shared_ptr<ViewController> openEditor(TestApp& t) {
    ViewController::Launch launch;
    launch.appName = "My App";
    return present(t, std::make_shared<ViewController>(std::move(launch)));
}

// The file is named by width alone, so two pictures of the same width share one path and the
// second write replaces the first.
std::string picturePath(TestApp& t, int width, int height) {
    auto path = t.home() / ("pick-" + std::to_string(width) + ".png");
    writeFile(path, pngBytes(width, height));
    return path.string();
}

// Returns the most recently shown action sheet, or nullptr when none is visible.
const ui::ActionSheet* visibleSheet(TestApp& t) {
    const auto& sheets = t.application().visibleActionSheets();
    return sheets.empty() ? nullptr : sheets.back().get();
}

TEST(EditorPicture, FitsTheScrollViewAndZoomsToOnePointPerUnit) {
    struct Case {
        double width, height;
        // For 3000x2000 in a 320x400 view, the height is 320*2000/3000 ≈ 213.33 and y = 200 -
        // 106.67 ≈ 93.33; for 100x50, the height is 160 and y = 200 - 80 = 120.
        Rect frame;  // of the picture's container, once centred
        double maxZoom;
    };
    // In the first case the maximum zoom, 9.375, equals 3000/320, the image width over the view
    // width.
    for (auto c : {Case{3000, 2000, Rect(0, 400 / 2.0 - 320 * 2000 / 3000.0 / 2, 320, 320 * 2000 / 3000.0), 9.375},
                   Case{100, 50, Rect(0, 120, 320, 160), 2.5}}) {
        TestApp t(photoApp());
        auto editor = openEditor(t);
        // The scroll view's frame is set before the image, so fitting measures against 320x400.
        editor->scrollView()->setFrame(Rect(0, 44, 320, 400));
        editor->imageView()->setImage(solidImage(static_cast<int>(c.width), static_cast<int>(c.height)));
        editor->refreshImageView();
        auto container = editor->pictureContainer()->frame();
        EXPECT_NEAR(container.x(), c.frame.x(), 1e-6);
        EXPECT_NEAR(container.y(), c.frame.y(), 1e-6) << c.width;
        EXPECT_NEAR(container.width(), c.frame.width(), 1e-6);
        EXPECT_NEAR(container.height(), c.frame.height(), 1e-6);
        EXPECT_DOUBLE_EQ(editor->scrollView()->maximumZoomScale, c.maxZoom);
        EXPECT_DOUBLE_EQ(editor->scrollView()->zoomScale(), 1.0);
        // Zooming acts on the container, not on the image view inside it.
        EXPECT_EQ(editor->viewForZoomingInScrollView(*editor->scrollView()), editor->pictureContainer().get());
    }
}

TEST(EditorTabs, EditOrSaveWithoutAPictureShowsTheNewSheetAndEveryTapCounts) {
    TestApp t(photoApp());
    auto editor = openEditor(t);
    // Save appears twice to show that a repeated tap brings the sheet up again each time.
    for (const char* item : {"Edit", "Save", "Save"}) {
        ASSERT_TRUE(editor->tabBar()->tapItem(item)) << item;
        auto* sheet = visibleSheet(t);
        ASSERT_NE(sheet, nullptr) << item;
        EXPECT_EQ(sheet->buttonTitles(), (Strings{"Camera", "Photo Library", "Cancel"}));
        const_cast<ui::ActionSheet*>(sheet)->tapButton("Cancel");
        // The tapped item stays selected until 0.2 s have passed, then clears.
        EXPECT_TRUE(editor->tabBar()->selectedItem()) << "lit until 0.2 s have passed";
        t.advance(0.2);
        EXPECT_FALSE(editor->tabBar()->selectedItem());
    }
    EXPECT_EQ(editor->presentedViewController(), nullptr) << "Cancel opens nothing";
}

TEST(EditorPicking, CameraWithoutACameraOpensTheLibraryAndTheEditorClosesWithThePicker) {
    TestApp t(photoApp());
    // With no camera available, choosing Camera must fall back to the photo library.
    ui::ImagePickerSimulator::current().setCameraAvailable(false);
    auto editor = openEditor(t);
    editor->pushedNewBtn();
    const_cast<ui::ActionSheet*>(visibleSheet(t))->tapButton("Camera");
    t.runUntilIdle();
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(editor->presentedViewController());
    ASSERT_TRUE(picker);
    EXPECT_EQ(picker->sourceType, ui::ImagePickerSourceType::PhotoLibrary);
    EXPECT_FALSE(picker->allowsEditing);

    // A cancelled edit leaves the picture as it was and closes both.
    ASSERT_FALSE(picker->pickFile(picturePath(t, 60, 30)));
    t.runUntilIdle();
    auto pushed = std::dynamic_pointer_cast<ui::PhotoEditorViewController>(picker->topViewController());
    ASSERT_TRUE(pushed);
    EXPECT_EQ(ui::PhotoEditorViewController::visibleEditor(), pushed);
    EXPECT_FALSE(editor->imageView()->image()) << "only a finished edit changes the picture";
    ASSERT_TRUE(pushed->cancel());
    t.runUntilIdle();
    EXPECT_EQ(editor->presentedViewController(), nullptr);
    EXPECT_FALSE(editor->imageView()->image());

    // A finished edit becomes the picture, fitted at zoom 1, and closes both.
    editor->actionSheetDidDismissWithButtonIndex(
        *ui::ActionSheet::make("", {}, "Cancel", "", {"Camera", "Photo Library"}), 1);
    picker = std::dynamic_pointer_cast<ui::ImagePickerController>(editor->presentedViewController());
    ASSERT_TRUE(picker);
    ASSERT_FALSE(picker->pickFile(picturePath(t, 60, 30)));
    t.runUntilIdle();
    pushed = std::dynamic_pointer_cast<ui::PhotoEditorViewController>(picker->topViewController());
    // The ASSERT fails both when no editor was pushed and when done() answers false.
    ASSERT_TRUE(pushed && pushed->done());
    t.runUntilIdle();
    EXPECT_EQ(editor->presentedViewController(), nullptr);
    ASSERT_TRUE(editor->imageView()->image());
    // A finished edit is fitted to the scroll view's width and shown at zoom 1.
    EXPECT_DOUBLE_EQ(editor->imageView()->frame().width(), editor->scrollView()->frame().width());
    EXPECT_DOUBLE_EQ(editor->scrollView()->zoomScale(), 1.0);

    // Edit now opens the editor on the picture, presented.
    editor->pushedEditBtn();
    t.runUntilIdle();
    EXPECT_TRUE(std::dynamic_pointer_cast<ui::PhotoEditorViewController>(editor->presentedViewController()));
}

// A picture the album cannot save (no room for it) is said not saved, never
// "Saved successfully".
TEST(EditorSaving, OnlyTheCameraRollSaysSavedSuccessfully) {
    struct Row {
        std::string activity;
        bool albumFull;
        // An empty alert means no alert may appear at all for this row.
        std::optional<std::string> alert;  // its title and message
    };
    // Only a camera-roll save with room gives "Saved successfully"; a full album gives the
    // save-failed alert, and both Mail and a cancelled sheet (empty activity) show nothing.
    for (const Row& row : {Row{ui::activity_type::SaveToCameraRoll, false, "Saved successfully | "},
                           Row{ui::activity_type::SaveToCameraRoll, true, "Save Image | Image could not be saved"},
                           Row{ui::activity_type::Mail, false, std::nullopt}, Row{"", false, std::nullopt}}) {
        SCOPED_TRACE(row.activity + (row.albumFull ? ", the album full" : ""));
        TestApp t(photoApp());
        auto editor = openEditor(t);
        editor->imageView()->setImage(solidImage(10, 10));
        editor->pushedSaveBtn();
        auto sheet = ui::ActivityViewController::visibleSheet();
        ASSERT_TRUE(sheet);
        // The excluded activity types are compared as an ordered list.
        EXPECT_EQ(sheet->excludedActivityTypes,
                  (Strings{ui::activity_type::AssignToContact, ui::activity_type::CopyToPasteboard,
                           ui::activity_type::Message}));
        // The fault is set just before the choice and cleared right after, so only the save the
        // choice triggers meets it.
        if (row.albumFull) platform::StorageFaults::set(platform::StorageFault::NoRoom, "Media/DCIM/100MEDIA/*.png");
        const bool chosen = row.activity.empty() ? sheet->cancel() : sheet->chooseActivity(row.activity);
        platform::StorageFaults::clear();
        ASSERT_TRUE(chosen);
        t.runUntilIdle();
        ASSERT_EQ(t.application().visibleAlerts().size(), row.alert ? 1u : 0u);
        if (row.alert) EXPECT_EQ(t.topAlert()->title + " | " + t.topAlert()->message, *row.alert);
    }
}

// ---- the settings header ----

TEST(EditorHeader, AutoUpdateIsStoredAndThePanelShowsOnlyWithBothFlags) {
    struct Case {
        std::optional<std::string> available, autoUpdate;
        bool stored, panelShown, buttonShown;
    };
    // Stored follows autoUpdate "true"; the button follows available "true"; the panel needs both
    // to be "true", as the last two cases show.
    for (auto c :
         {Case{std::nullopt, std::nullopt, false, false, false}, Case{"true", std::nullopt, false, false, true},
          Case{"true", "true", true, true, true}, Case{"false", "true", true, false, false}}) {
        TestApp t(photoApp());
        ViewController::Launch launch;
        launch.updateAvailable = c.available;
        launch.m_pAutoUpdateValue = c.autoUpdate;
        launch.appUpdateAvailable = "Version 2 is out";
        launch.noUpdateAbailable = "Up to date";
        auto editor = present(t, std::make_shared<ViewController>(std::move(launch)));
        auto& h = editor->header();
        EXPECT_EQ(platform::UserDefaults::standard().boolForKey("AutoUpdate"), c.stored);
        EXPECT_EQ(!h.upperView->hidden(), c.panelShown);
        EXPECT_EQ(!h.updateBtn->hidden(), c.buttonShown);
        // The label reads the update text only when available is exactly "true", and otherwise the
        // up-to-date text.
        EXPECT_EQ(h.updateDataLabel->text, c.available == "true" ? "Version 2 is out" : "Up to date");
    }
}

TEST(EditorHeader, BarColourFormsAndBarTypes) {
    const auto red = ui::Color::rgba(1, 0, 0);
    struct Case {
        std::optional<std::string> colour, type;
        std::optional<ui::Color> barColour;
        bool barOnScreen, titleHidden, imageOnBar;
    };
    // "none" gives a clear bar; the hex and rgba forms both give red; with no colour set the bar
    // has none and the title image sits on the bar; barType "none" takes the bar off the screen,
    // and "image" hides the title label.
    for (auto c : {Case{"none", std::nullopt, ui::Color::clear(), true, false, false},
                   Case{"#ff0000", std::nullopt, red, true, false, false},
                   Case{"rgba(255, 0, 0, 1)", std::nullopt, red, true, false, false},
                   Case{std::nullopt, std::nullopt, std::nullopt, true, false, true},
                   Case{std::nullopt, "none", std::nullopt, false, false, true},
                   Case{std::nullopt, "image", std::nullopt, true, true, true}}) {
        TestAppOptions o = photoApp();
        if (c.colour) o.defaults["barBackgroundColor"] = *c.colour;
        if (c.type) o.defaults["barType"] = *c.type;
        TestApp t(o);
        auto editor = openEditor(t);
        auto& h = editor->header();
        SCOPED_TRACE(c.colour.value_or("-") + " " + c.type.value_or("-"));
        EXPECT_EQ(h.titlebar->backgroundColor(), c.barColour);
        EXPECT_EQ(h.titlebar->superview() == editor->view().get(), c.barOnScreen);
        EXPECT_EQ(h.titleLabel->hidden(), c.titleHidden);
        EXPECT_EQ(h.titleImage->superview() == h.titlebar.get(), c.imageOnBar);
        EXPECT_EQ(h.pbackButton->superview(), editor->view().get());
        // Without a right-to-left language the back button sits at x 0.
        EXPECT_EQ(h.pbackButton->frame().x(), 0) << "top left";
        EXPECT_EQ(h.titleLabel->text, "My App");
    }
}

TEST(EditorHeader, ThemeTintRightToLeftAndTheFirstPicture) {
    LoopbackServer server;
    server.reply("/bg.png", pictureReply(64, 32));
    // Holding the request keeps the picture on its way, so the test can look at the screen before
    // it arrives.
    server.hold("/bg.png");
    TestAppOptions o = photoApp();
    o.defaults["themecolor"] = "red";
    o.defaults["lang"] = "sa";
    o.defaults["Bgimage"] = server.url("/bg.png");
    TestApp t(o);
    auto editor = openEditor(t);
    auto tint = editor->view()->backgroundColor();
    ASSERT_TRUE(tint);
    // The theme name "red" gives a tint whose red channel is 0x8B/255 and whose alpha is 0.6.
    EXPECT_NEAR(tint->red, 0x8B / 255.0, 1e-6);
    EXPECT_NEAR(tint->alpha, 0.6, 1e-6);
    const double w = editor->view()->bounds().width();
    // With lang "sa" the back button moves to the right edge, 40 points in from it.
    EXPECT_DOUBLE_EQ(editor->header().pbackButton->frame().x(), w - 40) << "right to left: the right edge";
    // The screen is there while the first picture is on its way; it fills in
    // when it comes, and the screen fits it then.
    ASSERT_TRUE(server.waitForHeld("/bg.png", 1));
    EXPECT_EQ(shownSize(*editor->imageView()), "none");
    server.release("/bg.png");
    ASSERT_TRUE(waitFor(t, [&] { return editor->imageView()->image().has_value(); }));
    EXPECT_EQ(shownSize(*editor->imageView()), "64x32") << "the first picture comes from Bgimage";
    const double fitted = editor->scrollView()->frame().width();
    EXPECT_DOUBLE_EQ(editor->imageView()->frame().width(), fitted);
    // A 64x32 picture fitted to the view's width is half as tall as it is wide.
    EXPECT_DOUBLE_EQ(editor->imageView()->frame().height(), fitted / 2);
    editor->pushedEditBtn();
    t.runUntilIdle();
    auto shown = std::dynamic_pointer_cast<ui::PhotoEditorViewController>(editor->presentedViewController());
    ASSERT_TRUE(shown);
    // The editor opens on the downloaded picture, 64 wide.
    EXPECT_EQ(shown->image().size.width, 64);
}

TEST(EditorHeader, ABgimageThatIsNoWebAddressIsNotReadAndTabletViewsLieBehind) {
    // The "ipad" profile gives the 768-wide bar, 52 points tall, that is checked below.
    TestAppOptions o = photoApp("ipad");
    // A file: address is not fetched, so the image view stays empty.
    o.defaults["Bgimage"] = "file:///etc/hosts.png";
    TestApp t(o);
    auto editor = openEditor(t);
    EXPECT_FALSE(editor->imageView()->image());
    auto& h = editor->header();
    EXPECT_EQ(h.titlebar->frame(), Rect(0, 0, 768, 52));
    EXPECT_EQ(h.titleLabel->frame(), Rect(290, 5, 200, 40));
    const auto& subs = editor->view()->subviews();
    // A view's index among the subviews gives its depth: a lower index is drawn behind.
    auto at = [&](const std::shared_ptr<ui::View>& v) { return std::find(subs.begin(), subs.end(), v) - subs.begin(); };
    ASSERT_EQ(h.themeView->superview(), editor->view().get());
    EXPECT_LT(at(h.themeView), at(editor->scrollView())) << "behind the picture";
    EXPECT_LT(at(h.themeView), at(editor->tabBar())) << "behind the tab bar";
}

// The look-up's answer changes nothing the screen shows: the screen is up
// while the store holds it, the look-up still on its way (a look-up waited
// for would have ended, by its time-out, before the screen came up).
TEST(EditorHeader, TheAppStoreLookUpIsMadeOnceAndNotWaitedFor) {
    LoopbackServer store;
    // The look-up request is held, so it stays pending while the screen comes up.
    store.hold("/lookup");
    TestAppOptions o = photoApp();
    o.settings["appstore.lookupUrl"] = store.url("/lookup");
    TestApp t(o);
    auto editor = openEditor(t);
    EXPECT_EQ(t.topScreen(), editor.get());
    EXPECT_TRUE(store.waitForHeld("/lookup", 1));
    // Exactly one HTTP request is still in flight once the screen is already the top screen.
    EXPECT_EQ(platform::HttpClient::inFlight(), 1u) << "the look-up is on its way while the screen is up";
    store.release("/lookup");
    // Waits up to 10 for every request to end, then drains the app, before counting the requests.
    platform::HttpClient::waitForAll(10);
    t.runUntilIdle();
    EXPECT_EQ(store.requestsTo("/lookup").size(), 1u);
    EXPECT_EQ(t.topScreen(), editor.get());
}

// The user puts a picture of his own before the first picture has come: the
// first picture, when it comes, does not replace it.
TEST(EditorHeader, TheUsersOwnPictureIsNotReplacedByAFirstPictureThatComesLate) {
    LoopbackServer server;
    server.reply("/bg.png", pictureReply(64, 32));
    server.hold("/bg.png");
    TestAppOptions o = photoApp();
    o.defaults["Bgimage"] = server.url("/bg.png");
    TestApp t(o);
    auto editor = openEditor(t);
    ASSERT_TRUE(server.waitForHeld("/bg.png", 1));
    auto own =
        std::make_shared<ui::PhotoEditorViewController>(solidImage(30, 40), std::weak_ptr<ui::PhotoEditorDelegate>());
    editor->presentViewController(own, false);
    t.runUntilIdle();
    editor->photoEditorDidFinishWithImage(*own, solidImage(30, 40));
    t.runUntilIdle();
    // The user's 30x40 picture is shown before the held download is released.
    EXPECT_EQ(shownSize(*editor->imageView()), "30x40");
    server.release("/bg.png");
    platform::HttpClient::waitForAll(10);
    t.runUntilIdle();
    // After the 64x32 download arrives, the user's picture is still the one shown.
    EXPECT_EQ(shownSize(*editor->imageView()), "30x40");
}

}  // namespace
}  // namespace tovimar::test
