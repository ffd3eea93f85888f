#pragma once
// The progress overlay: a box with a spinner and a label over a whole view
// (usually the app's last window) while work goes on. Showing and hiding it
// are recorded as "progress" events.

#include <memory>
#include <string>

#include "platform/ui/View.h"

namespace platform::ui {

class Window;

class ProgressOverlay : public View {
public:
    explicit ProgressOverlay(const Rect& frame);
    std::string kind() const override { return "ProgressOverlay"; }
    std::string describe() const override;

    std::string labelText;
    std::string detailsLabelText;
    bool removeFromSuperViewOnHide = true;

    // A new overlay over `view` with the label `label`, shown at once.
    static std::shared_ptr<ProgressOverlay> showAddedTo(View& view, bool animated, std::string label = "");
    // Hides the topmost overlay over `view`; false when there is none.
    static bool hideFor(View& view, bool animated);
    // The overlay over `view`, if any (the topmost).
    static std::shared_ptr<ProgressOverlay> overlayFor(View& view);
    // The app's last window (where screens without a view of their own put it).
    static Window* lastWindow();

    void show(bool animated);
    void hide(bool animated);
    bool isShown() const { return shown_; }

private:
    bool shown_ = false;
};

}  // namespace platform::ui
