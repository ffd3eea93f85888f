/*
 * Shows a photo taken with the device camera and shares it. The views are built in code by
 * loadView and completed in viewDidLoad, which also schedules the camera to open after
 * kCameraDelay once the screen is in front. A picked photo is kept in image and viewImage, shown
 * in both image views and saved to the album. The share button's alert sends the current picture
 * to Facebook, Twitter, mail or WhatsApp. Results are confirmed by displayText toasts, which close
 * by themselves after kToastSeconds.
 */
#include "photos/Camera.h"

#include <algorithm>

#include "common/BackgroundLayer.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Device.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/FacebookComposer.h"
#include "platform/ui/TweetComposer.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace ui = platform::ui;
using platform::localized;

namespace {

// The photo area is the screen height minus both bars; a 480-point-high screen leaves 392 points.
constexpr double kBarHeight = 44;
constexpr double kFooterHeight = 44;
// The picture handed to WhatsApp, where a file handed over waits.
constexpr const char* kWhatsAppPicture = "savedImage.png";

// An alert with localized texts and no delegate, so its button only closes it.
void alert(const std::string& title, const std::string& message) {
    ui::AlertView::make(localized(title), localized(message), {}, localized("OK"))->show();
}

// A completion's confirmation goes to the main thread without waiting for it.
void toastLater(const std::string& text) {
    platform::RunLoop::main().post([text] { Camera::displayText(text); });
}

// The screen's size for the orientation now: the long side is the width in landscape.
ui::Size screenSize() {
    const auto& device = platform::Device::current();
    return {device.screenWidth(), device.screenHeight()};
}

}  // namespace

Camera::Camera(Launch launch) : ui::ViewController(std::move(launch.nibName)) {}

// view() is called before returning, so the views exist and the camera timer is scheduled by the
// time the opener gets the screen.
std::shared_ptr<Camera> Camera::create(Launch launch) {
    auto screen = std::make_shared<Camera>(std::move(launch));
    screen->view();
    return screen;
}

void Camera::loadView() {
    // The nib: title bar, photo image view, footer with the share and camera
    // buttons, back button and a header that stays hidden.
    const ui::Size s = screenSize();
    auto root = std::make_shared<ui::View>(ui::Rect(0, 0, s.width, s.height));
    root->setBackgroundColor(ui::Color::black());
    Hiddenheader = std::make_shared<ui::ImageView>(ui::Rect(0, 0, s.width, kBarHeight));
    root->addSubview(Hiddenheader);
    imageView = std::make_shared<ui::ImageView>(ui::Rect(0, kBarHeight, s.width, s.height - 2 * kBarHeight));
    imageView->setContentMode(ui::ContentMode::ScaleAspectFit);
    root->addSubview(imageView);
    titelbar = std::make_shared<ui::View>(ui::Rect(0, 0, s.width, kBarHeight));
    root->addSubview(titelbar);
    backButton = ui::Button::withType(ui::ButtonType::Custom);
    // The back button is 40 points wide at x 5; viewDidLoad later moves it down to y 100.
    backButton->setFrame(ui::Rect(5, 0, 40, kBarHeight));
    backButton->setBackgroundImage(ui::Image::named("back1.png"));
    root->addSubview(backButton);
    Footer = std::make_shared<ui::ImageView>(ui::Rect(0, s.height - kFooterHeight, s.width, kFooterHeight));
    // The footer is an image view; it must accept touches, or the Share and Camera buttons placed
    // inside it would get no taps.
    Footer->setUserInteractionEnabled(true);
    root->addSubview(Footer);
    FB = ui::Button::withType(ui::ButtonType::Custom);
    FB->setTitle("Share");
    CAMERA = ui::Button::withType(ui::ButtonType::Custom);
    CAMERA->setTitle("Camera");
    // The button actions reach the screen only through a weak pointer, so the buttons do not keep
    // a closed screen alive.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto self = [weak] { return std::static_pointer_cast<Camera>(weak.lock()); };
    backButton->addTarget("Back", [self] {
        if (auto s = self()) s->Back();
    });
    FB->addTarget("showActionSheet:", [self] {
        if (auto s = self()) s->showActionSheet();
    });
    CAMERA->addTarget("Camera", [self] {
        if (auto s = self()) s->Camera_();
    });
    setView(root);
}

