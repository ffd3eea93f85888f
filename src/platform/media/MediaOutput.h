#pragma once
// Where the videos the platform's players play reach the user. Every player
// that shows a moving picture (the movie player, the video engine, the
// embedded YouTube player) registers its output here while it lives: the view
// it plays into, whether it plays now, and how it is held while the app is
// away. A video plays only in the user's sight: while the app is in the
// background every output is held (a playing video pauses where it is, a play
// asked meanwhile waits), and once the app is active again each goes on from
// there, unless something else still holds it (a screen over its view, the
// player's own rule). Sound alone is not held: the app's audio plays on in
// the background, as its audio session says.
//
// SightHolds is the one bookkeeping of a player held out of sight, for
// whatever reasons at once (covered, away), and of what it does once the
// last hold has gone.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/ui/View.h"

namespace platform::media {

class SightHolds {
public:
    enum Reason : std::uint8_t { Covered = 1, Away = 2 };
    enum class Then { Stay, Play, GoOn };

    // Holds the player for `reason`; `playing`: whether it plays now. True
    // when it must pause now (it was playing and nothing held it yet); it goes
    // on once the last hold has gone.
    bool hold(Reason reason, bool playing);
    // Lets go of `reason`: what the player does now. Stay while another reason
    // still holds it or nothing is to go on; Play when a play was asked while
    // it was held; GoOn when it was playing when held.
    Then release(Reason reason);
    bool held() const { return holds_ != 0; }
    bool heldFor(Reason reason) const { return (holds_ & reason) != 0; }
    // A play asked while held: it comes once nothing holds the player.
    void playOnceFree();
    // The player was paused or stopped meanwhile: nothing goes on afterwards.
    void forget() { then_ = Then::Stay; }

private:
    std::uint8_t holds_ = 0;
    Then then_ = Then::Stay;
};

class MediaOutput {
public:
    // A player's output.
    struct Player {
        // The view it plays into (none: it shows nowhere yet).
        std::function<std::shared_ptr<ui::View>()> view;
        // Whether its video plays now.
        std::function<bool()> playing;
        // The app goes away (true) or is back (false).
        std::function<void(bool away)> away;
    };

    MediaOutput();
    static MediaOutput& current();

    // Registers `player` while the returned token lives; a player registered
    // while the app is away is held at once.
    [[nodiscard]] std::shared_ptr<void> add(Player player);
    // Whether the app is away (in the background) now.
    bool away() const { return away_; }
    // The outputs whose video plays now where the user cannot see it: the app
    // is away, or the view is not in a window (a screen came over it, or it
    // never came up). Each as its view's dump line.
    std::vector<std::string> playingUnseen() const;

private:
    void setAway(bool away);
    struct Entry {
        std::weak_ptr<void> alive;
        std::shared_ptr<Player> player;
    };
    std::vector<Entry> live() const;
    mutable std::vector<Entry> players_;
    bool away_ = false;
    ObserverToken background_, active_;
};

}  // namespace platform::media
