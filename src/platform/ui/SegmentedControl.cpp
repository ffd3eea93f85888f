/*
 * Keeps the segment titles, the chosen index and the title colours per state, and mirrors the
 * titles as one plain subview per segment. layoutSegments sizes these subviews whenever the frame
 * or the number of segments changes, so the subviews always match the titles in count and order.
 * Only tapSegment sends ValueChanged.
 */
#include "platform/ui/SegmentedControl.h"

#include <algorithm>

#include "platform/ui/Describe.h"

namespace platform::ui {

SegmentedControl::SegmentedControl(const std::vector<std::string>& titles) : titles_(titles) {
    // The default frame gives each segment 60 points: three titles make a frame 180 wide and 29
    // high.
    setFrame(Rect(0, 0, 60.0 * static_cast<double>(titles.size()), 29));
    layoutSegments();
}

std::string SegmentedControl::describe() const {
    std::string state = "[";
    for (std::size_t i = 0; i < titles_.size(); ++i) {
        if (i) state += " ";
        if (static_cast<int>(i) == selected_) state += "*";
        state += quoteText(titles_[i]);
    }
    return describeWith(state + "]");
}

void SegmentedControl::setFrame(const Rect& r) {
    Control::setFrame(r);
    layoutSegments();
}

void SegmentedControl::layoutSegments() {
    // One plain view per segment, side by side, in segment order.
    std::size_t n = titles_.size();
    while (subviews().size() > n) subviews().back()->removeFromSuperview();
    while (subviews().size() < n) addSubview(std::make_shared<View>());
    // Segments share the width evenly: 180 points over 3 segments puts them at x 0, 60 and 120,
    // each 60 wide. With no segments the width is 0, so nothing divides by zero.
    double w = n ? frame().width() / static_cast<double>(n) : 0;
    for (std::size_t i = 0; i < n; ++i)
        subviews()[i]->setFrame(Rect(w * static_cast<double>(i), 0, w, frame().height()));
}

std::string SegmentedControl::titleForSegmentAtIndex(int index) const {
    if (index < 0 || index >= numberOfSegments()) return "";
    return titles_[static_cast<std::size_t>(index)];
}

void SegmentedControl::setTitle(const std::string& title, int index) {
    if (index >= 0 && index < numberOfSegments()) titles_[static_cast<std::size_t>(index)] = title;
}

void SegmentedControl::insertSegmentWithTitle(const std::string& title, int index, bool) {
    // An index out of range is clamped, so -1 inserts first and anything past the end appends.
    index = std::max(0, std::min(index, numberOfSegments()));
    titles_.insert(titles_.begin() + index, title);
    // The chosen segment keeps its title: an insert at or before it shifts its index up by one.
    // With no choice (-1), the clamped index is never at or below it, so nothing changes.
    if (selected_ >= index) ++selected_;
    layoutSegments();
}

void SegmentedControl::removeAllSegments() {
    titles_.clear();
    selected_ = kNoSegment;
    layoutSegments();
}

void SegmentedControl::setSelectedSegmentIndex(int index) {
    selected_ = index >= 0 && index < numberOfSegments() ? index : kNoSegment;
}

void SegmentedControl::setTitleColor(OptColor color, ControlState state) { titleColors_[state] = color; }

OptColor SegmentedControl::titleColor(ControlState state) const {
    auto it = titleColors_.find(state);
    // A state with no entry, or an empty colour, falls back to the Normal colour; with neither,
    // the result is empty.
    if (it != titleColors_.end() && it->second) return it->second;
    auto normal = titleColors_.find(ControlState::Normal);
    return normal == titleColors_.end() ? std::nullopt : normal->second;
}

bool SegmentedControl::tapSegment(int index) {
    // Tapping the segment that is already chosen still sends ValueChanged.
    if (!enabled() || index < 0 || index >= numberOfSegments() || !receivesTouches()) return false;
    selected_ = index;
    sendActions(ControlEvent::ValueChanged);
    return true;
}

}  // namespace platform::ui
