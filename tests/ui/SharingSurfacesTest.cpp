// The share sheet and the open-in menu: what they offer, what the user's
// choice does, and what the app hears when they close.

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/ActivitySheet.h"
#include "platform/ui/Application.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/Popover.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using uitest::UiTest;

// Shows a root screen before each test. The tablet test calls show() again after rebuilding the
// environment.
class SharingSurfaces : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        show();
    }
    void show() {
        auto shown = showRootScreen();
        window = shown.window;
        root = shown.root;
    }
    // A share sheet of a small picture over the root screen, whose completions
    // go to `outcomes`.
    std::shared_ptr<ActivityViewController> shownPictureSheet(std::vector<std::pair<std::string, bool>>& outcomes) {
        // Decodes the fixture's 4 by 4 PNG bytes into the one item the sheet shares.
        auto image = Image::fromData(uitest::pngBytes(4, 4));
        auto sheet = std::make_shared<ActivityViewController>(std::vector<ActivityItem>{*image});
        // Captures `outcomes` by reference, so the caller's vector must outlive every completion
        // call.
        sheet->completionHandler = [&outcomes](const std::string& type, bool completed) {
            outcomes.emplace_back(type, completed);
        };
        root->presentViewController(sheet, true);
        // Waits for the animated presentation to finish before handing the sheet back.
        loop().runUntilIdle();
        return sheet;
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root;
};

TEST_F(SharingSurfaces, ShareSheetOffersWhatSuitsItsItemsLessTheExcluded) {
    ActivityViewController textOnly({std::string("hello")});
    auto offered = textOnly.availableActivityTypes();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), activity_type::SaveToCameraRoll), 0)
        << "saving needs an image";

    auto image = Image::fromData(uitest::pngBytes(4, 4));
    ASSERT_TRUE(image);
    ActivityViewController picture({*image});
    // Excluded types drop out of what is offered, and choosing one of them then returns false.
    picture.excludedActivityTypes = {activity_type::AssignToContact, activity_type::CopyToPasteboard,
                                     activity_type::Message};
    offered = picture.availableActivityTypes();
    EXPECT_EQ(std::count(offered.begin(), offered.end(), activity_type::SaveToCameraRoll), 1);
    for (const char* gone : {activity_type::AssignToContact, activity_type::CopyToPasteboard, activity_type::Message})
        EXPECT_EQ(std::count(offered.begin(), offered.end(), gone), 0) << gone;
    EXPECT_FALSE(picture.chooseActivity(activity_type::Message));
}

