// The update screen's own actions: Back, the close flag, the search field,
// Rate, the share sheet with its four services, and the account menu with the
// logout sequence.

#include <algorithm>

#include <gtest/gtest.h>

#include "menu/AppShareSheet.h"
#include "menu/UpdateRefeshViewController.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/services/KeepAlive.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Composer.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/FacebookComposer.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/TweetComposer.h"
#include "support/MenuTestSupport.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using Calls = std::vector<std::string>;

// The store page address that the loopback store's listing carries in most tests. Opened URLs,
// pasteboard text, tweet text and mail bodies are all compared against this same string.
const char* kStorePage = "https://store.example/app/id7";

// An app with an icon named in its Info entry, so mail and WhatsApp have a picture.
TestAppOptions appWithIcon(LoopbackServer& store, const std::string& answer = storeListing(kStorePage)) {
    // Starts from the ordinary menu app served by `store` and replaces two bundle files. The
    // default answer is a listing that carries kStorePage.
    TestAppOptions o = menuApp(store, answer);
    // CFBundleIconFiles names Icon.png, which is the file the mail and WhatsApp tests expect to be
    // read as the icon.
    o.bundleFiles["Info.json"] =
        R"({"CFBundleName":"TovimarSample","CFBundleIdentifier":"com.tovimar.sample","CFBundleIconFiles":["Icon.png"]})";
    // An 8 by 8 PNG gives the share paths real image bytes to read and write.
    o.bundleFiles["Icon.png"] = pngBytes(8, 8);
    return o;
}

class UpdateScreen : public ::testing::Test {
protected:
    // Presents the screen over the main screen the way the app would. Then it clears the recorded
    // events, so each test's comparisons see only what its own actions cause. An empty dismissView
    // means no closed-check is handed in.
    std::shared_ptr<UpdateRefeshViewController> open(TestApp& t, std::function<bool()> dismissView = {}) {
        auto launch = updateLaunch(t);
        launch.appName = "Sample";
        launch.m_pLoginAvailable = "true";
        // Handed to the screen, which asks it once as it appears; see
        // ItClosesAsItAppearsWhenItsOpenerHasClosed.
        launch.dismissView = std::move(dismissView);
        auto screen = presentOverMain(t, std::make_shared<UpdateRefeshViewController>(std::move(launch)));
        // Without this, page calls and alerts made while presenting would appear in every exact
        // Calls comparison below.
        t.clearEvents();
        return screen;
    }
    LoopbackServer store;
};

TEST_F(UpdateScreen, BackTellsThePageFalseThenCloses) {
    TestApp t(menuApp(store));
    auto screen = open(t);
    // ASSERT, so that if the tap is not taken the effects are not checked at all.
    ASSERT_TRUE(screen->header().pbackButton->tap());
    t.runUntilIdle();
    // Exactly one call is expected, so a repeated or a missing call both fail.
    EXPECT_EQ(screenPageCalls(t), Calls{"firstPageCall('false');"});
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
}

TEST_F(UpdateScreen, ItClosesAsItAppearsWhenItsOpenerHasClosed) {
    // Both cases run. With the opener still open the screen stays on top; with it closed the
    // screen is gone as soon as it has appeared.
    for (bool closed : {false, true}) {
        SCOPED_TRACE(closed);
        TestApp t(menuApp(store));
        int asked = 0;
        // The callback counts how often it is asked and reports `closed`.
        auto screen = open(t, [&] {
            ++asked;
            return closed;
        });
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(t.topScreen() == screen.get(), !closed);
    }
}

TEST_F(UpdateScreen, TheSearchFieldNeverStartsEditing) {
    TestApp t(menuApp(store));
    auto screen = open(t);
    // Typing neither makes the field first responder nor changes its text, which stays empty.
    screen->header()._searchTF->type("news");
    EXPECT_FALSE(screen->header()._searchTF->isFirstResponder());
    EXPECT_EQ(screen->header()._searchTF->text, "");
}

