#pragma once
// The sound recorder: a title bar with the app's name and a back button, a
// picture, a large elapsed-time display, Start and Stop, and a List button that
// opens the recordings list. Each Start begins a take named after the date and
// time (German medium styles); Stop ends it and stores it in the recordings
// folder. Built in code; portrait only.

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

class RecoderViewController : public platform::ui::ViewController {
public:
    RecoderViewController();
    std::string className() const override { return "RecoderViewController"; }
    unsigned supportedInterfaceOrientations() const override { return platform::ui::orientation_mask::Portrait; }

    std::string appName;

    void loadView() override;
    void viewWillAppear(bool animated) override;

    // ---- actions ----
    void enableAudioRecording();
    void disableAudioRecording();
    void openList();
    void backButtonClicked();
    void updateCountdown();

    // The name of a take started at `secondsSince1970`: the date and time in
    // the German medium styles, in the device's time zone.
    static std::string takeName(double secondsSince1970);
    // "mm:ss" of the seconds since the take began; whole hours are not shown.
    static std::string elapsedText(double seconds);

    // ---- views and state ----
    std::shared_ptr<platform::ui::View> titlebar;
    std::shared_ptr<platform::ui::Button> pbackButton;
    std::shared_ptr<platform::ui::Button> m_pStartButton, m_pStopButton;
    std::shared_ptr<platform::ui::ImageView> m_pImageView;
    std::shared_ptr<platform::ui::Label> m_pTimerLabel;
    std::shared_ptr<platform::ui::Button> listViewButton;
    std::shared_ptr<platform::ui::Label> titleLabel;
    std::shared_ptr<CCRecording> currentRecording;
    std::optional<std::string> buttonTextColor, primaryButtonBgColor, secondaryButtonBgColor;
    bool isRecording() const { return timer.active(); }

private:
    void colourStartAndStop();
    platform::ScopedTimer timer;
    double startDate = 0;
};

}  // namespace tovimar
