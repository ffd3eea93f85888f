#pragma once
// The routines a host of an ad-network banner shares with the other hosts (the
// video-ad screen, the interstitial screen and the main screen): the delegate
// answers they have in common, the ad-layout handler, the autorotation check
// that runs it, and the start of the close. Each host is a small object of its
// screen, derived from this one, with its own first layout steps, close-button
// frame, failure answer and end of the close. The banner view, its close button
// and the last orientation are fields of the screen, reached through `Slot`.

#include <memory>
#include <optional>
#include <string>

#include "ads/BrezmontBannerView.h"
#include "platform/core/RunLoop.h"
#include "platform/services/Device.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class AdHost : public BrezmontBannerViewDelegate {
public:
    // The screen's fields the host works on.
    struct Slot {
        std::shared_ptr<BrezmontBannerView>& bannerView1;
        std::shared_ptr<platform::ui::Button>& btnClose;
        platform::Orientation& orientation;
    };

    AdHost(platform::ui::ViewController& screen, Slot slot) : screen_(screen), slot_(slot) {}
    ~AdHost() override = default;
    AdHost(const AdHost&) = delete;
    AdHost& operator=(const AdHost&) = delete;

    // ---- the answers every host gives ----
    // The publisher id of the settings.
    std::optional<std::string> publisherIdForBrezmontBannerView(BrezmontBannerView& view) override;
    // The user-defaults text `appID`.
    std::optional<std::string> appIDForBrezmontBannerView(BrezmontBannerView& view) override;
    // The ad-layout handler: the host's first steps, then the banner placed by
    // its kind. Also run with none by the autorotation check.
    void BrezmontBannerViewDidLoadMadServeAd(BrezmontBannerView* view, const std::string& orientation) override;

    // The autorotation check: notes the device orientation, lays the ad out and
    // answers yes.
    bool shouldAutorotate();
    // Lays the ad out for "portrait", then again for portrait or landscape-right
    // with that word; answers the word ("portrait" for every other orientation).
    std::string stringFromDeviceOrientation(platform::Orientation orientation);

    // The banner view and its close button (`createBannerView`).
    virtual void createBannerView() = 0;
    // The close button's action.
    virtual void tapThrough(platform::ui::View* sender) = 0;

protected:
    // The host's own steps at the start of the layout handler; `view` is the
    // banner view passed in (none on the autorotation path after a close).
    virtual void layoutFirstSteps(BrezmontBannerView* view) = 0;
    // Where the close button goes when the ad is a banner (W, H: the main screen).
    virtual platform::ui::Rect bannerCloseFrame(float W, float H) const = 0;

    // A new banner view with `frame`, this host its delegate (the request
    // starts), curl-down transitions, added to the screen's view.
    std::shared_ptr<BrezmontBannerView> makeBannerView(const platform::ui::Rect& frame);
    // A close button with the close image and `tapThrough` as its action.
    std::shared_ptr<platform::ui::Button> makeCloseButton(const platform::ui::Rect& frame);
    // The start of every close: the close button and the banner view leave the
    // screen, the banner is forgotten, and every banner view stops its video.
    void closeAd(platform::ui::View* sender);
    // This host as the delegate of its banner views (expires with the screen).
    std::weak_ptr<BrezmontBannerViewDelegate> asDelegate();

    platform::ui::ViewController& screen_;
    Slot slot_;
    // The layout that follows a turn the autorotation check saw coming.
    platform::ScopedTimer afterTurn_;
};

}  // namespace tovimar
