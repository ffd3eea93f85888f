// The camera snapshot-and-share screen: the camera opening by itself, the
// photo going to the album, the share choice and its mail and WhatsApp paths,
// and the self-closing confirmations.

#include <algorithm>

#include <gtest/gtest.h>

#include "PhotosTestSupport.h"
#include "photos/Camera.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Device.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/ui/Composer.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/MailComposer.h"

namespace tovimar::test {
namespace {

namespace ui = platform::ui;
using Strings = std::vector<std::string>;

std::shared_ptr<Camera> openCamera(TestApp& t) { return present(t, Camera::create({"Camera"})); }

// The camera opens after its 2.0 s and the user takes a picture.
void takePhoto(TestApp& t, Camera& camera) {
    // Advancing by the camera delay lets the delayed open happen, so the image picker is on screen
    // before the helper looks for it.
    t.advance(Camera::kCameraDelay);
    // An ASSERT in a void helper returns only from the helper, so a missing picker stops the
    // capture and the calling test fails at its own later checks.
    auto picker = std::dynamic_pointer_cast<ui::ImagePickerController>(camera.presentedViewController());
    ASSERT_TRUE(picker);
    // A 40x30 PNG in the test home stands in for the snapshot; the later "40x30" and width-40
    // checks depend on these numbers.
    auto file = t.home() / "snap.png";
    writeFile(file, pngBytes(40, 30));
    // The helper goes on only when pickFile answers false; runUntilIdle then lets the picker's
    // callback close it and hand the photo to the screen.
    ASSERT_FALSE(picker->pickFile(file));
    t.runUntilIdle();
}

// Checks the timing from both sides: 0.1 s before the delay no alert is up, and exactly at the
// delay the "Camera" alert appears.
TEST(CameraScreen, WithoutACameraTheAlertComesAfterTwoSeconds) {
    TestApp t(photoApp());
    ui::ImagePickerSimulator::current().setCameraAvailable(false);
    auto camera = openCamera(t);
    t.advance(Camera::kCameraDelay - 0.1);
    EXPECT_TRUE(alertTitles(t).empty());
    t.advance(0.1);
    ASSERT_EQ(alertTitles(t), (Strings{"Camera"}));
    EXPECT_EQ(t.topAlert()->message, "Device does not have camera");
    // The login view must exist as well as be hidden, so a null view fails rather than passing as
    // hidden.
    EXPECT_TRUE(camera->hiddenLoginView() && camera->hiddenLoginView()->hidden());
    EXPECT_TRUE(camera->hiddenHeader()->hidden());
}

TEST(CameraScreen, ShareWithoutAPhotoSaysSoAndOffersNoChoice) {
    TestApp t(photoApp());
    auto camera = openCamera(t);
    camera->showActionSheet();
    // The expected title keeps its trailing space, so the comparison is exact.
    ASSERT_EQ(alertTitles(t), (Strings{"No picture found "}));
    EXPECT_EQ(t.topAlert()->message, "Please take a snap to share it");
    // No share sheet is built when there is no photo, so no choice can be tapped.
    EXPECT_EQ(camera->shareChoice(), nullptr);
}

TEST(CameraScreen, APhotoGoesToTheAlbumOnceAndCancelSharesNothing) {
    TestApp t(photoApp());
    auto camera = openCamera(t);
    takePhoto(t, *camera);
    EXPECT_EQ(camera->presentedViewController(), nullptr) << "the picker closed";
    ASSERT_TRUE(camera->photoView()->image());
    EXPECT_EQ(shownSize(*camera->photoView()), "40x30");
    // One capture puts exactly one asset in the album.
    EXPECT_EQ(platform::PhotoAlbum::current().assets().size(), 1u);
    camera->showActionSheet();
    ASSERT_TRUE(camera->shareChoice());
    // The sheet's buttons are compared in order, with Cancel first.
    EXPECT_EQ(camera->shareChoice()->buttonTitles(), (Strings{"Cancel", "FaceBook", "Twitter", "EMail", "WhatsApp"}));
    camera->shareChoice()->tapButton("Cancel");
    t.runUntilIdle();
    EXPECT_EQ(camera->presentedViewController(), nullptr);
    // Opening and cancelling the share choice must not save the photo a second time.
    EXPECT_EQ(platform::PhotoAlbum::current().assets().size(), 1u) << "sharing writes no second copy";
}

// A photo the album cannot take (it refuses, its folder is read-only or has
// no room) is not lost in silence: the camera says so with the words of every
// save of a picture, and still shows the photo to share.
TEST(CameraScreen, APhotoTheAlbumCannotSaveIsSaidAndStillShown) {
    // Each case names one way the album save fails; an empty fault means the album itself refuses
    // the write.
    struct Case {
        const char* what;
        std::optional<platform::StorageFault> fault;  // none: the album refuses
    };
    for (const Case& c : {Case{"the album refuses", std::nullopt},
                          Case{"its folder read-only", platform::StorageFault::ReadOnlyFolder},
                          Case{"no room", platform::StorageFault::NoRoom}}) {
        SCOPED_TRACE(c.what);
        TestApp t(photoApp());
        auto camera = openCamera(t);
        // The fault pattern covers only PNGs in the album's folder, so the test's own snapshot
        // file outside it is still written.
        if (c.fault)
            platform::StorageFaults::set(*c.fault, "Media/DCIM/100MEDIA/*.png");
        else
            platform::PhotoAlbum::current().setWritesFail(true);
        takePhoto(t, *camera);
        // StorageFaults is set through a static call that outlives each TestApp, so it is cleared
        // right after the capture and before the next case.
        platform::StorageFaults::clear();
        EXPECT_TRUE(platform::PhotoAlbum::current().assets().empty());
        ASSERT_EQ(t.application().visibleAlerts().size(), 1u);
        // describe() joins title, message and button list, so this one comparison checks all
        // three.
        EXPECT_EQ(t.topAlert()->describe(), R"("Save Image" | "Image could not be saved" | ["OK"])");
        EXPECT_EQ(camera->presentedViewController(), nullptr) << "the picker closed";
        // The photo view still holds the 40x30 picture even though the album has none.
        EXPECT_EQ(shownSize(*camera->photoView()), "40x30");
    }
}

TEST(CameraScreen, MailCarriesTestJpegAndTheToastClosesAfterASecond) {
    TestApp t(photoApp());
    auto camera = openCamera(t);
    takePhoto(t, *camera);
    camera->showActionSheet();
    camera->shareChoice()->tapButton("EMail");
    t.runUntilIdle();
    auto mail = std::dynamic_pointer_cast<ui::MailComposer>(camera->presentedViewController());
    ASSERT_TRUE(mail);
    ASSERT_EQ(mail->attachments().size(), 1u);
    // The attachment goes out as a JPEG named test.jpeg, although the snapshot was written as a
    // PNG.
    EXPECT_EQ(mail->attachments()[0].fileName, "test.jpeg");
    EXPECT_EQ(mail->attachments()[0].mimeType, "image/jpeg");
    // The attached bytes must decode as an image, not merely be present.
    EXPECT_TRUE(ui::Image::fromData(mail->attachments()[0].data));
    EXPECT_EQ(mail->subject(), "");
    EXPECT_EQ(mail->messageBody(), "");
    // The recipient list holds one empty string rather than being empty.
    EXPECT_EQ(mail->toRecipients(), (Strings{""}));
    ASSERT_TRUE(mail->finish(ui::ComposeAnswer::Send));
    t.runUntilIdle();
    EXPECT_EQ(alertTitles(t), (Strings{"Sent mail"}));
    // The "Sent mail" alert closes by itself once kToastSeconds have passed.
    t.advance(Camera::kToastSeconds);
    EXPECT_TRUE(alertTitles(t).empty());
}

TEST(CameraScreen, WhatsAppGetsSavedImagePngOrAnAlertWhenMissing) {
    // Runs the same flow with the whatsapp scheme openable and not, each in a fresh app.
    for (bool installed : {true, false}) {
        SCOPED_TRACE(installed);
        TestApp t(photoApp());
        if (installed)
            t.application().addOpenableScheme("whatsapp");
        else
            t.application().removeOpenableScheme("whatsapp");
        auto camera = openCamera(t);
        takePhoto(t, *camera);
        camera->showActionSheet();
        camera->shareChoice()->tapButton("WhatsApp");
        t.runUntilIdle();
        // Where a file handed over waits, the system's scratch: nothing the user keeps.
        auto file = platform::Sandbox::current().tmp() / "savedImage.png";
        // The hand-off file must not land in Documents, where the user keeps files.
        EXPECT_FALSE(std::filesystem::exists(platform::Sandbox::current().documents() / "savedImage.png"));
        auto written = ui::Image::fromData(readFileOrEmpty(file));
        // The PNG is written whether or not WhatsApp is installed; only what follows differs.
        ASSERT_TRUE(written) << "the file is written either way";
        EXPECT_EQ(written->size.width, 40);
        if (installed) {
            auto menu = camera->whatsAppHandOff();
            ASSERT_TRUE(menu);
            // The hand-off uses the WhatsApp image type and shows its menu right away.
            EXPECT_EQ(menu->UTI, "net.whatsapp.image");
            EXPECT_TRUE(menu->isMenuVisible());
        } else {
            EXPECT_EQ(alertTitles(t), (Strings{"WhatsApp Not Installed"}));
        }
    }
}

// The photo WhatsApp takes cannot be written (no room, a folder refused): the
// user's tap is answered, and no menu offers a picture that is not there.
TEST(CameraScreen, WhatsAppSaysSoWhenThePhotoCannotBeWritten) {
    TestApp t(photoApp());
    t.application().addOpenableScheme("whatsapp");
    auto camera = openCamera(t);
    takePhoto(t, *camera);
    camera->showActionSheet();
    // The fault is set after the capture, so the album save succeeds and only the tmp write for
    // the hand-off fails.
    platform::StorageFaults::set(platform::StorageFault::NoRoom, "tmp/*.png");
    camera->shareChoice()->tapButton("WhatsApp");
    t.runUntilIdle();
    platform::StorageFaults::clear();
    // No file is left behind, and no hand-off is created for a file that was not written.
    EXPECT_FALSE(std::filesystem::exists(platform::Sandbox::current().tmp() / "savedImage.png"));
    EXPECT_FALSE(camera->whatsAppHandOff());
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->title + " | " + t.topAlert()->message, "Save Image | Image could not be saved");
}

TEST(CameraScreen, FacebookUploadsThePhotoOnceThePublishPermissionIsHeld) {
    TestApp t(photoApp());
    // With no Facebook compose account the screen uses the network client instead of the native
    // dialog.
    ui::ComposeAccounts::current().facebook = false;  // no native dialog
    auto& client = platform::SocialNetworkClient::shared();
    // The session holds only public_profile, so posting has to ask for publish permissions first.
    client.setSession(true, {"public_profile"});
    auto camera = openCamera(t);
    takePhoto(t, *camera);
    camera->showActionSheet();
    camera->shareChoice()->tapButton("FaceBook");
    t.runUntilIdle();
    EXPECT_EQ(client.photoUploads(), 1u);
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->title, "Success");
    EXPECT_EQ(t.topAlert()->message.rfind("Successfully posted 'Photo Post'.\nPost ID: ", 0), 0u);
    ASSERT_GE(client.calls().size(), 1u);
    // The client's call log must contain the permission request with both named permissions.
    EXPECT_NE(
        std::find(client.calls().begin(), client.calls().end(), "requestPublishPermissions publish_actions friends"),
        client.calls().end());