// One Rate case: the store's answer, the URLs expected to open, and the expected alert title, or
// nullptr for no alert.
struct RateCase {
    const char* name;
    std::string answer;
    Calls opened;
    const char* alert;  // nullptr: none
};

TEST_F(UpdateScreen, RateOpensOnlyAWebStorePage) {
    const RateCase cases[] = {
        {"listed", storeListing(kStorePage), {kStorePage}, nullptr},
        {"no address", R"({"results":[{"trackName":"Sample"}]})", {}, nullptr},
        {"not a web address", storeListing("javascript:alert(1)"), {}, nullptr},
        {"not in the store", kNotInStore, {}, "Oops"},
        // No reply it can read: the user, who asked, is told.
        {"no answer", "busy", {}, "Alert"},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh server and app. The app is built with a good listing so the
        // screen opens as usual, and the case's answer replaces it only afterwards.
        LoopbackServer server;
        TestApp t(menuApp(server, storeListing(kStorePage)));
        auto screen = open(t);
        // Swapped in after open, so only Rate's own look-up sees the case's answer.
        storeAnswers(server, c.answer);
        screen->rateButtonClick();
        settleFetches(t);
        EXPECT_EQ(t.openedURLs(), c.opened) << c.name;
        // The title must match exactly: "Oops" for an app not in the store, "Alert" for an
        // unreadable reply.
        if (c.alert)
            ASSERT_TRUE(t.topAlert() && t.topAlert()->title == c.alert) << c.name;
        else
            EXPECT_FALSE(t.topAlert()) << c.name;
    }
}

// The store keeps silent: Rate waits for it without holding the app (a
// second tap asks nothing more), and the store page opens once the store has
// answered.
TEST_F(UpdateScreen, RateWaitsForTheStoreWithoutHoldingTheApp) {
    TestApp t(menuApp(store, storeListing(kStorePage)));
    auto screen = open(t);
    settleFetches(t);  // the rate-and-share panel's own look-up
    // The server keeps the next /lookup request without answering, so Rate's look-up stays
    // pending.
    store.hold("/lookup");
    // A 10-second look-up time-out keeps the held request pending while the checks below run.
    t.settings().set(settings::kAppStoreLookupTimeout, "10");
    // Counts the look-ups made so far, so the check below counts only those that Rate adds.
    const std::size_t before = store.requestsTo("/lookup").size();
    screen->rateButtonClick();
    ASSERT_TRUE(store.waitForHeld("/lookup", 1));
    // inFlight counts HTTP requests not yet finished; at least one shows that Rate is still
    // waiting rather than having given up.
    EXPECT_GE(platform::HttpClient::inFlight(), 1u) << "Rate did not wait for the store";
    // A second tap while the first look-up is still held.
    screen->rateButtonClick();
    t.runUntilIdle();
    EXPECT_EQ(store.requestsTo("/lookup").size(), before + 1) << "one look-up at a time";
    // runUntilIdle has returned while the store stays silent, so the app loop is not blocked, and
    // nothing has opened yet.
    EXPECT_TRUE(t.openedURLs().empty());
    // Once released, the held request answers with the listing and the store page opens exactly
    // once.
    store.release("/lookup");
    settleFetches(t);
    EXPECT_EQ(t.openedURLs(), Calls{kStorePage});
}

TEST_F(UpdateScreen, ShareOpensTheSheetOnlyWithAStorePage) {
    TestApp t(menuApp(store));
    auto screen = open(t);
    // A listing with only a trackName and no address: Share shows no sheet.
    storeAnswers(store, R"({"results":[{"trackName":"Sample"}]})");
    screen->shareButtonClick();
    settleFetches(t);
    EXPECT_FALSE(t.topAlert());
    storeAnswers(store, storeListing(kStorePage));
    screen->shareButtonClick();
    settleFetches(t);
    ASSERT_TRUE(t.topAlert());
    // describe() renders the title, the message and the button titles. The sheet offers four
    // services and Cancel.
    EXPECT_EQ(t.topAlert()->describe(), R"("Share" | "" | ["FaceBook", "Twitter", "E Mail", "WhatsApp", "Cancel"])");
}

