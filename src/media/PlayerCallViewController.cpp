#include "media/PlayerCallViewController.h"

#include "common/PageCall.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

PlayerCallViewController::PlayerCallViewController(Launch launch)
    : ViewController(std::move(launch.nibName)),
      url(std::move(launch.url)),
      openAutoPlay(std::move(launch.openAutoPlay)),
      appname(std::move(launch.appname)),
      aawebview(std::move(launch.aawebview)) {}

void PlayerCallViewController::loadView() {
    auto root = std::make_shared<View>(Screen::mainBounds());
    root->setBackgroundColor(Color::black());
    setView(root);
}

void PlayerCallViewController::viewDidLoad() {
    // A screen that came over the launcher within the second (a notice's
    // detail screen) goes first: the player comes up once the launcher is in
    // front again.
    openTimer_ = platform::RunLoop::main().after(1.0, [this] { whenInFront([this] { openVideoPlayer(); }); });
}

void PlayerCallViewController::openVideoPlayer() {
    auto self = std::static_pointer_cast<PlayerCallViewController>(shared_from_this());
    std::weak_ptr<PlayerCallViewController> launcher = self;
    auto player = std::make_shared<PlayerController>(PlayerController::Launch{
        .nibName = "PlayerController",
        .delegate = std::weak_ptr<PlayerControllerDelegate>(self),
        .appname = appname,
        .openAutoPlay = openAutoPlay,
        .playerClosed =
            [launcher] {
                if (auto screen = launcher.lock()) screen->playerClosed_ = true;
            },
    });
    presentViewController(player, true);
}

void PlayerCallViewController::viewWillAppear(bool) {
    if (!playerClosed_) return;
    playerClosed_ = false;
    // The player's dismissal is still running: the launcher's own starts on
    // the next turn, after it, so both finish.
    closeCall_ = platform::RunLoop::main().post([this] {
        std::weak_ptr<WebView> page = aawebview;
        dismissWhenInFront(true, [page] {
            if (auto webView = page.lock()) webView->stringByEvaluatingJavaScriptFromString(pageCall("videoplayersuccess()"));
        });
    });
}

std::optional<platform::Url> PlayerCallViewController::playCtrlGetCurrMediaTitle(std::string&, std::int64_t&) {
    return platform::Url::parse(url);
}

std::optional<platform::Url> PlayerCallViewController::playCtrlGetNextMediaTitle(std::string&, std::int64_t&) {
    return platform::Url::parse(url);
}

std::optional<platform::Url> PlayerCallViewController::playCtrlGetPrevMediaTitle(std::string&, std::int64_t&) {
    return platform::Url::parse(url);
}

}  // namespace tovimar