    // A refused permission ends the flow without a word.
    t.topAlert()->tapButton(0);
    // The session is reset to public_profile and the client set to refuse, so the second post asks
    // again and is denied.
    client.setSession(true, {"public_profile"});
    client.setGrantsPermissions(false);
    camera->postPhotoClick();
    t.runUntilIdle();
    // The upload count stays at one and no alert appears after the refusal.
    EXPECT_EQ(client.photoUploads(), 1u);
    EXPECT_TRUE(alertTitles(t).empty());
}

TEST(CameraScreen, AnUploadResultAlertNamesThePostId) {
    TestApp t(photoApp());
    // showAlert is called directly: a result carrying an id gives a Success alert quoting that id
    // after the post's name.
    Camera::showAlert("Photo Post", nlohmann::json{{"id", "123_456"}}, std::nullopt);
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->title, "Success");
    EXPECT_EQ(t.topAlert()->message, "Successfully posted 'Photo Post'.\nPost ID: 123_456");
    // When an error string is given, the title becomes Error and the message is that string as it
    // stands.
    Camera::showAlert("Photo Post", nlohmann::json::object(), "The network is down");
    EXPECT_EQ(t.topAlert()->title, "Error");
    EXPECT_EQ(t.topAlert()->message, "The network is down");
}

