// The scenario lines of the user's hands and of the device's state, run
// against a screen of the widgets they act on over the real app: Cancel on a
// search bar, a row deleted, a segment picked, a pinch, a button held, a
// slider dragged, a touch beside the controls, the badge, the device lying
// flat, the region format, and the picture of the screen.

#include <sstream>

#include <gtest/gtest.h>

#include "host/Host.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Device.h"
#include "platform/services/DeviceStorage.h"
#include "platform/text/Locale.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/TableView.h"
#include "support/HostRun.h"
#include "support/TempFiles.h"
#include "ScreenScenario.h"
#include "support/TestApp.h"

using namespace platform::ui;
using tovimar::test::TestApp;

namespace {

using Log = std::vector<std::string>;

// A screen of one search bar with its Cancel button shown, a three-row table, a two-segment
// control, a scroll view zooming a 100-point square, a button with a long-press recogniser, and a
// slider; every callback appends a line to log. The ScreenScenarioTest fixture puts the screen in
// front over the real app, and the tests feed it scenario lines through run and expectFails, then
// compare log, the widgets or the device's state. Further tests cover the badge, orientation,
// locale and storage lines, the picture written at the device's pixel size, lines with refused
// words, and help.
class HandsScreen : public ViewController,
                    public TableViewDataSource,
                    public SearchBarDelegate,
                    public ScrollViewDelegate {
public:
    // Entries in the order the callbacks fired; the first test clears it between groups so each
    // comparison sees only its own lines.
    Log log;
    // Returned for every section; commitEditingStyle lowers it before reloadData, so delete-row 1
    // takes the table from 3 rows to 2.
    int rows = 3;
    std::shared_ptr<SearchBar> search;
    std::shared_ptr<TableView> table;
    std::shared_ptr<SegmentedControl> segments;
    std::shared_ptr<ScrollView> zoomer;
    std::shared_ptr<View> picture;
    std::shared_ptr<Button> seek;
    std::shared_ptr<Slider> slider;

    void viewDidLoad() override {
        // The screen as a shared pointer to itself, so it can be set as the search bar's, the
        // table's and the scroll view's delegate or data source.
        auto self = std::dynamic_pointer_cast<HandsScreen>(shared_from_this());
        search = std::make_shared<SearchBar>(Rect(0, 0, 375, 44));
        search->delegate = std::static_pointer_cast<SearchBarDelegate>(self);
        // Without it cancel-search has nothing to tap; the last test hides the button to check
        // that refusal.
        search->setShowsCancelButton(true);
        table = std::make_shared<TableView>(Rect(0, 44, 375, 200));
        table->dataSource = std::static_pointer_cast<TableViewDataSource>(self);
        segments = std::make_shared<SegmentedControl>(std::vector<std::string>{"KM", "ML"});
        segments->setFrame(Rect(0, 250, 200, 30));
        // Logs the index after the change, so "segment 0" logs "segment 0".
        segments->addTarget("picked", [this] { log.push_back("segment " + std::to_string(segments->selectedSegmentIndex())); },
                            ControlEvent::ValueChanged);
        zoomer = std::make_shared<ScrollView>(Rect(0, 290, 375, 200));
        // Both scales the test asks for, 2 and 1.5, lie under this maximum.
        zoomer->maximumZoomScale = 3;
        zoomer->delegate = std::static_pointer_cast<ScrollViewDelegate>(self);
        // The zoomed view: at scale 1.5 its 100 by 100 frame becomes 150 by 150, the size the test
        // checks ("to 1.5, not by 1.5", not 300 after zooming to 2 first).
        picture = std::make_shared<View>(Rect(0, 0, 100, 100));
        zoomer->addSubview(picture);
        seek = std::make_shared<Button>();
        seek->setFrame(Rect(0, 500, 50, 50));
        seek->setIdentifier("seek");
        // Logs "down" on every press, whether the press is held or short.
        seek->addTarget("seekDown", [this] { log.push_back("down"); }, ControlEvent::TouchDown);
        // Registered without an event; in the log, "up" follows only the short press and release,
        // not the press held for a second.
        seek->addTarget("seekUp", [this] { log.push_back("up"); });
        auto hold = std::make_shared<LongPressGestureRecognizer>();
        // Logs the recogniser's state as a number: a press held through "wait 1" logs 1, and its
        // release logs 3.
        hold->addTarget("hold", [this](GestureRecognizer& r) { log.push_back("hold " + std::to_string(int(r.state()))); });
        seek->addGestureRecognizer(hold);
        slider = std::make_shared<Slider>(Rect(60, 500, 200, 30));
        slider->setIdentifier("position");
        slider->addTarget("scrub", [this] { log.push_back("scrub"); }, ControlEvent::ValueChanged);
        for (auto v : std::initializer_list<std::shared_ptr<View>>{search, table, segments, zoomer, seek, slider})
            view()->addSubview(v);
    }
    int numberOfRowsInSection(TableView&, int) override { return rows; }
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) override {
        return std::make_shared<TableViewCell>();
    }
    // p.toString() gives section.row, so "delete-row 1" logs "delete 0.1".
    void commitEditingStyle(TableView& t, TableViewCellEditingStyle, const IndexPath& p) override {
        log.push_back("delete " + p.toString());
        --rows;
        t.reloadData();
    }
    void searchBarCancelButtonClicked(SearchBar&) override { log.push_back("cancel"); }
    View* viewForZoomingInScrollView(ScrollView&) override { return picture.get(); }
    void scrollViewDidEndZooming(ScrollView&, View*, double scale) override {
        // std::to_string prints six decimals; the first three characters keep "2.0" and "1.5".
        log.push_back("zoomed " + std::to_string(scale).substr(0, 3));
    }
    // Reached by the "touch" line, which touches beside the controls.
    void touchesBegan() override { log.push_back("touched"); }
};