TEST_F(UpdateScreen, FacebookLeavesTheAddressOnThePasteboardAndReportsASharedPost) {
    TestApp t(menuApp(store, storeListing(kStorePage)));
    auto screen = open(t);
    screen->shareButtonClick();
    settleFetches(t);
    // tapButton reports whether a button with that title was found and tapped.
    ASSERT_TRUE(t.topAlert()->tapButton("FaceBook"));
    t.runUntilIdle();
    EXPECT_EQ(platform::Pasteboard::general().string(), kStorePage);
    EXPECT_TRUE(EditMenu::shared().menuVisible());
    // dynamic_cast gives null unless the top screen is the Facebook composer; the ASSERT stops
    // before that null is used.
    auto* dialog = dynamic_cast<FacebookComposer*>(t.topScreen());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->url(), kStorePage);
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->title, "Share on Facebook");
    // After 2 seconds the "Share on Facebook" notice over the composer has gone.
    t.advance(2);
    EXPECT_FALSE(t.topAlert());
    // Finishing the composer with Send brings the "Shared successfully" alert.
    dialog->finish(ComposeAnswer::Send);
    t.runUntilIdle();
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->title, "Shared successfully");
}

TEST_F(UpdateScreen, WithoutTheDialogFacebookPostsTheStorePage) {
    TestApp t(menuApp(store, storeListing(kStorePage)));
    // With no Facebook compose account the dialog path is not taken, and the post goes through the
    // social client instead.
    ComposeAccounts::current().facebook = false;
    auto& client = platform::SocialNetworkClient::shared();
    // An open session that holds only the public_profile permission.
    client.setSession(true, {"public_profile"});
    auto screen = open(t);
    screen->shareButtonClick();
    settleFetches(t);
    ASSERT_TRUE(t.topAlert()->tapButton("FaceBook"));
    // Three seconds are enough for the post and its report.
    t.advance(3);
    EXPECT_EQ(client.statusUpdates(), Calls{kStorePage});
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->title, "Success");
    // rfind(prefix, 0) == 0 is a starts-with check; only the prefix is compared because the Post
    // ID that follows is not fixed.
    EXPECT_EQ(t.topAlert()->message.rfind("Successfully posted 'Photo Post'.\nPost ID: ", 0), 0u);
    EXPECT_EQ(platform::Pasteboard::general().string(), kStorePage);
}

TEST_F(UpdateScreen, TwitterNeedsAnAccountAndReportsTheResult) {
    TestApp t(menuApp(store, storeListing(kStorePage)));
    auto screen = open(t);
    // Set after open, so it affects only the share attempt.
    ComposeAccounts::current().twitter = false;
    screen->shareSheet().sendEasyTweet();
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->title, "No Twitter Account");
    // Dismisses the "No Twitter Account" alert through its first button.
    t.topAlert()->tapButton(0);
    ComposeAccounts::current().twitter = true;
    // Fetches the listing, so the screen holds the track URL that the tweet uses.
    ASSERT_TRUE(lookUpStorePage(t, *screen));
    EXPECT_EQ(screen->resultantTrackURL(), kStorePage);
    screen->shareSheet().sendEasyTweet();
    t.runUntilIdle();
    auto* sheet = dynamic_cast<TweetComposer*>(t.topScreen());
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->initialText(), kStorePage);
    sheet->finish(ComposeAnswer::Cancel);
    t.runUntilIdle();
    ASSERT_TRUE(t.topAlert());
    // Cancelling gives "Tweet cancelled", and the composer is gone, leaving the update screen on
    // top.
    EXPECT_EQ(t.topAlert()->title, "Tweet cancelled");
    EXPECT_EQ(t.topScreen(), screen.get());
}

