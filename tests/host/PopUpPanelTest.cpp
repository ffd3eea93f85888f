// A notice's pop-up panel stays in sight above the app's screens until the
// user taps its OK or its link, whatever screens open or close meanwhile: a
// screen's own close (the inbox after View, the barcode reader after a read,
// the video launcher after its video), the user's Back on an earlier notice's
// detail screen, and a screen presented after the panel came, which does not
// hide it. The panel's badge is counted once.

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ScreenCovers.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarcodeReader.h"

namespace tovimar::test {
namespace {

struct Journey {
    const char* name;
    const char* screen;                  // in front when the panel comes
    std::vector<std::string> open = {};  // the user's way to it
    std::function<void(Covered&)> openHere = {};
    // What opens or closes screens while the panel is up.
    std::vector<std::string> meanwhile = {};
    std::function<void(Covered&)> meanwhileHere = {};
    const char* front;  // the screen under the panel then
    std::function<void(Covered&)> prepare = {};
};

void PrintTo(const Journey& j, std::ostream* out) { *out << j.name; }

class ThePopUpPanel : public ::testing::TestWithParam<Journey> {};

TEST_P(ThePopUpPanel, StaysAboveTheScreensUntilTheUserTapsItsOk) {
    const Journey& j = GetParam();
    Covered c;
    if (j.prepare) j.prepare(c);
    for (const auto& line : j.open) c.run(line);
    if (j.openHere) j.openHere(c);
    if (HasFatalFailure()) return;
    ASSERT_EQ(c.front(), j.screen);
    c.run("badge 3");

    showPopUp(c);
    if (HasFatalFailure()) return;
    EXPECT_TRUE(popUpShown(c));
    for (const auto& line : j.meanwhile) c.run(line);
    if (j.meanwhileHere) j.meanwhileHere(c);
    c.app.runUntilIdle();
    if (HasFatalFailure()) return;
    EXPECT_EQ(c.front(), j.front);
    EXPECT_TRUE(popUpShown(c)) << "the panel is still up, above the screens";
    const std::string shown = c.screen();
    EXPECT_NE(shown.find("\"Message:" + std::string(kPopUpText) + "\""), std::string::npos) << shown;
    EXPECT_EQ(platform::ui::Application::shared().applicationIconBadgeNumber(), 2) << "counted once";

    closePopUp(c);
    EXPECT_FALSE(c.app.appDelegate().subView());
    EXPECT_EQ(c.screen().find(std::string("Message:") + kPopUpText), std::string::npos);
    EXPECT_EQ(c.front(), j.front);
}

INSTANTIATE_TEST_SUITE_P(
    ScreensOpenAndClose, ThePopUpPanel,
    ::testing::Values(
        Journey{.name = "TheInboxClosesItselfAfterView",
                .screen = "NotificationViewController",
                .open = {"appstore live https://store.example/app/id7", "click #inbox-two", "wait 1", "row 1",
                         "tap alert View"},
                .meanwhile = {"wait 3"},
                .front = "MainViewController"},
        Journey{.name = "TheBarcodeReaderClosesAfterARead",
                .screen = "BarcodeReaderController",
                .open = {"navigate scanner:"},
                .meanwhileHere =
                    [](Covered& c) {
                        auto* reader = dynamic_cast<platform::ui::BarcodeReaderController*>(c.app.topScreen());
                        ASSERT_TRUE(reader);
                        auto delegate = reader->readerDelegate.lock();
                        ASSERT_TRUE(delegate);
                        delegate->barcodeReaderDidFinish(*reader, {{"4006381333931", "EAN-13", 13}});
                    },
                .front = "MainViewController"},
        Journey{.name = "BackOnAnEarlierNoticesDetailScreen",
                .screen = "NotificationDetailsViewController",
                .openHere = showNotice,
                .meanwhile = {"tap back"},
                .front = "MainViewController"},
        // The launcher presents its player after the panel came, and both close at the video's end.
        Journey{.name = "TheVideoLauncherOpensItsPlayerAndClosesAfterTheVideo",
                .screen = "PlayerCallViewController",
                .open = {"navigate openvideoplayer:@@@MyFolder/clip.mov%23%23%23clip%23%23%23YES"},
                .meanwhile = {"wait 1", "wait 4"},
                .front = "MainViewController",
                .prepare = storeClip},
        // The page opens a screen while the panel is up: it comes under the panel.
        Journey{.name = "AScreenThePageOpensAfterIt",
                .screen = "MainViewController",
                .meanwhile = {"navigate pdf:"},
                .front = "PDF"}),
    [](const ::testing::TestParamInfo<Journey>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovimar::test
