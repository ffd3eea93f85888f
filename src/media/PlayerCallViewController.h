#pragma once
// The launcher between the page command that asks for a video and the video
// player. The router makes it from the nib "PlayerCallViewController" with the
// video's URL text and the auto-play flag, and presents it; one second after
// its view loaded it presents the player, as the player's delegate. When the
// player has told it that it closed and the launcher's view is about to show
// again, the launcher closes itself and tells the page "videoplayersuccess()"
// in the web view it was given, when one was.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "media/PlayerController.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class PlayerCallViewController : public platform::ui::ViewController, public PlayerControllerDelegate {
public:
    // What the opener gives the launcher.
    struct Launch {
        std::string nibName = "PlayerCallViewController";
        std::string url;                                   // the video's URL text, as the page sent it
        std::optional<std::string> openAutoPlay;           // "NO": the player waits for its play button
        std::string appname;                               // the player's title (the router gives none)
        std::shared_ptr<platform::ui::WebView> aawebview;  // where the player's closing is told (the router gives none)
    };

    explicit PlayerCallViewController(Launch launch);
    std::string className() const override { return "PlayerCallViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    // Makes the player and presents it.
    void openVideoPlayer();

    // As the player's delegate: `url` made a URL, for every request.
    std::optional<platform::Url> playCtrlGetCurrMediaTitle(std::string& title, std::int64_t& lastPlayPos) override;
    std::optional<platform::Url> playCtrlGetNextMediaTitle(std::string& title, std::int64_t& lastPlayPos) override;
    std::optional<platform::Url> playCtrlGetPrevMediaTitle(std::string& title, std::int64_t& lastPlayPos) override;

private:
    std::string url;
    std::optional<std::string> openAutoPlay;
    std::string appname;
    std::shared_ptr<platform::ui::WebView> aawebview;
    // Set when the player told of its closing; the launcher's next appearance
    // then closes it too.
    bool playerClosed_ = false;
    platform::ScopedTimer openTimer_;
    platform::ScopedTimer closeCall_;
};

}  // namespace tovimar
