#pragma once
// The sound recorder: a title bar with the app's name and a back button, a
// picture, a large elapsed-time display, Start and Stop, and a List button that
// opens the recordings list. Each Start begins a take named after the date and
// time (German medium styles); Stop ends it and stores it in the recordings
// folder. A take that ends by itself (no room left, the size a take may have,
// a write that failed) is stored as Stop stores it; the clock stops where the
// take ended, the controls are idle again, and an alert says why. A take that
// cannot start (no room for it, its file cannot be made) does not: the screen
// stays idle and an alert says why at once. Built in code; portrait only.

#include <memory>
#include <optional>
#include <string>

#include "media/CCRecording.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class RecoderViewController : public platform::ui::ViewController, public CCRecordingDelegate {
public:
    // What the opener gives the recorder.
    struct Launch {
        std::string appName;  // the title
    };

    explicit RecoderViewController(Launch launch);
    std::string className() const override { return "RecoderViewController"; }
    unsigned supportedInterfaceOrientations() const override { return platform::ui::orientation_mask::Portrait; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // ---- actions ----
    void enableAudioRecording();
    // Stop: the controls are idle again and the take is stored. Whether it
    // was (false when there was none).
    bool disableAudioRecording();
    void openList();
    void backButtonClicked();
    void updateCountdown();

    // The name of a take started at `secondsSince1970`: the date and time in
    // the German medium styles, in the device's time zone.
    static std::string takeName(double secondsSince1970);
    // "mm:ss" of the seconds since the take began; whole hours are not shown.
    static std::string elapsedText(double seconds);

    // ---- the take's delegate ----
    bool answersStoppedRecording() const override { return true; }
    void stoppedRecording(const platform::ui::Error& why) override;
    // The alert's message for a take that ended by itself after `seconds`.
    static std::string endedByItselfText(const platform::ui::Error& why, unsigned seconds, bool kept);
    // The alert's message for a take that could not start.
    static std::string notStartedText(const platform::ui::Error& why);

    // ---- what tests read ----
    bool isRecording() const { return timer.active(); }
    // The take of the last Start (none before the first).
    const std::shared_ptr<CCRecording>& lastTake() const { return currentRecording; }
    const std::shared_ptr<platform::ui::Button>& backButton() const { return pbackButton; }
    const std::shared_ptr<platform::ui::Button>& startButton() const { return m_pStartButton; }
    const std::shared_ptr<platform::ui::Button>& stopButton() const { return m_pStopButton; }
    const std::shared_ptr<platform::ui::Button>& listButton() const { return listViewButton; }
    const std::shared_ptr<platform::ui::ImageView>& picture() const { return m_pImageView; }
    const std::shared_ptr<platform::ui::Label>& elapsedTimeLabel() const { return m_pTimerLabel; }

private:
    void colourStartAndStop();

    std::string appName;
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> pbackButton;
    std::shared_ptr<platform::ui::Button> m_pStartButton, m_pStopButton;
    std::shared_ptr<platform::ui::ImageView> m_pImageView;
    std::shared_ptr<platform::ui::Label> m_pTimerLabel;
    std::shared_ptr<platform::ui::Button> listViewButton;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<CCRecording> currentRecording;
    std::optional<std::string> buttonTextColor, primaryButtonBgColor, secondaryButtonBgColor;
    platform::ScopedTimer timer;
    double startDate = 0;
    // Where the clock of a take that ended by itself stopped, until the user
    // has answered the alert that says why (or starts again).
    std::optional<std::string> stoppedClock_;
};

}  // namespace tovimar
