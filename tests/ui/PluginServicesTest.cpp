// The device stand-ins the app's plugins use: the photo album, the pasteboard,
// alert menus, compose sheets, the image picker's camera, popovers and the
// social-network session.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Recorder.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/FacebookComposer.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/Popover.h"
#include "platform/ui/TweetComposer.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using platform::PhotoAlbum;
using uitest::UiTest;

namespace {

// Builds a PNG of the given size with the fixture and reads it back. Tests dereference the result,
// so they depend on the read succeeding.
std::optional<Image> png(int w, int h) { return Image::fromData(uitest::pngBytes(w, h)); }

// ---- photo album ----

class Album : public UiTest {};

// The first saved image gets number 1. That number appears both in the id of its asset URL and in
// its file name, IMG_0001.PNG. assetForURL calls the success handler for a known id and the
// failure handler for an unknown one.
TEST_F(Album, SavedAssetsAreNumberedAndReachedByTheirAssetUrl) {
    auto& album = PhotoAlbum::current();
    std::vector<std::string> urls;
    album.writeImageToSavedPhotosAlbum(*png(4, 3), 0, [&](auto url, auto error) {
        EXPECT_FALSE(error);
        if (url) urls.push_back(*url);
    });
    EXPECT_TRUE(urls.empty()) << "the completion comes on a later turn";
    // Runs the loop until idle so the deferred completion arrives.
    loop().runUntilIdle();
    ASSERT_EQ(urls.size(), 1u);
    EXPECT_EQ(urls[0], "assets-library://asset/asset.PNG?id=00000000-0000-0000-0000-000000000001&ext=PNG");

    std::vector<std::string> names;
    album.assetForURL(urls[0], [&](const platform::PhotoAsset& a) { names.push_back(a.filename()); });
    // The id matches no saved asset, so only the failure handler, the third argument, may run.
    album.assetForURL(
        "assets-library://asset/asset.PNG?id=nothing&ext=PNG",
        [&](const platform::PhotoAsset&) { names.push_back("unexpected"); },
        [&](const std::string&) { names.push_back("failure"); });
    loop().runUntilIdle();
    EXPECT_EQ(names, (std::vector<std::string>{"IMG_0001.PNG", "failure"}));
    // Each successful write logs one "saved" event with the asset's file name.
    EXPECT_EQ(events("album"), std::vector<std::string>{"saved IMG_0001.PNG"});
}

// The video saved first takes number 1. The rebuilt environment has to find it in the folder, so
// the image saved next becomes 0002 instead of starting again at 1.
TEST_F(Album, NumbersGoOnAfterTheAssetsAlreadyInTheFolder) {
    auto video = writeBundleFile("clip.mov", "movie bytes");
    PhotoAlbum::current().saveVideoAtPathToSavedPhotosAlbum(video);
    // From here PhotoAlbum::current() is the album of the new environment.
    makeEnvironment("iphone6");  // a later run on the same device
    auto& album = PhotoAlbum::current();
    album.saveImage(*png(2, 2));
    auto assets = album.assets();
    ASSERT_EQ(assets.size(), 2u);
    EXPECT_EQ(assets[0].fileName, "IMG_0001.MOV");
    EXPECT_TRUE(assets[0].isVideo);
    EXPECT_EQ(assets[1].fileName, "IMG_0002.PNG");
    EXPECT_EQ(album.importFile(assets[1].file)->url, assets[1].url) << "an album file is not imported twice";
}

// A text file and a missing path both fail the video check. The text file's save reports an error.
// With setWritesFail on, the image save reports one as well. Both completions run on the loop, and
// no asset is stored.
TEST_F(Album, RefusedAndIncompatibleSavesReportAnError) {
    auto& album = PhotoAlbum::current();
    auto text = writeBundleFile("notes.txt", "text");
    EXPECT_FALSE(album.videoAtPathIsCompatibleWithSavedPhotosAlbum(text));
    EXPECT_FALSE(album.videoAtPathIsCompatibleWithSavedPhotosAlbum(bundle_ / "missing.mov"));
    std::vector<bool> failed;
    album.saveVideoAtPathToSavedPhotosAlbum(text, [&](auto error) { failed.push_back(error.has_value()); });
    album.setWritesFail(true);
    album.saveImage(*png(2, 2), [&](auto error) { failed.push_back(error.has_value()); });
    loop().runUntilIdle();
    EXPECT_EQ(failed, (std::vector<bool>{true, true}));
    EXPECT_TRUE(album.assets().empty());
}

// ---- pasteboard ----

class PasteboardTest : public UiTest {};

// The board holds one kind of content at a time, so setting an image clears the string. With
// several items, string() returns the first item's text. Each of the three setters adds one to
// changeCount and logs one event: a quoted string, an image size as width x height, or an item
// count.
TEST_F(PasteboardTest, HoldsTheLastStringOrImageAndRecordsEachChange) {
    auto& board = platform::Pasteboard::general();
    EXPECT_FALSE(board.string());
    board.setString("copy me");
    EXPECT_EQ(board.string(), "copy me");
    board.setImage(*png(3, 5));
    EXPECT_FALSE(board.string());
    ASSERT_TRUE(board.image());
    EXPECT_EQ(board.image()->size, (Size{3, 5}));
    board.setItems({{{platform::kPasteboardTypeText, "one"}}, {{platform::kPasteboardTypeText, "two"}}});
    EXPECT_EQ(board.string(), "one");
    EXPECT_EQ(board.changeCount(), 3);
    EXPECT_EQ(events("pasteboard"), (std::vector<std::string>{"string \"copy me\"", "image 3x5", "2 items"}));
}

// ---- alert menus ----

class Menus : public UiTest {
protected:
    // Builds an alert with a default "First" action that runs first and a Cancel action with no
    // handler, in that order. The order is what describe() lists.
    std::shared_ptr<AlertController> menu(const std::string& title, std::function<void()> first = {}) {
        auto m = AlertController::make(title, "", AlertControllerStyle::Alert);
        m->addAction({"First", AlertActionStyle::Default, std::move(first)});
        m->addAction({"Cancel", AlertActionStyle::Cancel, {}});
        return m;
    }
    // Puts a root screen on display so presenter() has a visible view. shown keeps it alive for
    // the whole test.
    void SetUp() override {
        UiTest::SetUp();
        shown = showRootScreen();
    }
    ViewController& presenter() { return *shown.root; }
    ShownRoot shown;
};

// The handler logs the state it sees while running. The log shows the handler runs only after the
// alert has gone and the presenter no longer presents it. A second tap returns false and does not
// run the handler again.
TEST_F(Menus, ActionsKeepTheirOrderAndAHandlerRunsOnceTheMenuIsGone) {
    std::vector<std::string> log;
    auto share = menu("Share", [&] {
        log.push_back(Application::shared().visibleAlerts().empty() ? "first, menu gone" : "first, menu shown");
        log.push_back(presenter().presentedViewController() ? "still presented" : "presents nothing");
    });
    share->present(presenter(), true);
    auto alert = Application::shared().topAlert();
    ASSERT_NE(alert, nullptr);
    // describe() lists the quoted title, the quoted message and the action titles in the order
    // they were added.
    EXPECT_EQ(alert->describe(), R"("Share" | "" | ["First", "Cancel"])");
    EXPECT_TRUE(share->visible());
    EXPECT_EQ(presenter().presentedViewController(), share);
    EXPECT_TRUE(presenter().view()->isVisible()) << "the menu leaves its presenter on screen";
    EXPECT_TRUE(alert->tapButton("First"));
    EXPECT_EQ(log, (std::vector<std::string>{"first, menu gone", "presents nothing"}));
    EXPECT_FALSE(share->visible());
    EXPECT_FALSE(alert->tapButton("First"));
    EXPECT_EQ(log.size(), 2u);
    // Only the alert shows in the record, not a screen of its own.
    EXPECT_TRUE(events("present").empty());
    EXPECT_TRUE(events("dismiss").empty());
}

// A presenter that already shows menu One refuses menu Two and the screen, and logs one "refused"
// event for each. After Cancel dismisses One, the screen is presented again. A menu presented from
// the covered presenter then does not show.
TEST_F(Menus, AScreenPresentsOneMenuOrScreenAtATime) {
    menu("One")->present(presenter(), true);
    menu("Two")->present(presenter(), true);
    auto screen = std::make_shared<ViewController>();
    presenter().presentViewController(screen, true);
    EXPECT_EQ(Application::shared().visibleAlerts().size(), 1u);
    EXPECT_EQ(screen->presentingViewController(), nullptr);
    EXPECT_EQ(events("refused"),
              (std::vector<std::string>{
                  "present AlertController on ViewController which is already presenting AlertController",
                  "present ViewController on ViewController which is already presenting AlertController"}));

    // With a screen in front, a menu from the screen under it does not come up.
    Application::shared().topAlert()->tapButton("Cancel");
    // Presents the same screen again, which the first attempt had refused.
    presenter().presentViewController(screen, true);
    auto covered = menu("Three");
    covered->present(presenter(), true);
    EXPECT_FALSE(covered->visible());
    EXPECT_TRUE(Application::shared().visibleAlerts().empty());
}

// The menu is presented by the screen, not by the root. Dismissing the screen takes the menu with
// it, and its action handler never runs.
TEST_F(Menus, AMenuGoesWithTheScreenThatPresentsIt) {
    auto screen = std::make_shared<ViewController>();
    presenter().presentViewController(screen, false);
    // Lets the presentation finish on the loop before the menu is presented over the screen.
    loop().runUntilIdle();
    bool ran = false;
    auto m = menu("Over the screen", [&] { ran = true; });
    m->present(*screen, true);
    ASSERT_TRUE(m->visible());
    presenter().dismissViewController(false);  // the screen goes, and the menu over it
    loop().runUntilIdle();
    EXPECT_FALSE(m->visible());
    EXPECT_TRUE(Application::shared().visibleAlerts().empty());
    EXPECT_EQ(presenter().presentedViewController(), nullptr);
    EXPECT_FALSE(ran);
}

// ---- compose sheets ----

class Composers : public UiTest {};

// The first finish returns true and gives the delegate Sent. A later finish returns false and adds
// no result. The event escapes the quotes in the subject, marks the body as HTML and lists each
// attachment with its name, MIME type and byte count, which is 5 for the five-character data.
TEST_F(Composers, MailRecordsWhatWasSentAndTellsTheDelegateOnce) {
    struct Delegate : MailComposeDelegate {
        std::vector<MailComposeResult> results;
        void mailComposeControllerDidFinishWithResult(MailComposer&, MailComposeResult r,
                                                      const std::optional<Error>&) override {
            results.push_back(r);
        }
    };
    auto delegate = std::make_shared<Delegate>();
    auto mail = std::make_shared<MailComposer>();
    mail->mailComposeDelegate = delegate;
    mail->setToRecipients({"a@example.com"});
    mail->setCcRecipients({"b@example.com"});
    mail->setSubject("Hi \"there\"");
    mail->setMessageBody("<p>body</p>", true);
    mail->addAttachmentData("12345", "image/jpeg", "photo.jpg");
    EXPECT_TRUE(mail->finish(ComposeAnswer::Send));
    EXPECT_FALSE(mail->finish(ComposeAnswer::Cancel));
    EXPECT_EQ(delegate->results, std::vector<MailComposeResult>{MailComposeResult::Sent});
    EXPECT_EQ(
        events("mail"),
        std::vector<std::string>{"sent to [\"a@example.com\"] cc [\"b@example.com\"] subject \"Hi \\\"there\\\"\" html "
                                 "body \"<p>body</p>\" attachments [\"photo.jpg\" image/jpeg 5 bytes]"});
}

// The flags of ComposeAccounts::current() decide canSendMail and canSendTweet. With the share
// account switched off, presentShareDialog returns false and presents nothing.
TEST_F(Composers, AccountsDecideWhetherSheetsCanBeShown) {
    auto& accounts = ComposeAccounts::current();
    EXPECT_TRUE(MailComposer::canSendMail());
    EXPECT_TRUE(TweetComposer::canSendTweet());
    accounts.mail = false;
    accounts.twitter = false;
    accounts.facebook = false;
    EXPECT_FALSE(MailComposer::canSendMail());
    EXPECT_FALSE(TweetComposer::canSendTweet());
    ViewController presenter;
    EXPECT_FALSE(FacebookComposer::presentShareDialog(presenter, "text", std::nullopt, std::nullopt, {}));
    EXPECT_EQ(presenter.presentedViewController(), nullptr);
}

// setInitialText counts characters, not bytes: characterCount reads the 10 UTF-8 bytes of the
// sample as 6 characters. A refused text leaves the previous text in place. Once the view is
// loaded and about to appear, the text can no longer be changed.
TEST_F(Composers, ATweetTakesAtMost140CharactersAndNothingOnceShown) {
    auto tweet = std::make_shared<TweetComposer>();
    EXPECT_TRUE(tweet->setInitialText(std::string(140, 'x')));
    EXPECT_FALSE(tweet->setInitialText(std::string(141, 'y')));
    EXPECT_EQ(tweet->initialText(), std::string(140, 'x'));
    EXPECT_EQ(platform::characterCount("caf\xC3\xA9 \xF0\x9F\x98\x80"), 6u);
    tweet->view();
    tweet->viewWillAppear(false);
    EXPECT_FALSE(tweet->setInitialText("later"));
    // Save is refused, so Cancel is the only answer that finishes the sheet and logs an event.
    EXPECT_FALSE(tweet->finish(ComposeAnswer::Save)) << "tweets are sent or cancelled";
    EXPECT_TRUE(tweet->finish(ComposeAnswer::Cancel));
    EXPECT_EQ(events("tweet"), std::vector<std::string>{"cancelled"});
}

// ---- image picker and popovers ----

class PickerCamera : public UiTest, public ::testing::WithParamInterface<std::pair<const char*, bool>> {
protected:
    // Each run builds the environment of the device named by the parameter's first member.
    void SetUp() override { makeEnvironment(GetParam().first); }
};

// Camera availability and the two camera media types follow the parameter. The photo library is
// available on all four devices.
TEST_P(PickerCamera, DevicesHaveACameraAndSimulatorsDoNot) {
    bool camera = GetParam().second;
    EXPECT_EQ(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::Camera), camera);
    EXPECT_EQ(ImagePickerController::availableMediaTypesForSourceType(ImagePickerSourceType::Camera).size(),
              camera ? 2u : 0u);
    EXPECT_TRUE(ImagePickerController::isSourceTypeAvailable(ImagePickerSourceType::PhotoLibrary));
}