using ScreenActionLines = tovimar::test::ScreenScenarioTest<HandsScreen>;

}  // namespace

TEST_F(ScreenActionLines, TheUsersHandsReachTheScreenInFront) {
    EXPECT_TRUE(run("cancel-search"));
    EXPECT_TRUE(run("delete-row 1"));
    EXPECT_EQ(screen->table->numberOfRowsInSection(0), 2);
    EXPECT_TRUE(run("segment 0"));
    EXPECT_TRUE(run("zoom 2"));
    EXPECT_TRUE(run("zoom 1.5"));
    // Checks the frame directly: after zooming to 2, a zoom relative to that would make it 300 by
    // 300.
    EXPECT_EQ(screen->picture->frame().size, (Size{150, 150})) << "to 1.5, not by 1.5";
    EXPECT_TRUE(run("touch"));
    EXPECT_EQ(screen->log, (Log{"cancel", "delete 0.1", "segment 0", "zoomed 2.0", "zoomed 1.5", "touched"}));

    // Held long enough, the press is the recogniser's: no touch-up inside.
    screen->log.clear();
    // Pressing highlights the button and logs "down"; the wait lets the long press begin before
    // the release.
    EXPECT_TRUE(run("press seek"));
    EXPECT_TRUE(screen->seek->highlighted());
    EXPECT_TRUE(run("wait 1"));
    EXPECT_TRUE(run("release seek"));
    EXPECT_FALSE(screen->seek->highlighted());
    // Released at once, so the recogniser never begins and the button gets its touch-up ("up").
    EXPECT_TRUE(run("press seek"));
    EXPECT_TRUE(run("release seek"));
    EXPECT_EQ(screen->log, (Log{"down", "hold 1", "hold 3", "down", "up"}));

    screen->log.clear();
    // One drag sets the value, fires ValueChanged once ("scrub") and lifts the finger, so the
    // slider is no longer highlighted.
    EXPECT_TRUE(run("slide position 0.75"));
    EXPECT_FLOAT_EQ(screen->slider->value, 0.75f);
    EXPECT_FALSE(screen->slider->highlighted()) << "the finger came up";
    EXPECT_EQ(screen->log, (Log{"scrub"}));
}

TEST_F(ScreenActionLines, TheDevicesStateChangesAsTheLinesSay) {
    // The line both sets the application's badge and records a "badge" event with the number.
    EXPECT_TRUE(run("badge 5"));
    EXPECT_EQ(Application::shared().applicationIconBadgeNumber(), 5);
    EXPECT_EQ(app.events("badge").back(), "5");

    auto& device = platform::Device::current();
    // Lying flat changes only the device's orientation; the status bar, and with it the interface,
    // stays portrait.
    EXPECT_TRUE(run("device-face up"));
    EXPECT_EQ(device.orientation(), platform::Orientation::FaceUp);
    EXPECT_EQ(device.statusBarOrientation(), platform::Orientation::Portrait) << "the interface stays";
    EXPECT_TRUE(run("device-face down"));
    EXPECT_EQ(device.orientation(), platform::Orientation::FaceDown);
    // "none" brings the device back to portrait.
    EXPECT_TRUE(run("device-face none"));
    EXPECT_EQ(device.orientation(), platform::Orientation::Portrait);

    EXPECT_TRUE(run("locale de_DE"));
    EXPECT_EQ(platform::currentCountryCode(), "DE");
    EXPECT_TRUE(run("locale es_419"));
    // es_419 is only checked to be accepted; the country code is checked for de_DE and for
    // zh_Hant_TW, where the country follows the script.
    EXPECT_TRUE(run("locale zh_Hant_TW"));
    EXPECT_EQ(platform::currentCountryCode(), "TW");

    auto& storage = platform::DeviceStorage::current();
    // The given free bytes are then reported as the device's free space.
    EXPECT_TRUE(run("storage 68108864"));
    EXPECT_EQ(storage.simulatedFreeBytes(), 68108864.0);
    EXPECT_TRUE(run("storage real"));
    // "real" removes the simulated value, leaving simulatedFreeBytes empty.
    EXPECT_FALSE(storage.simulatedFreeBytes());
}

