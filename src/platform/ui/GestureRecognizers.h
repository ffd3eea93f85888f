#pragma once
// Gesture recognisers: tap, long press and swipe. A recogniser is attached to
// one view (which owns it) and runs its targets as its state changes. Here the
// user's gestures come from the host or a test through the methods below; a
// gesture reaches a recogniser only while it is enabled and its view is on
// screen and takes touches.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/RunLoop.h"
#include "platform/ui/Geometry.h"

namespace platform::ui {

class View;

// The platform's states, with their numbers: a long press reports Began (1)
// when it has been held long enough and Ended (3) when it is released.
enum class GestureRecognizerState { Possible = 0, Began = 1, Changed = 2, Ended = 3, Cancelled = 4, Failed = 5 };

class GestureRecognizer : public std::enable_shared_from_this<GestureRecognizer> {
public:
    GestureRecognizer() = default;
    virtual ~GestureRecognizer() = default;
    GestureRecognizer(const GestureRecognizer&) = delete;
    GestureRecognizer& operator=(const GestureRecognizer&) = delete;

    // The kind shown in dumps ("Tap", "LongPress", "Swipe").
    virtual std::string kind() const = 0;

    // Target-action: `name` is the action's name (observable in tests).
    void addTarget(const std::string& name, std::function<void(GestureRecognizer&)> action);
    std::vector<std::string> actionNames() const;

    View* view() const { return view_; }
    GestureRecognizerState state() const { return state_; }
    bool enabled = true;
    // Where the gesture touched, in the coordinates of `view` (or of the
    // recogniser's own view when `view` is null).
    Point locationInView(const View* view) const;

    // Called by View when the recogniser is attached or detached.
    void attach(View* view);

protected:
    // Whether a gesture may reach this recogniser now.
    bool canReceive() const;
    // Moves to `state` and runs the targets (Possible runs nothing).
    void moveTo(GestureRecognizerState state);
    // Where a gesture touches when none is given: the centre of the view.
    Point defaultLocation() const;
    Point location_;

private:
    struct Target {
        std::string name;
        std::function<void(GestureRecognizer&)> action;
    };
    std::vector<Target> targets_;
    View* view_ = nullptr;
    GestureRecognizerState state_ = GestureRecognizerState::Possible;
};

class TapGestureRecognizer : public GestureRecognizer {
public:
    std::string kind() const override { return "Tap"; }
    int numberOfTapsRequired = 1;
    int numberOfTouchesRequired = 1;
    // The user taps at `location` (view coordinates; the centre when absent).
    // Returns whether the targets ran.
    bool tap(std::optional<Point> location = std::nullopt);
};

class LongPressGestureRecognizer : public GestureRecognizer {
public:
    std::string kind() const override { return "LongPress"; }
    // Seconds the finger must stay down before the press is recognised.
    double minimumPressDuration = 0.5;
    double allowableMovement = 10;
    // The finger goes down: once it has stayed `minimumPressDuration` on the
    // run loop's clock, the state becomes Began and the targets run. Returns
    // whether the press reached the recogniser.
    bool pressDown(std::optional<Point> location = std::nullopt);
    // The finger comes up: Ended (targets run) after a recognised press,
    // Failed (nothing runs) before. Returns whether the press had been recognised.
    bool release();

private:
    ScopedTimer timer_;
    bool down_ = false;
};

namespace swipe_direction {
constexpr unsigned Right = 1u << 0;
constexpr unsigned Left = 1u << 1;
constexpr unsigned Up = 1u << 2;
constexpr unsigned Down = 1u << 3;
}  // namespace swipe_direction

class SwipeGestureRecognizer : public GestureRecognizer {
public:
    std::string kind() const override { return "Swipe"; }
    unsigned direction = swipe_direction::Right;
    int numberOfTouchesRequired = 1;
    // The user swipes in `direction` (one of swipe_direction). Returns whether
    // this recogniser took it (its direction matches) and ran its targets.
    bool swipe(unsigned direction, std::optional<Point> location = std::nullopt);
};

// The recognisers of `kind` on screen under `root`, topmost view first.
std::vector<std::shared_ptr<GestureRecognizer>> visibleRecognizers(View& root, const std::string& kind);

}  // namespace platform::ui
