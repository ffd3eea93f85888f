#pragma once
// A view whose content is a moving picture that a player of the platform
// plays into it (a video): the player says what the view shows, as its dump
// line, and hands over the frame a viewer sees now when the screen is drawn
// (placed by the view's content mode).

#include <functional>
#include <optional>
#include <string>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform::ui {

class FrameView : public View {
public:
    using View::View;
    std::string describe() const override { return describeWith(state ? state() : std::string()); }

    // The player's state as the dump line shows it; asked at every dump.
    std::function<std::string()> state;
    // The frame shown now, as RGBA; none while nothing shows (the view is black).
    std::function<std::optional<Image::Pixels>()> currentFrame;
};

}  // namespace platform::ui
