// Scenario commands for the feed screens: what the embedded YouTube video
// does (`youtube playing|paused|ended`).

#include <string>

#include "host/Host.h"
#include "platform/media/YouTubePlayerView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace tovimar::host {

namespace {

using platform::media::YouTubePlayerState;
using platform::media::YouTubePlayerView;

// The YouTube player in the view tree under `root`, the topmost first.
YouTubePlayerView* findPlayer(platform::ui::View& root) {
    // Subviews are searched from last to first, so the subtree added last is tried first, and a
    // view itself counts only after its subviews found nothing: a player inside another player
    // yields the inner one.
    const auto& subs = root.subviews();
    for (auto it = subs.rbegin(); it != subs.rend(); ++it)
        if (auto* found = findPlayer(**it)) return found;
    return dynamic_cast<YouTubePlayerView*>(&root);
}

bool youtube(Scenario& s, const Arguments& args) {
    settle();
    const std::string& what = args[0];
    YouTubePlayerState state;
    // Each state needs exactly one word, so 'youtube playing now' fails like an unknown word.
    if (what == "playing" && args.size() == 1) {
        state = YouTubePlayerState::Playing;
    } else if (what == "paused" && args.size() == 1) {
        state = YouTubePlayerState::Paused;
    } else if (what == "ended" && args.size() == 1) {
        state = YouTubePlayerState::Ended;
    } else {
        s.fail("youtube needs playing, paused or ended");
        return false;
    }
    auto* window = platform::ui::Application::shared().keyWindow();
    // Only the key window's view tree is searched.
    auto* player = window ? findPlayer(*window) : nullptr;
    if (!player) {
        s.fail("no YouTube player is shown");
        return false;
    }
    player->reportState(state);
    // The state printed is read back from the player after the report, not the word the line gave.
    s.out() << "  the YouTube video is " << platform::media::youTubePlayerStateName(player->playerState()) << "\n";
    settle();
    return true;
}

// Registers youtube with the host's list at static initialisation.
const HostCommands registration{
    {"youtube", "youtube playing|paused|ended   the video of the YouTube player shown plays, pauses or ends",
     &youtube},
};

}  // namespace

}  // namespace tovimar::host
