#pragma once
// The pedometer's settings: the daily goal (at most 6 characters, kept under
// `Value` by SAVE) and the distance unit (segment 0 "KM", segment 1 "ML",
// kept under `Unit` when the screen is left by its back button).

#include <memory>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/SegmentedControl.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class SettingsViewController : public platform::ui::ViewController, public platform::ui::TextFieldDelegate {
public:
    // The opener hands the screen nothing but its layout.
    struct Launch {
        std::string nibName = "SettingsViewController";
    };

    explicit SettingsViewController(Launch launch) : ViewController(std::move(launch.nibName)) {}
    std::string className() const override { return "SettingsViewController"; }

    void loadView() override;
    void viewDidLoad() override;

    // The goal length rule, on the whole text a change would leave: accepted
    // with at most 6 characters, or when it holds a line break.
    static bool goalChangeAllowed(const std::string& newText);
    // Colours the segments for the chosen one (0 or 1; any other changes nothing).
    void colourSegments(int chosen);

    void save();
    void back();
    void segmentClicked();
    void textFieldDidEndEditing(platform::ui::TextField& field) override;
    void touchesBegan() override;

private:
    std::shared_ptr<platform::ui::TextField> goalTextField;
    std::shared_ptr<platform::ui::SegmentedControl> segment;
    std::shared_ptr<platform::ui::Label> myGoal, dailyGoal, avgLbl, numLbl, steLbl, distLbl;
    std::shared_ptr<platform::ui::Button> btn, button, backButton;
};

}  // namespace tovimar
