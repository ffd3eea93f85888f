#pragma once
// What the device plays now, at its outputs. Every player of the platform
// that plays for a while (the movie player, the video engine, the YouTube
// player, the audio players) has its output here for as long as it lives: what
// it puts out (a picture with its sound, or sound alone), whether it plays now,
// and the view its picture shows in. So one place knows what the user hears
// and sees playing, whatever player or screen plays it, and which pictures
// play where nobody sees them: in a view out of the window (a screen came over
// its screen), hidden, or while the app is away.
//
// A player asked to play counts as playing from then on, also while it waits
// for its data (a YouTube video buffering), since it plays as soon as the
// data comes.

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform::ui {
class View;
}  // namespace platform::ui

namespace platform::media {

enum class OutputKind { PictureAndSound, Sound };

// One player's output.
struct OutputSource {
    OutputKind kind = OutputKind::Sound;
    std::string player;  // the player's kind, for messages ("movie player")
    std::function<bool()> playing;
    // The view the picture shows in (none for sound alone, or while the player has none).
    std::function<std::shared_ptr<ui::View>()> view = {};
    // What it plays, for messages (its address, its state).
    std::function<std::string()> describe = {};
};

// An output that plays now.
struct PlayingOutput {
    OutputKind kind;
    std::string player;
    std::shared_ptr<ui::View> view;
    std::string what;
};

class MediaOutput {
public:
    // The current environment's outputs.
    static MediaOutput& current();

    // An output stays until its registration is dropped (the player goes).
    class Registration {
    public:
        Registration() = default;

    private:
        friend class MediaOutput;
        std::shared_ptr<const OutputSource> source_;
    };
    // Adds a player's output to the current environment's (none when there is
    // no environment: a player made outside any app plays to nobody).
    [[nodiscard]] static Registration add(OutputSource source);

    // Every output that plays now, in the order the players were made.
    std::vector<PlayingOutput> playingNow() const;
    // The pictures that play now where nobody sees them.
    std::vector<PlayingOutput> playingUnseen() const;
    // Whether a viewer sees `view`: the app is in the foreground, and the view
    // is in the key window with neither it nor a view it sits in hidden or
    // transparent. (A pop-up or an alert over it leaves it in sight.)
    static bool inSight(const ui::View& view);

private:
    std::vector<std::weak_ptr<const OutputSource>> sources_;
};

}  // namespace platform::media