TEST(CameraScreen, ARotationLaysTheBarsOutForTheNewSize) {
    TestApp t(photoApp());
    auto camera = openCamera(t);
    // The first call comes before the status bar turns, the second after it, so the final layout
    // must follow the new orientation.
    camera->willRotateToInterfaceOrientation(platform::Orientation::LandscapeLeft, 0);
    platform::Device::current().setStatusBarOrientation(platform::Orientation::LandscapeLeft);
    camera->willRotateToInterfaceOrientation(platform::Orientation::LandscapeLeft, 0);
    const auto& device = platform::Device::current();
    const double w = device.screenWidth(), h = device.screenHeight();
    ASSERT_GT(w, h);
    // Bars are 44 points tall: for a 480x320 landscape screen, the footer sits at y 276 and the
    // photo takes y 44 with a height of 232.
    EXPECT_EQ(camera->titleBar()->frame(), ui::Rect(0, 0, w, 44));
    EXPECT_EQ(camera->footer()->frame(), ui::Rect(0, h - 44, w, 44));
    EXPECT_EQ(camera->photoView()->frame(), ui::Rect(0, 44, w, h - 88));
    // The camera button is 50 points wide, flush with the right edge and 2 points below the top of
    // the bar.
    EXPECT_EQ(camera->cameraButton()->frame(), ui::Rect(w - 50, 2, 50, 40));
}

}  // namespace
}  // namespace tovimar::test
