/*
 * Shared banner-host behaviour that each host screen's derived object reuses. The network's
 * delegate questions are answered from the settings and the user defaults. The layout handler runs
 * the host's own first steps, then places the banner by its request kind. The autorotation check
 * and `stringFromDeviceOrientation` feed that same handler, once more after a turn still in
 * progress. Banner views and close buttons are made with weak links back to the screen, and
 * `closeAd` clears the screen's banner field before notifying observers.
 */
#include "ads/AdHost.h"

#include "ads/AdClick.h"
#include "ads/AdSettings.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Window.h"

namespace tovimar {

using platform::ui::Rect;

std::optional<std::string> AdHost::publisherIdForBrezmontBannerView(BrezmontBannerView&) {
    return ads::settings::publisherId();
}

std::optional<std::string> AdHost::appIDForBrezmontBannerView(BrezmontBannerView&) {
    return platform::UserDefaults::standard().stringForKey("appID");
}

// The host's first steps run even when `view` is null or the word is neither "portrait" nor
// "landscape"; only the placement below is skipped then.
void AdHost::BrezmontBannerViewDidLoadMadServeAd(BrezmontBannerView* view, const std::string& orientation) {
    layoutFirstSteps(view);
    if (!view || (orientation != "portrait" && orientation != "landscape")) return;
    // Holds the banner alive while its frame and transform change, even if a host step drops the
    // screen's reference.
    auto keep = std::static_pointer_cast<BrezmontBannerView>(view->shared_from_this());
    Rect screen = platform::ui::Screen::mainBounds();
    const float W = static_cast<float>(screen.width()), H = static_cast<float>(screen.height());
    Rect hostView = screen_.view()->frame();
    // The banner stays where it is placed: no translation moves it off the screen.
    if (view->typeofRequest == std::optional<std::string>("banner")) {
        // A 50-point strip across the bottom of the main screen, e.g. (0, 518, 320, 50) on a 320 x
        // 568 screen; any other request kind fills the host view.
        view->setFrame(Rect(0, H - 50, W, 50));
        view->setTransform(platform::ui::AffineTransform::identity());
        if (slot_.btnClose) slot_.btnClose->setFrame(bannerCloseFrame(W, H));
    } else {
        view->setFrame(Rect(0, 0, hostView.width(), hostView.height()));
        view->setTransform(platform::ui::AffineTransform::identity());
    }
}

bool AdHost::shouldAutorotate() {
    slot_.orientation = platform::Device::current().orientation();
    std::string word = stringFromDeviceOrientation(slot_.orientation);
    platform::debugLog("%s orientation is %s", "shouldAutorotate", word.c_str());
    // The check comes before the interface turns, while the screen's view still
    // has its old size: the resizing of the turn would move the views just placed
    // for the new screen once more. The layout runs again once the turn is done.
    auto* hostView = screen_.viewIfLoaded();
    if (hostView && hostView->bounds().size != platform::ui::Screen::mainBounds().size) {
        // The weak link lets the delayed layout skip its work once the screen is gone.
        std::weak_ptr<platform::ui::ViewController> alive = screen_.weak_from_this();
        afterTurn_ = platform::RunLoop::main().after(0, [this, alive] {
            if (alive.lock()) stringFromDeviceOrientation(slot_.orientation);
        });
    }
    return true;
}

std::string AdHost::stringFromDeviceOrientation(platform::Orientation orientation) {
    // Every call lays out for "portrait" first, so landscape-right means two layout passes.
    BrezmontBannerViewDidLoadMadServeAd(slot_.bannerView1.get(), "portrait");
    if (orientation == platform::Orientation::LandscapeRight) {
        BrezmontBannerViewDidLoadMadServeAd(slot_.bannerView1.get(), "landscape");
        return "landscape";
    }
    if (orientation == platform::Orientation::Portrait) {
        BrezmontBannerViewDidLoadMadServeAd(slot_.bannerView1.get(), "portrait");
        return "portrait";
    }
    return "portrait";
}

std::weak_ptr<BrezmontBannerViewDelegate> AdHost::asDelegate() {
    auto owner = screen_.weak_from_this().lock();
    if (!owner) return {};
    // Aliasing constructor: the pointer shares the screen's ownership but points at this host, so
    // it expires together with the screen.
    return std::shared_ptr<BrezmontBannerViewDelegate>(owner, this);
}

std::shared_ptr<BrezmontBannerView> AdHost::makeBannerView(const Rect& frame) {
    auto banner = BrezmontBannerView::initWithFrame(frame);
    banner->setDelegate(asDelegate());
    banner->setBackgroundColor(platform::ui::Color::clear());
    banner->refreshAnimation = 4;
    screen_.view()->addSubview(banner);
    return banner;
}

std::shared_ptr<platform::ui::Button> AdHost::makeCloseButton(const Rect& frame) {
    auto button = platform::ui::Button::withType(platform::ui::ButtonType::Custom);
    button->setImage(ads::closeImage());
    button->setIdentifier("adClose");
    button->setFrame(frame);
    using namespace platform::ui::autoresizing;
    button->setAutoresizingMask(FlexibleLeftMargin | FlexibleBottomMargin);
    std::weak_ptr<platform::ui::ViewController> alive = screen_.weak_from_this();
    platform::ui::Button* sender = button.get();
    // The raw `sender` is used only after `alive` shows the screen, which also holds the button in
    // its view, still exists.
    button->addTarget("tapThrough", [this, alive, sender] {
        if (alive.lock()) tapThrough(sender);
    });
    screen_.view()->addSubview(button);
    return button;
}

void AdHost::closeAd(platform::ui::View* sender) {
    platform::debugLog("Remove Remove");
    // Keeps the sender alive while it is taken out of its superview, which may drop its last
    // owner.
    std::shared_ptr<platform::ui::View> keepSender = sender ? sender->shared_from_this() : nullptr;
    if (sender) sender->removeFromSuperview();
    // Moving out of the slot leaves the screen's `bannerView1` empty, so a later layout sees no
    // banner.
    if (auto banner = std::move(slot_.bannerView1)) banner->removeFromSuperview();
    // Observers get the screen as the notification's object.
    platform::NotificationCenter::defaultCenter().post("CloseVideoAd", &screen_);
}

}  // namespace tovimar