void Camera::viewDidLoad() {
    auto root = view();
    Hiddenheader->setHidden(true);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The camera comes over this screen: under a screen that came over it
    // meanwhile (a notice's detail screen) it comes once that one has gone.
    takePic_ = platform::RunLoop::main().after(kCameraDelay, [weak] {
        if (auto self = std::static_pointer_cast<Camera>(weak.lock()))
            self->whenInFront([screen = self.get()] { screen->TakePic(); });
    });
    loginView = std::make_shared<ui::SocialLoginView>();
    ui::Rect f = loginView->frame();
    // The login view is nudged 5 points right and down from its own frame and stays hidden.
    loginView->setFrame(ui::Rect(f.x() + 5, f.y() + 5, f.width(), f.height()));
    loginView->delegate = as<ui::SocialLoginViewDelegate>();
    root->addSubview(loginView);
    loginView->setHidden(true);
    loginView->sizeToFit();

    // The footer and title bar are added again after fullImage so they come after it in the view
    // order.
    root->bringSubviewToFront(titelbar.get());
    ui::Rect b = backButton->frame();
    backButton->setFrame(ui::Rect(b.x(), 100, b.width(), b.height()));
    fullImage = std::make_shared<ui::ImageView>();
    fullImage->setContentMode(ui::ContentMode::ScaleAspectFit);
    root->addSubview(fullImage);
    root->addSubview(Footer);
    root->addSubview(titelbar);
    Footer->addSubview(FB);
    Footer->addSubview(CAMERA);
    titleLabel = std::make_shared<ui::Label>(ui::Rect(0, 0, root->frame().width(), kBarHeight));
    // titleLabel exists by now, so this first layout frames it too; false leaves the image views
    // alone, since no photo exists yet.
    layOut(false);
    titleLabel->text = platform::Bundle::main().infoString("CFBundleDisplayName").value_or("");
    titleLabel->numberOfLines = 1;
    titleLabel->adjustsFontSizeToFitWidth = true;
    titleLabel->setClipsToBounds(true);
    titleLabel->setBackgroundColor(ui::Color::clear());
    titleLabel->textColor = ui::Color::white();
    titleLabel->textAlignment = ui::TextAlignment::Center;
    titelbar->addSubview(titleLabel);
}

void Camera::viewDidAppear(bool) { layOut(true); }

void Camera::viewWillDisappear(bool) {
    // Only a dismissal cancels the pending camera; a screen merely covered by another keeps its
    // timer.
    if (isBeingDismissed()) takePic_.cancel();  // a closed screen opens no camera
}

void Camera::willRotateToInterfaceOrientation(platform::Orientation, double) { layOut(true); }

// Each call inserts another gradient layer at index 0, beneath the bar's own content.
void Camera::addBarGradient() {
    auto gradient = BackgroundLayer::blackGradient();
    gradient->frame = titelbar->bounds();
    titelbar->layer().insertSublayer(gradient, 0);
}

// All frames come from the screen size at call time, so a rotation relays them out. On a
// 320-point-wide footer the Camera button sits at x 270 and Share at x 0.
void Camera::layOut(bool photoAgain) {
    const ui::Size s = screenSize();
    const double w = s.width, h = s.height;
    titelbar->setFrame(ui::Rect(0, 0, w, kBarHeight));
    addBarGradient();
    if (titleLabel) titleLabel->setFrame(ui::Rect(0, 0, w, kBarHeight));
    fullImage->setFrame(ui::Rect(0, kBarHeight, w, h - kBarHeight - kFooterHeight));
    Footer->setFrame(ui::Rect(0, h - kFooterHeight, w, kFooterHeight));
    FB->setFrame(ui::Rect(0, 2, 60, 40));
    CAMERA->setFrame(ui::Rect(Footer->frame().width() - 50, 2, 50, 40));
    if (photoAgain) {
        imageView->setImage(image);
        fullImage->setImage(image);
    }
}

// Sharing reads the picture from fullImage, the picture on screen, rather than from image.
std::optional<ui::Image> Camera::photo() const { return fullImage ? fullImage->image() : std::nullopt; }

// ---- actions ----

void Camera::Back() { dismissViewController(true); }

void Camera::Camera_() { TakePic(); }

void Camera::TakePic() {
    using Source = ui::ImagePickerSourceType;
    // A device without a camera gets the alert and no picker.
    if (!ui::ImagePickerController::isSourceTypeAvailable(Source::Camera)) {
        alert("Camera", "Device does not have camera");
        return;
    }
    auto picker = std::make_shared<ui::ImagePickerController>();
    picker->sourceType = Source::Camera;
    picker->mediaTypes = {ui::kMediaTypeImage};
    picker->delegate = as<ui::ImagePickerControllerDelegate>();
    presentViewController(picker, true);
}