TEST_F(UpdateScreen, MailCarriesTheStorePageAndTheIconAndNamesEachResult) {
    // Each composer answer is paired with the alert title it must bring. The titles differ in
    // case: "Cancelled Mail" is capitalised, the others are not.
    const std::pair<ComposeAnswer, const char*> results[] = {{ComposeAnswer::Send, "Sent mail"},
                                                             {ComposeAnswer::Save, "Saved mail"},
                                                             {ComposeAnswer::Cancel, "Cancelled Mail"},
                                                             {ComposeAnswer::Fail, "Failed mail"}};
    for (const auto& [answer, text] : results) {
        // A fresh server and app for each answer, so no alert from an earlier round is still on
        // top.
        LoopbackServer server;
        TestApp t(appWithIcon(server));
        auto screen = open(t);
        ASSERT_TRUE(lookUpStorePage(t, *screen));
        screen->shareSheet().canMailPhoto();
        t.runUntilIdle();
        auto* mail = dynamic_cast<MailComposer*>(t.topScreen());
        ASSERT_TRUE(mail) << text;
        // The body wraps the bare address in fixed HTML tags, and it is compared exactly.
        EXPECT_EQ(mail->messageBody(), std::string("</br><b>") + kStorePage + "<u></u></b>");
        // A single empty recipient.
        EXPECT_EQ(mail->toRecipients(), Calls{""});
        ASSERT_EQ(mail->attachments().size(), 1u);
        // Whatever the bundle icon's file type, the attachment is named test.jpeg and sent as
        // image/jpeg.
        EXPECT_EQ(mail->attachments()[0].fileName, "test.jpeg");
        EXPECT_EQ(mail->attachments()[0].mimeType, "image/jpeg");
        mail->finish(answer);
        t.runUntilIdle();
        ASSERT_TRUE(t.topAlert()) << text;
        EXPECT_EQ(t.topAlert()->title, text);
        EXPECT_EQ(t.topScreen(), screen.get()) << text;
    }
}

TEST_F(UpdateScreen, WhatsAppWritesTheIconEvenWhenNotInstalled) {
    TestApp t(appWithIcon(store));
    auto screen = open(t);
    // Where a file handed over waits, the system's scratch: nothing the user keeps.
    auto file = t.home() / "tmp" / "savedImage.png";
    // The whatsapp scheme is not yet openable. The icon is still written to tmp before the
    // "WhatsApp Not Installed" alert appears.
    screen->shareSheet().canShareImageWithWhatsApp();
    EXPECT_TRUE(std::filesystem::exists(file));
    // The file goes only to tmp, never to Documents.
    EXPECT_FALSE(std::filesystem::exists(t.home() / "Documents" / "savedImage.png"));
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->title, "WhatsApp Not Installed");
    // Its only button never starts the logout.
    t.topAlert()->tapButton(0);
    t.runUntilIdle();
    EXPECT_TRUE(screenPageCalls(t).empty());
    EXPECT_EQ(t.topScreen(), screen.get());

    // Removed so that the second call's write is seen afresh.
    std::filesystem::remove(file);
    // Making whatsapp openable is what has the app treat WhatsApp as installed.
    t.application().addOpenableScheme("whatsapp");
    screen->shareSheet().canShareImageWithWhatsApp();
    EXPECT_TRUE(std::filesystem::exists(file));
    // A single document interaction menu, typed net.whatsapp.image and offering only WhatsApp.
    auto menus = DocumentInteractionController::visibleMenus();
    ASSERT_EQ(menus.size(), 1u);
    EXPECT_EQ(menus[0]->UTI, "net.whatsapp.image");
    EXPECT_EQ(menus[0]->offeredApps(), Calls{"WhatsApp"});
}

// The icon WhatsApp takes cannot be written (no room, a folder refused): the
// user's tap is answered, and no menu offers a picture that is not there.
TEST_F(UpdateScreen, WhatsAppSaysSoWhenTheIconCannotBeWritten) {
    for (auto fault : {platform::StorageFault::NoRoom, platform::StorageFault::ReadOnlyFolder}) {
        SCOPED_TRACE(platform::describe(fault));
        TestApp t(appWithIcon(store));
        t.application().addOpenableScheme("whatsapp");
        auto screen = open(t);
        // The fault hits PNG writes under tmp, the path where the icon goes.
        platform::StorageFaults::set(fault, "tmp/*.png");
        screen->shareSheet().canShareImageWithWhatsApp();
        // Cleared straight after the call, so only the write inside it fails and the later steps
        // run normally.
        platform::StorageFaults::clear();
        t.runUntilIdle();
        EXPECT_FALSE(std::filesystem::exists(t.home() / "tmp" / "savedImage.png"));
        EXPECT_TRUE(DocumentInteractionController::visibleMenus().empty());
        ASSERT_TRUE(t.topAlert());
        // Title and message are joined so that both are compared in one check.
        EXPECT_EQ(t.topAlert()->title + " | " + t.topAlert()->message, "Save Image | Image could not be saved");
    }
}

