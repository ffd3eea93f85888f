#pragma once
// A transition animation on a layer: its type ("pageCurl", "pageUnCurl",
// "push", "fade", "flip", "coverVertical"...), the side it comes from, its
// duration and timing. Nothing is drawn; the layer keeps the transition so
// tests and the host can see it.

#include <string>

namespace platform::ui {

struct Transition {
    std::string type;
    std::string subtype;  // "fromRight", "fromLeft", "fromTop", "fromBottom", or empty
    double duration = 0.25;
    std::string timingFunction;  // empty: the default timing
    double startProgress = 0, endProgress = 1;
    bool removedOnCompletion = true;
    std::string fillMode;  // empty, "removed", "forwards", "backwards", "both"
    // One line for transcripts: "pageCurl fromRight 0.5s".
    std::string describe() const;
};

}  // namespace platform::ui
