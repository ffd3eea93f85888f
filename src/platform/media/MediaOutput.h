#pragma once
// What the device plays now, at its outputs. Every player of the platform
// that plays for a while (the movie player, the video engine, the embedded
// YouTube player, the audio players) registers its output here while it
// lives: what it puts out (a picture with its sound, or sound alone), the view
// it plays into, whether it plays now, and how it is held while the app is
// away. So one place knows what the user hears and sees playing, whatever
// player or screen plays it, and which pictures play where nobody sees them. A video plays only in the user's sight: while the app is in the
// background every output is held (a playing video pauses where it is, a play
// asked meanwhile waits), and once the app is active again each goes on from
// there, unless something else still holds it (a screen over its view, the
// player's own rule). Sound alone is not held: the app's audio plays on in
// the background, as its audio session says.
//
// The output also tells who asks (the tests that cover screens) each output
// that starts to play, at the moment it starts: every player tells it when
// its playing may have changed (`changed`), and a short sound played once
// (a click) tells it as it plays (`playOnce`).
//
// SightHolds is the one bookkeeping of a player held out of sight, for
// whatever reasons at once (covered, away), and of what it does once the
// last hold has gone. It records each hold that pauses the player, each play
// it holds back and each going on, beside the player's own record of its
// plays, so a transcript shows what played when.

#include <cstdint>
#include <functional>
#include <string_view>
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

    // `kind`: the kind of event the player records its plays as ("movie");
    // `what`: what it plays, as those events name it.
    SightHolds(std::string kind, std::function<std::string()> what);

    // Holds the player for `reason`; `playing`: whether it plays now. True
    // when it must pause now (it was playing and nothing held it yet: recorded
    // as "pause (covered) WHAT"); it goes on once the last hold has gone.
    bool hold(Reason reason, bool playing);
    // Lets go of `reason`: what the player does now. Stay while another reason
    // still holds it or nothing is to go on; Play when a play was asked while
    // it was held; GoOn when it was playing when held. Either of the last two
    // is recorded as "go on WHAT".
    Then release(Reason reason);
    bool held() const { return holds_ != 0; }
    bool heldFor(Reason reason) const { return (holds_ & reason) != 0; }
    // A play asked while held: it comes once nothing holds the player
    // (recorded as "wait (covered) WHAT").
    void playOnceFree();
    // The player was paused or stopped meanwhile: nothing goes on afterwards.
    void forget() { then_ = Then::Stay; }
    // Nothing holds the player, and nothing is to go on (a new clip).
    void clear() { holds_ = 0, then_ = Then::Stay; }

    // Whether an event's text is one of these records (the covers' doing,
    // not the player's own).
    static bool isHoldRecord(std::string_view text);

private:
    void record(const std::string& text) const;
    std::string reasons() const;
    std::uint8_t holds_ = 0;
    Then then_ = Then::Stay;
    std::string kind_;
    std::function<std::string()> what_;
};

enum class OutputKind { PictureAndSound, Sound };

// An output that plays now.
struct PlayingOutput {
    OutputKind kind;
    std::string player;
    std::shared_ptr<ui::View> view;
    std::string what;
    std::uint64_t id = 0;  // the output's own number (0: a short sound played once)
};

class MediaOutput {
public:
    // A player's output.
    struct Player {
        // The view it plays into (none: it shows nowhere yet, or sound alone).
        std::function<std::shared_ptr<ui::View>()> view;
        // Whether it plays now. A player asked to play counts as playing also
        // while it waits for its data (a video buffering): it plays as soon as
        // the data comes.
        std::function<bool()> playing;
        // The app goes away (true) or is back (false); none for sound alone,
        // which plays on.
        std::function<void(bool away)> away = {};
        OutputKind kind = OutputKind::PictureAndSound;
        std::string name = "player";  // the player's kind, for messages ("movie player")
        // What it plays, for messages (its address, its state); else its view's dump line.
        std::function<std::string()> describe = {};
    };

    MediaOutput();
    static MediaOutput& current();

    // Registers `player` while the returned token lives; a player registered
    // while the app is away is held at once.
    [[nodiscard]] std::shared_ptr<void> add(Player player);
    // Registers a player of sound alone with the current environment's
    // output (none when there is no environment: a player made outside any
    // app plays to nobody); `describe` tells what it plays (its address).
    [[nodiscard]] static std::shared_ptr<void> addSound(std::string name, std::function<bool()> playing,
                                                        std::function<std::string()> describe = {});
    // A player tells the output (of the current environment, if any) that its
    // playing may have changed: it started, paused or stopped.
    static void changed();
    // A short sound played once, at once (a click), on the current
    // environment's output: its watchers hear of it as a start.
    static void playOnce(std::string name, std::string what);
    // Calls `started` with each output that starts to play from now on, at
    // the moment it starts, while the returned token lives.
    [[nodiscard]] std::shared_ptr<void> watchStarts(std::function<void(const PlayingOutput&)> started);
    // Looks at every player now, as `changed` does (a watcher's own look,
    // should a player not have told).
    void look();
    // Whether the app is away (in the background) now.
    bool away() const { return away_; }
    // Every output that plays now, in the order the players were made.
    std::vector<PlayingOutput> playingNow() const;
    // The outputs whose picture plays now where the user cannot see it: the
    // app is away, or the view is out of sight (not in a window: a
    // screen came over it, it never came up, or it or a view it sits in is
    // hidden). Each as "name: what it plays". Sound alone is never unseen.
    std::vector<std::string> playingUnseen() const;
    // Whether a viewer sees `view` while the app is in front. (A pop-up or an
    // alert over it leaves it in sight.)
    static bool inSight(const ui::View& view);

private:
    void setAway(bool away);
    struct Entry {
        std::weak_ptr<void> alive;
        std::shared_ptr<Player> player;
        std::uint64_t id = 0;
        bool playing = false;  // as last looked at
    };
    struct Watcher {
        std::weak_ptr<void> alive;
        std::shared_ptr<std::function<void(const PlayingOutput&)>> started;
    };
    std::vector<Entry> live() const;
    static PlayingOutput outputOf(const Entry& entry);
    void tellStarted(const PlayingOutput& output);
    mutable std::vector<Entry> players_;
    std::vector<Watcher> watchers_;
    std::uint64_t lastId_ = 0;
    bool looking_ = false;
    bool away_ = false;
    ObserverToken background_, active_;
};

}  // namespace platform::media
