/*
 * Records animations in a log kept per environment, and makes their changes at once. Both animate
 * and transitionWithView turn a negative duration or delay into zero, append a record stamped with
 * the run loop's current time, and run the changes. Each then posts the completion, with true, on
 * the main run loop once the total time has passed. transitionWithView also maps the transition
 * option to a named Transition and adds it to the view's layer under the key "transition".
 */
#include "platform/ui/Animation.h"

#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Transition.h"

namespace platform::ui {

namespace {

// The log is a service of the current environment, so each environment keeps its own list.
struct AnimationLog {
    std::vector<AnimationRecord> records;
    static AnimationLog& current() { return Environment::current().service<AnimationLog>(); }
};

// Flips carry the side they come from as a subtype; curls, the fade and None set only a type.
Transition transitionFor(ViewTransition t, double duration) {
    Transition out;
    out.duration = duration;
    switch (t) {
        case ViewTransition::FlipFromLeft:
            out.type = "flip";
            out.subtype = "fromLeft";
            break;
        case ViewTransition::FlipFromRight:
            out.type = "flip";
            out.subtype = "fromRight";
            break;
        case ViewTransition::FlipFromTop:
            out.type = "flip";
            out.subtype = "fromTop";
            break;
        case ViewTransition::FlipFromBottom:
            out.type = "flip";
            out.subtype = "fromBottom";
            break;
        case ViewTransition::CurlUp: out.type = "pageCurl"; break;
        case ViewTransition::CurlDown: out.type = "pageUnCurl"; break;
        case ViewTransition::CrossDissolve: out.type = "fade"; break;
        case ViewTransition::None: out.type = "none"; break;
    }
    return out;
}

void finishLater(double after, std::function<void(bool)> completion) {
    // An empty completion schedules nothing.
    if (!completion) return;
    // The completion is always called with true; nothing here ever passes false.
    RunLoop::main().after(after, [completion = std::move(completion)] { completion(true); });
}

}  // namespace

void animate(double duration, const std::function<void()>& changes, std::function<void(bool)> completion,
             double delay) {
    // Anything not above zero, NaN included, becomes 0, so a duration of -0.3 is recorded and
    // waited on as 0.
    duration = duration > 0 ? duration : 0;
    delay = delay > 0 ? delay : 0;
    AnimationLog::current().records.push_back({duration, delay, RunLoop::main().now(), ""});
    if (changes) changes();
    // With a delay of 0.5 and a duration of 0.25, the completion runs 0.75 s after the call.
    finishLater(delay + duration, std::move(completion));
}

void transitionWithView(View& view, double duration, ViewTransition transition, const std::function<void()>& changes,
                        std::function<void(bool)> completion) {
    duration = duration > 0 ? duration : 0;
    Transition t = transitionFor(transition, duration);
    // View transitions take no delay, so 0 is recorded, together with the transition's type name.
    AnimationLog::current().records.push_back({duration, 0, RunLoop::main().now(), t.type});
    view.layer().addAnimation(t, "transition");
    if (changes) changes();
    finishLater(duration, std::move(completion));
}

const std::vector<AnimationRecord>& recordedAnimations() { return AnimationLog::current().records; }

}  // namespace platform::ui
