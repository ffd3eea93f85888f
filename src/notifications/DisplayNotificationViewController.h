#pragma once
// The image screen of the notification inbox: a row's picture under the app's
// themed header, sized to fit the device and placed a little below the
// centre. It shows at once; the picture, the header picture and the
// background fill in as each comes (a closed screen takes none). It has no
// zoom, sharing or saving; its back button closes it.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class DisplayNotificationViewController : public platform::ui::ViewController {
public:
    // "DisplayNotificationViewController_ipad" on a tablet, else "DisplayNotificationViewController".
    static std::string layoutName();
    // The picture's size on this device: each axis limited by itself (a tablet
    // to 768 x 523, a phone to 320 x 200), so the proportions may change.
    static platform::ui::Size limitedSize(platform::ui::Size image, bool tablet);
    // How far below the root view's centre the picture's centre lies: 10 on a
    // tablet; on a phone 20 up to 480 points high, 60 up to 667, else 130.
    static double centreOffset(bool tablet, double screenHeight);

    // What the inbox gives the screen.
    struct Launch {
        std::string nibName;    // the layout file; empty: this device's (layoutName())
        std::string appName;    // the header's title
        std::string urlString;  // the picture's address
    };

    explicit DisplayNotificationViewController(Launch launch);
    std::string className() const override { return "DisplayNotificationViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    void backClicked();

    // ---- what the screen holds, for the tests ----
    const Launch& launch() const { return launch_; }
    const std::shared_ptr<platform::ui::Label>& titleLabel() const { return titleLabel_; }
    const std::shared_ptr<platform::ui::View>& headerView() const { return headerView_; }
    const std::shared_ptr<platform::ui::View>& themeView() const { return themeView_; }
    const std::shared_ptr<platform::ui::View>& overlayView() const { return overlayView_; }
    const std::shared_ptr<platform::ui::ImageView>& imageView() const { return imageView_; }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return backButton_; }

private:
    // Sizes and places the picture that came.
    void placePicture(const platform::ui::Image& picture);

    Launch launch_;
    // ---- outlets ----
    std::shared_ptr<platform::ui::Label> titleLabel_;
    std::shared_ptr<platform::ui::View> headerView_, bgColor, themeView_, overlayView_;
    std::shared_ptr<platform::ui::ImageView> titleFrameImage, imageView_, bgImage;
    std::shared_ptr<platform::ui::Button> backButton_;
};

}  // namespace tovimar
