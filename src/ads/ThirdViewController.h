#pragma once
// The video-ad screen: a transparent full-screen screen that asks the builder's
// ad network for a video ad, plays it inside its banner view with a
// transparent tap area, and shows a small close button over it. When the video
// ad fails, it presents the interstitial screen in its place. The router's
// `interstitialvideo` command makes it and presents it over the main screen.

#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/services/Device.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class BrezmontBannerView;

class ThirdViewController : public platform::ui::ViewController {
public:
    ThirdViewController();
    ~ThirdViewController() override;
    std::string className() const override { return "ThirdViewController"; }

    // The view turns transparent, then the banner view and the close button are made.
    void viewDidLoad() override;
    void createBannerView();
    bool shouldAutorotate() const override;
    std::string stringFromDeviceOrientation(platform::Orientation orientation);
    // The close button: the ad goes and the screen dismisses itself.
    void tapThrough(platform::ui::View* sender);
    // Hides the close button (nothing calls it on this screen).
    void btnclosefunction();
    void didReceiveMemoryWarning() override { ViewController::didReceiveMemoryWarning(); }
    void viewDidUnload() override { ViewController::viewDidUnload(); }

    // The ad view (none after closing), its close button, and the last
    // orientation the autorotation check saw.
    const std::shared_ptr<BrezmontBannerView>& bannerView1() const { return bannerView1_; }
    const std::shared_ptr<platform::ui::Button>& btnClose() const { return btnClose_; }
    platform::Orientation orientation() const { return orientation_; }

private:
    std::shared_ptr<BrezmontBannerView> bannerView1_;
    std::shared_ptr<platform::ui::Button> btnClose_;
    platform::Orientation orientation_ = platform::Orientation::Unknown;
    class Host;
    std::unique_ptr<Host> host_;
};

}  // namespace tovimar
