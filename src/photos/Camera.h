#pragma once
// The camera snapshot-and-share screen: it opens the camera by itself two
// seconds after it is made (and again at each press of its camera button),
// shows the photo taken, writes it to the photo album, and shares it to
// Facebook (the native share dialog, else an upload once the publish
// permission is held), Twitter, mail (as test.jpeg) or WhatsApp (the open-in
// menu on savedImage.png, where a file handed over waits: tmp/). Confirmations are title-only alerts that
// close themselves after one second. It sends nothing to the page; Back
// closes it.
//
// The page command `camera` makes it from a Launch naming the nib "Camera" on
// an iPhone or iPod touch and "Camera_iPad" otherwise (`create`, which loads
// the view at once as the nib does), and presents it.

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/core/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Controls.h"
#include "platform/ui/DocumentInteraction.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/SocialLoginView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class Camera : public platform::ui::ViewController,
               public platform::ui::ImagePickerControllerDelegate,
               public platform::ui::AlertViewDelegate,
               public platform::ui::MailComposeDelegate,
               public platform::ui::DocumentInteractionControllerDelegate,
               public platform::ui::SocialLoginViewDelegate {
public:
    // Seconds from creation until the camera opens by itself.
    static constexpr double kCameraDelay = 2.0;
    // Seconds a confirmation stays up.
    static constexpr double kToastSeconds = 1.0;

    // What the opener gives the screen: only its nib.
    struct Launch {
        std::string nibName;
    };

    explicit Camera(Launch launch);
    // Makes the screen and loads its view, as loading from the nib does.
    static std::shared_ptr<Camera> create(Launch launch);
    std::string className() const override { return "Camera"; }

    // ---- the screen ----
    void loadView() override;
    // Hidden header, the delayed camera, the hidden login view, the views laid out.
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    // A dismissed screen's delayed camera does not run.
    void viewWillDisappear(bool animated) override;
    void willRotateToInterfaceOrientation(platform::Orientation to, double duration) override;

    // ---- actions of the layout ----
    void Back();
    void Camera_();  // the camera button's action `Camera` (the class's own name is taken)
    void showActionSheet();

    // ---- operations ----
    void TakePic();
    void postPhotoClick();
    // Runs `step` once the login holds "publish_actions", asking for it first when needed.
    void performPublishAction(std::function<void()> step);
    void canTweetStatus();
    void sendEasyTweet();
    void canMailPhoto();
    void canShareImageWithWhatsApp();
    void loadimage();
    std::shared_ptr<platform::ui::DocumentInteractionController> setupControllerWithURL(
        const platform::Url& fileUrl, std::weak_ptr<platform::ui::DocumentInteractionControllerDelegate> delegate);
    // A title-only alert, dismissed one second later.
    static void displayText(const std::string& text);
    // The result alert of a Facebook upload.
    static void showAlert(const std::string& message, const nlohmann::json& result,
                          const std::optional<std::string>& error);

    // ---- platform callbacks ----
    void didFinishPickingMediaWithInfo(platform::ui::ImagePickerController& picker,
                                       const platform::ui::PickedMedia& info) override;
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;
    void mailComposeControllerDidFinishWithResult(platform::ui::MailComposer& controller,
                                                  platform::ui::MailComposeResult result,
                                                  const std::optional<platform::ui::Error>& error) override;

    // ---- what the screen shows ----
    // The title bar, the footer with the camera button, and the photo view.
    const std::shared_ptr<platform::ui::View>& titleBar() const { return titelbar; }
    const std::shared_ptr<platform::ui::ImageView>& footer() const { return Footer; }
    const std::shared_ptr<platform::ui::Button>& cameraButton() const { return CAMERA; }
    const std::shared_ptr<platform::ui::ImageView>& photoView() const { return fullImage; }
    // The layout's header and the social-network login view, both kept hidden.
    const std::shared_ptr<platform::ui::ImageView>& hiddenHeader() const { return Hiddenheader; }
    const std::shared_ptr<platform::ui::SocialLoginView>& hiddenLoginView() const { return loginView; }
    // The share choice while it is open, and the last hand-off of the photo file to WhatsApp.
    const std::shared_ptr<platform::ui::AlertView>& shareChoice() const { return popupQuery; }
    const std::shared_ptr<platform::ui::DocumentInteractionController>& whatsAppHandOff() const {
        return documentationInteractionController;
    }

private:
    std::shared_ptr<platform::ui::View> titelbar;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<platform::ui::ImageView> fullImage;  // the photo view
    std::shared_ptr<platform::ui::ImageView> imageView;
    std::shared_ptr<platform::ui::ImageView> Footer;
    std::shared_ptr<platform::ui::Button> FB;
    std::shared_ptr<platform::ui::Button> CAMERA;
    std::shared_ptr<platform::ui::Button> backButton;
    std::shared_ptr<platform::ui::ImageView> Hiddenheader;
    std::shared_ptr<platform::ui::SocialLoginView> loginView;
    std::optional<platform::ui::Image> image;      // the last photo taken
    std::optional<platform::ui::Image> viewImage;  // the photo as written to the album
    std::shared_ptr<platform::ui::AlertView> popupQuery;
    std::shared_ptr<platform::ui::DocumentInteractionController> documentationInteractionController;

    template <class Delegate>
    std::shared_ptr<Delegate> as() {
        return std::shared_ptr<Delegate>(shared_from_this(), static_cast<Delegate*>(this));
    }
    // The layout pass; `photoAgain` gives both image views the last photo again.
    void layOut(bool photoAgain);
    void addBarGradient();
    std::optional<platform::ui::Image> photo() const;

    platform::ScopedTimer takePic_;
};

}  // namespace tovimar