void Camera::didFinishPickingMediaWithInfo(ui::ImagePickerController& picker, const ui::PickedMedia& info) {
    // Anything that is not an image with an original hides the Share button and asks for an image.
    if (info.mediaType == ui::kMediaTypeImage && info.originalImage) {
        image = info.originalImage;
        imageView->setImage(image);
        fullImage->setImage(image);
        fullImage->setHidden(false);
        // A photo the album cannot take (no room, access refused) is not lost
        // in silence: the user is told, as every save of a picture tells it;
        // the screen still shows it, to share.
        platform::PhotoAlbum::current().saveImage(*image, [](std::optional<std::string> error) {
            if (error) alert("Save Image", "Image could not be saved");
        });
        // viewImage is the copy the Facebook upload fallback reads.
        viewImage = image;
        const ui::Rect bounds = view()->bounds();
        fullImage->setFrame(ui::Rect(0, kBarHeight, bounds.width(), bounds.height() - kBarHeight - kFooterHeight));
        // In landscape the title bar is reframed to the view's width and gets another gradient.
        if (platform::isLandscape(platform::Device::current().statusBarOrientation())) {
            titelbar->setFrame(ui::Rect(0, 0, bounds.width(), kBarHeight));
            addBarGradient();
        }
    } else {
        FB->setHidden(true);
        alert("Only Image File", "Please pick only image file");
    }
    // The picker is dismissed in both branches.
    picker.dismissViewController(true);
}

void Camera::showActionSheet() {
    auto current = photo();
    auto png = current ? current->pngData() : std::nullopt;
    // Without a picture, or when it gives no PNG data, the share menu does not open.
    if (!png || png->empty()) {
        alert("No picture found ", "Please take a snap to share it");
        return;
    }
    // Index 0 is Cancel; indices 1 to 4 are the four targets in the order listed.
    popupQuery =
        ui::AlertView::make(localized("Share"), "", as<ui::AlertViewDelegate>(), localized("Cancel"),
                            {localized("FaceBook"), localized("Twitter"), localized("EMail"), localized("WhatsApp")});
    popupQuery->show();
}

// Cancel, index 0, falls to the default case and does nothing.
void Camera::alertViewClickedButtonAtIndex(ui::AlertView&, int index) {
    switch (index) {
        case 1: postPhotoClick(); break;
        case 2: canTweetStatus(); break;
        case 3: canMailPhoto(); break;
        case 4: canShareImageWithWhatsApp(); break;
        default: break;
    }
}

// ---- Facebook ----

void Camera::postPhotoClick() {
    // The share dialog is tried first; only when it cannot be shown does the photo go through the
    // session upload.
    bool shown = ui::FacebookComposer::presentShareDialog(*this, "", photo(), std::nullopt, [](ui::ComposeResult r) {
        toastLater(r == ui::ComposeResult::Done ? "Shared successfully" : "Shared Cancelled");
    });
    if (shown) return;
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    performPublishAction([weak] {
        auto self = std::static_pointer_cast<Camera>(weak.lock());
        // With no viewImage the upload is skipped silently.
        if (!self || !self->viewImage) return;
        platform::SocialNetworkClient::shared().uploadPhoto(
            *self->viewImage, [](const nlohmann::json& result, std::optional<std::string> error) {
                // The upload result is passed to the main thread, where showAlert reports it under
                // the message "Photo Post".
                platform::RunLoop::main().post([result, error] { showAlert("Photo Post", result, error); });
            });
    });
}

void Camera::performPublishAction(std::function<void()> step) {
    auto& client = platform::SocialNetworkClient::shared();
    // When the session is open and already holds the permission, the step runs at once; otherwise
    // the permission is requested first.
    if (client.sessionOpen() && client.sessionPermissions().count("publish_actions")) {
        step();
        return;
    }
    try {
        // A request with no session throws; the exception is caught and only logged, so the tap
        // ends silently.
        client.requestNewPublishPermissions({"publish_actions"}, "friends", [step](std::optional<std::string> error) {
            if (!error) step();  // a refusal ends the flow silently
        });
    } catch (const platform::SocialNetworkError&) {
        platform::debugLog("camera: no login session to ask for publish permissions");
    }
}

void Camera::showAlert(const std::string& message, const nlohmann::json& result,
                       const std::optional<std::string>& error) {
    if (error) {
        ui::AlertView::make(localized("Error"), *error, {}, localized("OK"))->show();
        return;
    }
    // The post id is taken as text or as its JSON text; a reply without an id shows an empty id.
    std::string postId;
    if (result.is_object())
        if (auto id = result.find("id"); id != result.end())
            postId = id->is_string() ? id->get<std::string>() : id->dump();
    // For example: "Successfully posted 'Photo Post'.\nPost ID: 123".
    ui::AlertView::make(localized("Success"), "Successfully posted '" + message + "'.\nPost ID: " + postId, {},
                        localized("OK"))
        ->show();
}

// ---- Twitter ----

void Camera::canTweetStatus() {
    if (ui::TweetComposer::canSendTweet()) {
        sendEasyTweet();
        return;
    }
    alert("No Twitter Account",
          "There are no Twitter accounts configured You can add or create a Twitter account in Settings");
}

