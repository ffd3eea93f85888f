#pragma once
// The segmented control: a row of segments of which one (or none) is chosen.
// Each segment is a subview of the control, in segment order, so screens may
// colour them by position. The user's choice sends ValueChanged; a choice set
// from code sends nothing.

#include <map>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"

namespace platform::ui {

class SegmentedControl : public Control {
public:
    static constexpr int kNoSegment = -1;
    explicit SegmentedControl(const std::vector<std::string>& titles = {});
    std::string kind() const override { return "SegmentedControl"; }
    std::string describe() const override;
    void setFrame(const Rect& r) override;

    int numberOfSegments() const { return static_cast<int>(titles_.size()); }
    std::string titleForSegmentAtIndex(int index) const;
    void setTitle(const std::string& title, int index);
    void insertSegmentWithTitle(const std::string& title, int index, bool animated = false);
    void removeAllSegments();
    int selectedSegmentIndex() const { return selected_; }
    // From code; an index out of range chooses no segment.
    void setSelectedSegmentIndex(int index);
    // Title colours per control state (the segments' text attributes).
    void setTitleColor(OptColor color, ControlState state);
    OptColor titleColor(ControlState state) const;

    // The user taps segment `index`: it becomes the choice and ValueChanged is
    // sent. False for an index out of range or a disabled control.
    bool tapSegment(int index);

private:
    void layoutSegments();
    std::vector<std::string> titles_;
    std::map<ControlState, OptColor> titleColors_;
    int selected_ = kNoSegment;
};

}  // namespace platform::ui