// The album cannot write (no room for its pictures): the sheet's Save Image
// closes the sheet but does not complete, and nothing is in the album.
TEST_F(SharingSurfaces, ASaveTheAlbumCannotWriteDoesNotComplete) {
    std::vector<std::pair<std::string, bool>> outcomes;
    auto sheet = shownPictureSheet(outcomes);
    // The fault matches PNG writes under the album's folder. It is cleared right after the choice,
    // and the choice itself still returns true.
    platform::StorageFaults::set(platform::StorageFault::NoRoom, "Media/DCIM/100MEDIA/*.png");
    EXPECT_TRUE(sheet->chooseActivity(activity_type::SaveToCameraRoll));
    platform::StorageFaults::clear();
    // The outcome arrives once the loop runs: the save's type with completed false, and the sheet
    // already gone.
    loop().runUntilIdle();
    EXPECT_EQ(outcomes, (std::vector<std::pair<std::string, bool>>{{activity_type::SaveToCameraRoll, false}}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_TRUE(platform::PhotoAlbum::current().assets().empty());
}

TEST_F(SharingSurfaces, ChoosingAnActivityRunsItClosesTheSheetAndCompletesOnce) {
    std::vector<std::pair<std::string, bool>> outcomes;
    auto sheet = shownPictureSheet(outcomes);
    // While shown, visibleSheet reports this sheet; once closed, it reports none.
    EXPECT_EQ(ActivityViewController::visibleSheet(), sheet);
    EXPECT_TRUE(sheet->chooseActivity(activity_type::SaveToCameraRoll));
    loop().runUntilIdle();
    // Cancelling a closed sheet returns false and adds no outcome, so exactly one entry remains.
    EXPECT_FALSE(sheet->cancel()) << "a closed sheet takes nothing more";
    EXPECT_EQ(outcomes, (std::vector<std::pair<std::string, bool>>{{activity_type::SaveToCameraRoll, true}}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    EXPECT_EQ(platform::PhotoAlbum::current().assets().size(), 1u);
    EXPECT_EQ(events("share").size(), 1u);
    EXPECT_FALSE(ActivityViewController::visibleSheet());

    // A text copied; a sheet closed without sharing completes with nothing.
    auto text = std::make_shared<ActivityViewController>(std::vector<ActivityItem>{std::string("store link")});
    text->completionHandler = [&](const std::string& type, bool completed) { outcomes.emplace_back(type, completed); };
    root->presentViewController(text, true);
    // Copying puts the item's text on the general pasteboard and returns true.
    EXPECT_TRUE(text->chooseActivity(activity_type::CopyToPasteboard));
    EXPECT_EQ(platform::Pasteboard::general().string(), "store link");
    auto closed = std::make_shared<ActivityViewController>(std::vector<ActivityItem>{std::string("x")});
    closed->completionHandler = [&](const std::string& type, bool completed) {
        outcomes.emplace_back(type, completed);
    };
    // Lets the text sheet finish closing before the next sheet is presented from root.
    loop().runUntilIdle();
    root->presentViewController(closed, true);
    // Closing without a choice completes with an empty type and false.
    EXPECT_TRUE(closed->cancel());
    EXPECT_EQ(outcomes.back(), (std::pair<std::string, bool>{"", false}));
}

TEST_F(SharingSurfaces, OnATabletTheSheetClosesItsPopover) {
    // Drops the old window and root before the environment is rebuilt as a tablet and shown again.
    window.reset();
    root.reset();
    makeEnvironment("ipad");
    show();
    auto sheet = std::make_shared<ActivityViewController>(std::vector<ActivityItem>{std::string("hi")});
    bool told = false;
    sheet->completionHandler = [&](const std::string&, bool completed) { told = !completed; };
    auto popover = PopoverController::make(sheet);
    // The sheet is shown inside a popover anchored on a zero-size rect at (384, 256), not
    // presented by root.
    popover->presentPopoverFromRect(Rect(384, 256, 0, 0), *root->view(), popover_arrow::Any, true);
    EXPECT_EQ(ActivityViewController::visibleSheet(), sheet);
    // Cancelling the sheet also closes its popover, and the handler hears completed false.
    EXPECT_TRUE(sheet->cancel());
    EXPECT_TRUE(told);
    EXPECT_FALSE(popover->isPopoverVisible());
}

TEST_F(SharingSurfaces, OpenInMenuOffersInstalledAppsThatTakeTheType) {
    auto file = env().sandbox().documents() / "savedImage.png";
    // Writes a 2 by 2 PNG into the sandbox's documents folder for the menu to offer.
    std::ofstream(file, std::ios::binary) << uitest::pngBytes(2, 2);
    auto menu = DocumentInteractionController::interactionControllerWithURL(platform::Url::fileUrl(file.string()));
    ASSERT_TRUE(menu);
    menu->UTI = "net.whatsapp.image";
    EXPECT_FALSE(menu->presentOpenInMenuFromRect(Rect(), *root->view(), true)) << "WhatsApp is not installed";

    // Once this scheme can be opened, the app that takes the type counts as installed, and the
    // menu shows with it listed.
    Application::shared().addOpenableScheme("whatsapp");
    struct Told : DocumentInteractionControllerDelegate {
        std::vector<std::string> log;
        void willBeginSendingToApplication(DocumentInteractionController&, const std::string& a) override {
            log.push_back("will " + a);
        }
        void didEndSendingToApplication(DocumentInteractionController&, const std::string& a) override {
            log.push_back("did " + a);
        }
        void didDismissOpenInMenu(DocumentInteractionController&) override { log.push_back("dismissed"); }
    };
    auto told = std::make_shared<Told>();
    menu->delegate = told;
    ASSERT_TRUE(menu->presentOpenInMenuFromRect(Rect(), *root->view(), true));
    EXPECT_NE(dumpScreen().find("OpenInMenu: \"savedImage.png\" (net.whatsapp.image) apps: WhatsApp"),
              std::string::npos);
    EXPECT_FALSE(menu->chooseApp("Mail"));
    // An app the menu does not list is refused. The listed one makes the delegate hear will, did
    // and then dismissed, and the menu leaves visibleMenus.
    EXPECT_TRUE(menu->chooseApp("WhatsApp"));
    EXPECT_EQ(told->log, (std::vector<std::string>{"will WhatsApp", "did WhatsApp", "dismissed"}));
    EXPECT_TRUE(DocumentInteractionController::visibleMenus().empty());
    EXPECT_EQ(events("open-in").back(), "savedImage.png (net.whatsapp.image) sent to WhatsApp");

    // A type no app takes, a missing file and a web address show no menu.
    menu->UTI = "com.example.unknown";
    // A type no installed app takes shows no menu.
    EXPECT_FALSE(menu->presentOpenInMenuFromRect(Rect(), *root->view(), true));
    auto missing =
        DocumentInteractionController::interactionControllerWithURL(platform::Url::fileUrl("/no/such/file.png"));
    // A file address to a path that does not exist still gives a controller, but it shows no menu.
    missing->UTI = "net.whatsapp.image";
    EXPECT_FALSE(missing->presentOpenInMenuFromRect(Rect(), *root->view(), true));
    // A web address gives no controller at all.
    EXPECT_FALSE(
        DocumentInteractionController::interactionControllerWithURL(*platform::Url::parse("http://example.com/a.png")));
}