void Camera::sendEasyTweet() {
    auto sheet = std::make_shared<ui::TweetComposer>();
    sheet->setInitialText("");
    if (auto current = photo()) sheet->addImage(*current);
    // The handler is stored in the sheet itself, so it captures the sheet weakly to avoid the
    // sheet keeping itself alive.
    std::weak_ptr<ui::ViewController> weakSheet = sheet;
    sheet->completionHandler = [weakSheet](ui::ComposeResult r) {
        toastLater(r == ui::ComposeResult::Done ? "Tweet done" : "Tweet cancelled");
        if (auto s = weakSheet.lock()) s->dismissViewController(true);
    };
    presentViewController(sheet, true);
}

// ---- mail ----

void Camera::canMailPhoto() {
    // A device that cannot send mail gets no composer and no alert.
    if (!ui::MailComposer::canSendMail()) return;
    auto composer = std::make_shared<ui::MailComposer>();
    composer->mailComposeDelegate = as<ui::MailComposeDelegate>();
    if (auto current = photo())
        if (auto jpeg = current->jpegData(1.0)) composer->addAttachmentData(*jpeg, "image/jpeg", "test.jpeg");
    composer->setSubject("");
    composer->setMessageBody("", false);
    composer->setToRecipients({""});
    presentViewController(composer, true);
}

void Camera::mailComposeControllerDidFinishWithResult(ui::MailComposer& controller, ui::MailComposeResult result,
                                                      const std::optional<ui::Error>&) {
    // Each result is confirmed with a toast; any result not listed shows "Not sent mail".
    switch (result) {
        case ui::MailComposeResult::Cancelled: displayText("Cancelled Mail"); break;
        case ui::MailComposeResult::Saved: displayText("Saved mail"); break;
        case ui::MailComposeResult::Sent: displayText("Sent mail"); break;
        case ui::MailComposeResult::Failed: displayText("Failed mail"); break;
        default: displayText("Not sent mail"); break;
    }
    controller.dismissViewController(true);
}

// ---- WhatsApp ----

void Camera::canShareImageWithWhatsApp() {
    // When the hand-over folder does not exist, the share stops silently.
    const auto file = ui::DocumentInteractionController::handOverFile(kWhatsAppPicture);
    std::error_code ec;
    if (!std::filesystem::is_directory(file.parent_path(), ec)) return;
    auto current = photo();
    auto png = current ? current->pngData() : std::nullopt;
    // A missing picture and a failed write both end in the same alert.
    if (!png || !platform::writeFileAtomically(file, *png)) {
        // No room, a folder refused: the user's tap is answered, as every save
        // of a picture is.
        alert("Save Image", "Image could not be saved");
        return;
    }
    loadimage();
}

void Camera::loadimage() {
    // Being able to open this address is taken as proof that WhatsApp is installed.
    auto probe = platform::Url::parse("whatsapp://app");
    if (!probe || !ui::Application::shared().canOpenURL(*probe)) {
        alert("WhatsApp Not Installed", "Please Install WhatsApp For Sharing");
        return;
    }
    const auto file = ui::DocumentInteractionController::handOverFile(kWhatsAppPicture);
    documentationInteractionController =
        setupControllerWithURL(platform::Url::fileUrl(file.string()), as<ui::DocumentInteractionControllerDelegate>());
    if (!documentationInteractionController) return;
    documentationInteractionController->UTI = "net.whatsapp.image";
    // The open-in menu is shown from an empty rectangle on this screen's view.
    documentationInteractionController->presentOpenInMenuFromRect(ui::Rect(), *view(), true);
}

// This returns null when no controller can be made for the file; loadimage then stops silently.
std::shared_ptr<ui::DocumentInteractionController> Camera::setupControllerWithURL(
    const platform::Url& fileUrl, std::weak_ptr<ui::DocumentInteractionControllerDelegate> delegate) {
    auto controller = ui::DocumentInteractionController::interactionControllerWithURL(fileUrl);
    if (controller) controller->delegate = std::move(delegate);
    return controller;
}

// ---- confirmations ----

void Camera::displayText(const std::string& text) {
    // The toast has no buttons and closes itself after kToastSeconds. The weak pointer lets a
    // toast that is already gone be skipped, and the visibility check skips one already closed.
    auto toast = ui::AlertView::make(localized(text), "", {}, "");
    toast->show();
    std::weak_ptr<ui::AlertView> weak = toast;
    platform::RunLoop::main().after(kToastSeconds, [weak] {
        if (auto t = weak.lock(); t && t->visible()) t->dismissWithClickedButtonIndex(-1, true);
    });
}

}  // namespace tovimar