TEST_F(ScreenActionLines, PictureWritesTheScreenAtTheDevicesSize) {
    // <home> stands for the sandbox's home, so the file lands in that folder; the default device
    // writes 750 by 1334 pixels.
    EXPECT_TRUE(run("picture <home>/shot.png"));
    auto written = Image::fromFile((app.env().sandbox().home() / "shot.png").string());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size.width, 750);
    EXPECT_EQ(written->size.height, 1334);
    EXPECT_NE(out.str().find("  picture <home>/shot.png: 750 x 1334 pixels"), std::string::npos) << out.str();
    // A folder that does not exist is not created, so the line fails.
    expectFails("picture <home>/missing/folder/shot.png", "cannot write the picture");
}

TEST_F(ScreenActionLines, LinesWithNothingToActOnOrBadWordsFailWithAClearMessage) {
    struct Case {
        const char* line;
        const char* message;
    } cases[] = {
        {"delete-row 9", "row 0.9 of the table cannot be deleted"},
        {"delete-row x", "delete-row needs a row number"},
        {"segment 2", "the segmented control has no segment 2"},
        {"segment -1", "the segmented control has no segment -1"},
        {"segment", "segment needs a segment number"},
        {"zoom 0", "zoom needs a scale above 0"},
        {"zoom big", "zoom needs a scale above 0"},
        {"press nothing-here", "nothing to press named 'nothing-here'"},
        {"release seek", "'seek' is not held down"},
        {"slide position", "slide needs a slider and a value"},
        {"slide seek 0.5", "no slider to drag named 'seek'"},
        {"touch here", "touch takes no words"},
        {"badge -1", "badge needs a whole number from 0"},
        {"badge many", "badge needs a whole number from 0"},
        {"device-face sideways", "device-face needs up, down or none"},
        {"locale german", "locale needs LANGUAGE_COUNTRY"},
        {"locale de-DE", "locale needs LANGUAGE_COUNTRY"},
        {"storage", "storage needs the free bytes (a whole number from 0) or real"},
        {"storage -5", "storage needs the free bytes (a whole number from 0) or real"},
        {"storage 1e9", "storage needs the free bytes (a whole number from 0) or real"},
        {"storage 5 real", "storage needs the free bytes (a whole number from 0) or real"},
        {"picture", "picture needs a file name"},
    };
    // Each line must fail, and its error must contain the message.
    for (const auto& c : cases) expectFails(c.line, c.message);
    // Held twice without letting go.
    EXPECT_TRUE(run("press seek"));
    // A second press before release is refused, and the release that follows still succeeds.
    expectFails("press seek", "held down already");
    EXPECT_TRUE(run("release seek"));

    // With the Cancel button hidden, and with no zooming view, there is nothing to act on.
    screen->search->setShowsCancelButton(false);
    // With the scroll view off the screen, no view answers viewForZoomingInScrollView, so zoom has
    // nothing to act on.
    screen->zoomer->removeFromSuperview();
    expectFails("cancel-search", "shows its Cancel button");
    expectFails("zoom 2", "nothing on screen zooms");
}

TEST(ScreenActionHelp, HelpListsTheNewLines) {
    tovimar::test::expectHelpLists({"cancel-search", "delete-row N | delete-row SECTION.N", "segment N", "zoom SCALE",
                                    "press TEXT", "release TEXT", "slide TEXT VALUE", "touch", "badge N",
                                    "device-face up|down|none", "locale LANGUAGE_COUNTRY", "picture FILE",
                                    "storage BYTES|real"});
}

// --picture draws whatever screen is in front when the scenario ends; with --device iphone5 that
// picture is 640 by 1136 pixels.
TEST(ScreenActionHelp, ThePictureOptionDrawsTheScreenTheScenarioEndsOn) {
    tovimar::test::TempDir dir("tovimar-picture-host");
    auto file = dir.path() / "last.png";
    auto r = tovimar::test::runHostScenario(tovimar::test::sampleBundle(), dir.path() / "home", "wait 1\nquit\n",
                                            "--device iphone5 --picture " + file.string());
    EXPECT_EQ(r.exitCode, 0) << r.err;
    auto written = Image::fromFile(file.string());
    ASSERT_TRUE(written);
    EXPECT_EQ(written->size.width, 640);
    EXPECT_EQ(written->size.height, 1136);
    // A picture that cannot be written makes the run fail.
    auto bad = tovimar::test::runHostScenario(tovimar::test::sampleBundle(), dir.path() / "home2", "quit\n",
                                              "--picture " + (dir.path() / "no" / "such" / "x.png").string());
    // A picture file under folders that do not exist makes the whole run exit nonzero.
    EXPECT_NE(bad.exitCode, 0);
    EXPECT_TRUE(tovimar::test::contains(bad.err, "cannot write the picture")) << bad.err;
}
