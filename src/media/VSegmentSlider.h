#pragma once
// The video player's progress slider, which also paints the stretches of the
// video already cached: `segments` holds fractions of the duration read in
// (start, end) pairs; an odd last number is ignored. The segments are painted
// under the slider's own images, in one fill colour, 12 points in from the
// top and the bottom of the rectangle drawn.

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/Geometry.h"

namespace tovimar {

class VSegmentSlider : public platform::ui::Slider {
public:
    using platform::ui::Slider::Slider;
    std::string describe() const override;

    const std::optional<std::vector<float>>& segments() const { return segments_; }
    // Replaces the segments and redraws the slider.
    void setSegments(std::optional<std::vector<float>> segments);

    // The fill colour of the segments.
    static platform::ui::Color segmentColor();
    // The rectangles the segments fill when `rect` is drawn.
    std::vector<platform::ui::Rect> drawRect(const platform::ui::Rect& rect) const;
    // How often the slider was redrawn.
    int redraws() const { return redraws_; }

private:
    mutable std::mutex mutex_;
    std::optional<std::vector<float>> segments_;
    int redraws_ = 0;
};

}  // namespace tovimar