// Two real devices with cameras and two simulators without.
INSTANTIATE_TEST_SUITE_P(Devices, PickerCamera,
                         ::testing::Values(std::pair{"iphone6", true}, std::pair{"ipad", true},
                                           std::pair{"iphone-simulator", false}, std::pair{"ipad-simulator", false}));

class Popovers : public UiTest {};

// Each loop presents a new popover and checks that containing() finds it from its content. Both
// ways of dismissing remove the content's view from its superview. Only dismissByUser calls
// onDidDismiss, so told ends at 1, while both presentations log an event naming the content's
// class and the rect.
TEST_F(Popovers, OnlyTheUsersTapOutsideTellsTheOwner) {
    auto window = std::make_shared<Window>(Screen::mainBounds());
    auto root = std::make_shared<ViewController>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    int told = 0;
    for (bool byUser : {true, false}) {
        auto content = std::make_shared<ViewController>();
        auto popover = PopoverController::make(content);
        popover->onDidDismiss = [&](PopoverController&) { ++told; };
        popover->presentPopoverFromRect(Rect(0, 600, 160, 300), *root->view(), popover_arrow::Any, true);
        EXPECT_TRUE(popover->isPopoverVisible());
        EXPECT_EQ(PopoverController::containing(content.get()), popover.get());
        if (byUser)
            popover->dismissByUser();
        else
            popover->dismissPopoverAnimated(true);
        EXPECT_FALSE(popover->isPopoverVisible());
        EXPECT_EQ(content->viewIfLoaded()->superview(), nullptr);
    }
    EXPECT_EQ(told, 1);
    EXPECT_EQ(events("popover"), (std::vector<std::string>(2, "ViewController from (0, 600, 160, 300)")));
}

// ---- social-network session ----

class Session : public UiTest {};

// With no session open, the permission request throws SocialNetworkError. A status post reports an
// error through its callback on the loop and records no update.
TEST_F(Session, AskingForPermissionsWithoutAnOpenSessionThrows) {
    auto& client = platform::SocialNetworkClient::shared();
    EXPECT_THROW(client.requestNewPublishPermissions({"publish_actions"}, "friends", {}), platform::SocialNetworkError);
    std::optional<std::string> postError;
    client.postStatusUpdate("hello", [&](const auto&, auto error) { postError = error; });
    loop().runUntilIdle();
    EXPECT_TRUE(postError);
    EXPECT_TRUE(client.statusUpdates().empty());
}

}  // namespace
