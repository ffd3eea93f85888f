/*
 * Keeps the cached-segment fractions under one mutex. setSegments replaces them and asks for a
 * redraw, while drawRect and describe read them under the same lock, turning each (start, end)
 * pair into a fill rectangle or a "start-end" text.
 */
#include "media/VSegmentSlider.h"

#include "platform/ui/Describe.h"

namespace tovimar {

using platform::ui::Color;
using platform::ui::Rect;

Color VSegmentSlider::segmentColor() { return Color::rgba(0.3794, 0.7968, 0.7911, 1); }

void VSegmentSlider::setSegments(std::optional<std::vector<float>> segments) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        segments_ = std::move(segments);
    }
    // The count rises on every call, even when the new segments equal the old ones or are none.
    ++redraws_;
    setNeedsDisplay();
}

std::vector<Rect> VSegmentSlider::drawRect(const Rect& rect) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Rect> filled;
    if (!segments_) return filled;
    const auto& s = *segments_;
    // `i + 1 < size` stops before a lone last value and never underflows on an empty list. A width
    // of 300 with the pair 0.25, 0.5 gives x 75 and width 75; a height of 100 at y 0 gives y 12
    // and height 76.
    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
        double start = rect.width() * s[i];
        double end = rect.width() * s[i + 1];
        filled.emplace_back(start, rect.y() + 12, end - start, rect.height() - 24);
    }
    return filled;
}

std::string VSegmentSlider::describe() const {
    std::string state = "value=" + platform::ui::formatNumber(value);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An empty or one-value list adds nothing, so describe then shows only the value and the
        // disabled mark.
        if (segments_ && segments_->size() >= 2) {
            state += " cached=";
            for (std::size_t i = 0; i + 1 < segments_->size(); i += 2)
                state += (i ? "," : "") + platform::ui::formatNumber((*segments_)[i]) + "-" +
                         platform::ui::formatNumber((*segments_)[i + 1]);
        }
    }
    if (!enabled()) state += " disabled";
    return describeWith(state);
}

}  // namespace tovimar
