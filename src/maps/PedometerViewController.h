#pragma once
// The pedometer: today's steps and distance, live from the step counter, the
// daily goal, the distance unit and today's date; each appearance also asks
// for the seven days before today, kept as a week of history for the history
// screen. One step counter runs at a time: the screen stops it when it goes
// (also under the settings and history screens) and starts a new one when it
// appears again. While it is shown it follows today: at midnight of the
// calendar clock, and when the app becomes active or the clock is set on
// another day than the count's, the count starts again from the new day's
// start with a new week of history, and labels that showed the earlier day's
// count show the new day's at once (a counter's first update comes only with
// a step). Answers of an earlier start are dropped, and a day that fails
// shows at most one "Error" alert per start.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/services/Pedometer.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class PedometerViewController : public platform::ui::ViewController {
public:
    // The opener hands the screen nothing but its layout.
    struct Launch {
        std::string nibName = "PedometerViewController";
    };

    explicit PedometerViewController(Launch launch) : ViewController(std::move(launch.nibName)) {}
    std::string className() const override { return "PedometerViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void Back();
    void settings();
    void report();
    void weekData(double date);
    static std::string stringWithObject(std::int64_t value) { return std::to_string(value); }
    // The distance figure of a live update for the unit word shown.
    static std::string distanceText(const std::string& unit, double metres);

private:
    // The count's set-up, at every appearance and on every new day: new
    // lists, today's date and goal, a new step counter, the week's queries,
    // live updates from today's start.
    void startCounting();
    // A count of another day than today's starts again; otherwise the
    // midnight timer is armed for the calendar clock as it stands.
    void followToday();
    void armMidnight();
    // The new day's count in the labels that show an earlier day's: nought,
    // then the counter's figure from the day's start to `now`.
    void showTodaySoFar(double now);
    void liveUpdate(const std::optional<platform::PedometerData>& data);
    void dayAnswer(double day, const std::optional<platform::PedometerData>& data,
                   const std::optional<platform::PedometerError>& error);
    void stopCounting();
    // A counter's answer for the count started as `start` (the screen's
    // `start_` then), as the counter hands it over on its own thread: `step`
    // runs on the main loop with the screen, if the screen is still there and
    // its count has not started again since.
    std::function<void(const std::optional<platform::PedometerData>&, const std::optional<platform::PedometerError>&)>
    answerOfThisCount(std::function<void(PedometerViewController&, const std::optional<platform::PedometerData>&,
                                         const std::optional<platform::PedometerError>&)>
                          step);

    std::shared_ptr<platform::Pedometer> pedometer;
    std::shared_ptr<platform::ui::Label> numberOfSteps, distance, unit, goal, startDate, distLbl, stpLbl, goalLbl,
        totStep;
    std::shared_ptr<platform::ui::Button> moveback, settingsButton, reportButton;
    double startOfToday = 0;
    std::vector<std::string> stepArray, datArray;
    std::uint64_t start_ = 0;  // counts the starts of the count
    bool errorShown_ = false;
    // The day (its start) whose count the labels show, once they show one; and
    // whether the running count has had a live update.
    std::optional<double> shownDay_;
    bool liveHeard_ = false;
    // While a count runs: its midnight, and the moments that may bring a new day.
    platform::ScopedTimer midnight_;
    platform::ObserverToken becameActive_, clockSet_;
};

}  // namespace tovimar
