#pragma once
// The interstitial screen: asks the builder's ad network for a full-screen HTML
// interstitial and shows it with a close button that appears 2 seconds after
// the ad is laid out. The video-ad screen presents it when its video ad fails.
// Closing it, or its own failure, closes everything its window's root screen
// presents.

#include <memory>
#include <string>

#include "platform/core/RunLoop.h"
#include "platform/services/Device.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class BrezmontBannerView;

class SecondViewController : public platform::ui::ViewController {
public:
    SecondViewController();
    ~SecondViewController() override;
    std::string className() const override { return "SecondViewController"; }

    // The view turns transparent, then the banner view and the hidden close button are made.
    void viewDidLoad() override;
    void createBannerView();
    bool shouldAutorotate() const override;
    std::string stringFromDeviceOrientation(platform::Orientation orientation);
    // The close button: the ad goes and the window's root screen dismisses what it presents.
    void tapThrough(platform::ui::View* sender);
    // Shows the close button over an opaque black background.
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
    // Delayed calls of this screen; cancelled when it goes.
    platform::TimerGroup timers_;
};

}  // namespace tovimar
