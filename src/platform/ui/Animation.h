#pragma once
// Animations of the headless view model. Nothing moves over time: the changes
// an animation makes take effect at once (the end state), and the animation is
// recorded with its duration and delay, so tests and the host can see how long
// it would have run. The completion runs once the duration (and delay) have
// passed on the run loop's clock. View transitions (curl, flip, fade) are kept
// on the view's layer and recorded as "transition" events.

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/View.h"

namespace platform::ui {

// Options of view transitions.
enum class ViewTransition {
    None,
    FlipFromLeft,
    FlipFromRight,
    CurlUp,
    CurlDown,
    CrossDissolve,
    FlipFromTop,
    FlipFromBottom
};

struct AnimationRecord {
    double duration = 0;
    double delay = 0;
    double time = 0;         // run-loop time when it started
    std::string transition;  // for view transitions: the transition's name
};

// Runs `changes` at once and records an animation of `duration` seconds; the
// completion gets true on the run loop after delay + duration.
void animate(double duration, const std::function<void()>& changes, std::function<void(bool finished)> completion = {},
             double delay = 0);
// A view transition: `changes` at once, the transition kept on the view's layer.
void transitionWithView(View& view, double duration, ViewTransition transition, const std::function<void()>& changes,
                        std::function<void(bool finished)> completion = {});

// The animations recorded in the current environment, oldest first.
const std::vector<AnimationRecord>& recordedAnimations();

}  // namespace platform::ui