TEST_F(UpdateScreen, TheAccountButtonSlidesTheMenuDownAndUp) {
    TestApp t(menuApp(store));
    auto screen = open(t);
    const auto& menu = screen->accountMenu();
    screen->header().accountBtn->tap();
    EXPECT_TRUE(menu.isVisible());
    // Shown, the menu sits at x 255 and y 44, just below the bar, and is 120 by 80.
    EXPECT_EQ(menu.menu()->frame(), Rect(255, 44, 120, 80));
    // The slide lasts 0.5 s.
    EXPECT_EQ(recordedAnimations().back().duration, 0.5);
    screen->header().accountBtn->tap();
    EXPECT_FALSE(menu.isVisible());
    // Hidden, its y is -80, minus its own height, so it sits just above the top edge.
    EXPECT_EQ(menu.menu()->frame(), Rect(255, -80, 120, 80));
}

TEST_F(UpdateScreen, RightToLeftTheShownMenuSitsAtTheLeftEdge) {
    // No store listing, the iphone6 device, and the lang setting "sa".
    TestApp t(menuApp(store, kNotInStore, "iphone6", {{"lang", "sa"}}));
    auto screen = open(t);
    // Opens the account menu directly, without the account button.
    screen->performApplicationMenu();
    EXPECT_EQ(screen->accountMenu().menu()->frame().x(), 0);
}

TEST_F(UpdateScreen, LogoutClosesEveryScreenTellsThePageAndBacksOutFourSecondsLater) {
    TestApp t(menuApp(store));
    auto screen = open(t);
    screen->performApplicationMenu();
    // The logout entry hides the menu and asks for confirmation.
    ASSERT_TRUE(screen->accountMenu().logoutButton()->tap());
    EXPECT_FALSE(screen->accountMenu().isVisible());
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->describe(), R"("Log Out" | "Log out now" | ["NO", "YES"])");
    // YES closes every screen back to the main one, tells the page logoutUser(), and leaves the
    // spinner animating.
    t.topAlert()->tapButton("YES");
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
    EXPECT_EQ(screenPageCalls(t), Calls{"logoutUser();"});
    EXPECT_TRUE(screen->m_pSpinner()->isAnimating());
    // Watches the screen's lifetime once the test drops its own reference.
    std::weak_ptr<UpdateRefeshViewController> weak = screen;
    screen.reset();
    // At 3.9 s nothing more has been sent, and the screen is still alive.
    t.advance(3.9);
    EXPECT_EQ(screenPageCalls(t), Calls{"logoutUser();"});
    ASSERT_FALSE(weak.expired());  // kept alive for its last step
    // At 4.0 s the page gets firstPageCall('false'), and the screen is released.
    t.advance(0.1);
    EXPECT_EQ(screenPageCalls(t), (Calls{"logoutUser();", "firstPageCall('false');"}));
    EXPECT_TRUE(weak.expired());
}

TEST_F(UpdateScreen, NoKeepsTheUserLoggedIn) {
    TestApp t(menuApp(store));
    auto screen = open(t);
    screen->logoutButtonClick();
    t.topAlert()->tapButton("NO");
    // Five seconds is past the 4-second step of a confirmed logout, yet nothing is sent and the
    // screen stays on top.
    t.advance(5);
    EXPECT_TRUE(screenPageCalls(t).empty());
    EXPECT_EQ(t.topScreen(), screen.get());
}

}  // namespace
}  // namespace tovimar::test
