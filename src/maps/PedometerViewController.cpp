/*
 * Drives the step counter screen: it shows today's steps and distance live, gathers the last seven
 * days' counts for the report, and keeps today's count on the current day across midnight, the app
 * becoming active again and clock changes. Each startCounting call begins a new count, numbered by
 * start_; every pedometer answer is wrapped by answerOfThisCount, which moves it to the main queue
 * and drops answers of an older count or of a screen already gone. stopCounting ends the live
 * updates, the midnight timer and both observers, and runs before each new count and when the
 * screen disappears.
 */
#include "maps/PedometerViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "common/ArabicFrame.h"
#include "maps/SettingsViewController.h"
#include "maps/TableViewController.h"
#include "platform/core/Queues.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Calendar.h"
#include "platform/text/Locale.h"
#include "platform/text/Localization.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

namespace tovimar {

using namespace platform::ui;
using platform::localized;

namespace {

std::shared_ptr<Label> label(const Rect& frame) {
    auto l = std::make_shared<Label>(frame);
    l->textAlignment = TextAlignment::Center;
    return l;
}

}  // namespace

// Example for "KM": 1234.56 metres formats as "1234.6", strtol reads 1234, and 1234 / 1000 prints
// as "1.23". Any other unit word is taken as miles at 1609.344 metres each, so 3218.688 metres
// give "2.00".
std::string PedometerViewController::distanceText(const std::string& unitWord, double metres) {
    if (unitWord == "KM") {
        // Rounded to a tenth of a metre first, then cut to whole metres.
        const std::string tenth = platform::formatNumber(static_cast<float>(metres), 1);
        const long whole = std::strtol(tenth.c_str(), nullptr, 10);
        return platform::formatNumber(static_cast<float>(whole) / 1000.0f, 2);
    }
    return platform::formatNumber(metres / 1609.344, 2);
}

// Frames are fixed in points from the top; only the x positions follow the root width w, with the
// right two buttons starting 130 and 65 points from its right edge.
void PedometerViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    const double w = root->bounds().width();
    moveback = Button::withType(ButtonType::Custom);
    moveback->setFrame(Rect(0, 20, 60, 40));
    moveback->setTitle("Back");
    settingsButton = Button::withType(ButtonType::Custom);
    settingsButton->setFrame(Rect(w - 130, 20, 60, 40));
    settingsButton->setTitle("Settings");
    reportButton = Button::withType(ButtonType::Custom);
    reportButton->setFrame(Rect(w - 65, 20, 60, 40));
    reportButton->setTitle("Report");
    startDate = label(Rect(0, 70, w, 50));
    stpLbl = label(Rect(0, 125, w, 30));
    numberOfSteps = label(Rect(0, 160, w, 120));
    totStep = label(Rect(0, 285, w, 25));
    distLbl = label(Rect(0, 320, w / 2, 30));
    distance = label(Rect(0, 355, w / 2, 40));
    unit = label(Rect(0, 400, w / 2, 45));
    goalLbl = label(Rect(w / 2, 320, w / 2, 30));
    goal = label(Rect(w / 2, 355, w / 2, 45));
    for (const auto& v : {startDate, stpLbl, numberOfSteps, totStep, distLbl, distance, unit, goalLbl, goal})
        root->addSubview(v);
    for (const auto& b : {moveback, settingsButton, reportButton}) root->addSubview(b);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Wraps a member function in a closure that holds the screen weakly, so the buttons do not
    // keep the screen alive and a tap after it is gone does nothing.
    auto action = [weak](void (PedometerViewController::*step)()) {
        return [weak, step] {
            if (auto s = weak.lock()) (static_cast<PedometerViewController&>(*s).*step)();
        };
    };
    moveback->addTarget("Back", action(&PedometerViewController::Back));
    settingsButton->addTarget("settings:", action(&PedometerViewController::settings));
    reportButton->addTarget("report:", action(&PedometerViewController::report));
}

void PedometerViewController::viewDidLoad() {
    moveback->setFrame(ArabicFrame::setSupportArabic(moveback->frame(), view()->frame()));
    distLbl->text = localized("Distance");
    stpLbl->text = localized("Steps");
    goalLbl->text = localized("Goal");
    totStep->text = localized("TotalSteps");
    distance->text = localized("Dist");
}

void PedometerViewController::viewWillAppear(bool) {
    distLbl->font = Font::named("Oswald-Light", 25);
    distance->font = Font::named("Oswald-Light", 25);
    stpLbl->font = Font::named("System-Italic", 25);
    goalLbl->font = Font::named("System-Italic", 25);
    goal->font = Font::named("System-Italic", 35);
    totStep->font = Font::named("Oswald-Light", 20);
    startDate->font = Font::named("Oswald-Light", 40);
    // Every appearance starts a fresh count, since viewDidDisappear stops the last one.
    startCounting();
}

void PedometerViewController::startCounting() {
    // Raising start_ first makes each answer still pending from the previous count fail the check
    // in answerOfThisCount.
    ++start_;
    errorShown_ = false;
    // The report lists are refilled by this count's own day answers.
    stepArray.clear();
    datArray.clear();
    const double now = platform::currentDate();
    startDate->text = platform::formatDateInLocale(now, "E,dd MMM yyyy");
    auto& defaults = platform::UserDefaults::standard();
    goal->text = defaults.stringForKey("Value").value_or("");

    // The old counter, timer and observers stop before anything new starts, also when counting
    // turns out to be unavailable and the method returns.
    stopCounting();
    if (!platform::Pedometer::isStepCountingAvailable() || !platform::Pedometer::isDistanceAvailable()) {
        AlertView::make(localized("Error"),
                        localized("Step Counting or Distance Measuring  is not availble in this device"), {},
                        localized("Ok"))
            ->show();
        return;
    }
    pedometer = platform::Pedometer::create();

    // Yesterday back to seven days ago, in that order: calendar days, so a day
    // of 23 or 25 hours (a change of daylight-saving time) is still one day.
    const platform::DayComponents yesterday = platform::dayComponents(platform::startOfDay(now, -1));
    int day = yesterday.day;
    // Seven queries go out at once; dayAnswer appends each answer as it comes, so the report lists
    // follow the order the answers arrive in.
    for (int i = 0; i < 7; ++i, --day) weekData(platform::dateFromComponents(yesterday.year, yesterday.month, day));

    startOfToday = platform::startOfDay(now);
    // Cleared before the live counter starts, so showTodaySoFar's query can tell whether a live
    // figure has already come.
    liveHeard_ = false;
    pedometer->startPedometerUpdatesFromDate(
        startOfToday, answerOfThisCount([](PedometerViewController& screen,
                                           const std::optional<platform::PedometerData>& data,
                                           const std::optional<platform::PedometerError>&) {
            if (data) screen.liveHeard_ = true;
            screen.liveUpdate(data);
        }));
    // The labels still show an earlier day's count (the day turned while the
    // screen was open): a counter's first update comes only with the next
    // step, so the new day's count is shown now.
    if (shownDay_ && *shownDay_ != startOfToday) showTodaySoFar(now);

    // Today's count goes on being today's: past midnight, after the app was
    // away, and when the device's clock is set.
    armMidnight();
    std::weak_ptr<ViewController> weak = weak_from_this();
    auto follow = [weak](const platform::Notification&) {
        if (auto s = weak.lock()) static_cast<PedometerViewController&>(*s).followToday();
    };
    auto& center = platform::NotificationCenter::defaultCenter();
    becameActive_ = center.addObserver(kApplicationDidBecomeActiveNotification, follow);
    // Both observers call followToday, which restarts the count only when the day has changed and
    // otherwise just sets the midnight timer again.
    clockSet_ = center.addObserver(platform::kSystemClockDidChangeNotification, follow);
}

void PedometerViewController::followToday() {
    if (platform::startOfDay(platform::currentDate()) != startOfToday)
        startCounting();
    else
        armMidnight();
}

void PedometerViewController::armMidnight() {
    const double now = platform::currentDate();
    // next is the start of tomorrow, so the timer fires at the coming midnight; at 23:59:30 it
    // waits 30 seconds.
    const double next = platform::startOfDay(now, 1);
    std::weak_ptr<ViewController> weak = weak_from_this();
    // At least a millisecond: a timer a rounding early finds the old day and waits again.
    midnight_ = platform::RunLoop::main().after(std::max(next - now, 0.001), [weak] {
        if (auto s = weak.lock()) static_cast<PedometerViewController&>(*s).followToday();
    });
}

void PedometerViewController::showTodaySoFar(double now) {
    // Nothing at the day's start; then what the counter holds since, unless a
    // live update has come meanwhile (it is newer).
    liveUpdate(platform::PedometerData{startOfToday, startOfToday, 0, 0});
    pedometer->queryPedometerDataFromDate(
        startOfToday, now,
        answerOfThisCount([](PedometerViewController& screen, const std::optional<platform::PedometerData>& data,
                             const std::optional<platform::PedometerError>&) {
            if (!screen.liveHeard_) screen.liveUpdate(data);
        }));
}

void PedometerViewController::liveUpdate(const std::optional<platform::PedometerData>& data) {
    // An update that carries an error has no figures: the labels keep theirs.
    if (!data) return;
    // Recording the day shown lets a restart on a later day see that the labels are out of date
    // and call showTodaySoFar.
    shownDay_ = startOfToday;
    numberOfSteps->font = Font::named("Oswald-Light", 110);
    numberOfSteps->text = stringWithObject(data->numberOfSteps);
    unit->font = Font::named("Oswald-Light", 40);
    distance->font = Font::named("Oswald-Light", 25);
    auto stored = platform::UserDefaults::standard().stringForKey("Unit");
    // With no stored unit the label reads "ML", which distanceText treats as miles like every word
    // other than "KM".
    unit->text = stored.value_or("ML");
    distance->text = distanceText(unit->text, data->distance);
}

void PedometerViewController::weekData(double date) {
    const platform::DayComponents d = platform::dayComponents(date);
    const double start = platform::startOfDay(date);
    // The day's range ends at 23:59:59, so the last second before midnight is not part of the
    // query.
    const double end = platform::dateFromComponents(d.year, d.month, d.day, 23, 59, 59);
    // date is captured by value, so each answer is stored with the day it was asked for, whatever
    // order the answers come in.
    pedometer->queryPedometerDataFromDate(
        start, end,
        answerOfThisCount([date](PedometerViewController& screen, const std::optional<platform::PedometerData>& data,
                                 const std::optional<platform::PedometerError>& error) {
            screen.dayAnswer(date, data, error);
        }));
}

std::function<void(const std::optional<platform::PedometerData>&, const std::optional<platform::PedometerError>&)>
PedometerViewController::answerOfThisCount(
    std::function<void(PedometerViewController&, const std::optional<platform::PedometerData>&,
                       const std::optional<platform::PedometerError>&)>
        step) {
    std::weak_ptr<ViewController> weak = weak_from_this();
    // start_ is copied when the handler is made; at delivery it is compared with the screen's
    // current count.
    return [weak, start = start_, step = std::move(step)](const std::optional<platform::PedometerData>& data,
                                                          const std::optional<platform::PedometerError>& error) {
        // The work is sent to the main queue, so labels and lists are only touched there, whatever
        // thread delivers the answer.
        platform::dispatchMain([weak, start, step, data, error] {
            auto s = weak.lock();
            if (!s) return;
            auto& screen = static_cast<PedometerViewController&>(*s);
            if (screen.start_ == start) step(screen, data, error);
        });
    };
}

void PedometerViewController::dayAnswer(double day, const std::optional<platform::PedometerData>& data,
                                        const std::optional<platform::PedometerError>& error) {
    if (error || !data) {
        // Only the first failing day of a count shows an alert, until startCounting resets
        // errorShown_; a missing result without an error shows an empty message.
        if (errorShown_) return;
        errorShown_ = true;
        AlertView::make(localized("Error"), error ? error->localizedDescription : "", {}, localized("Ok"))->show();
        return;
    }
    auto& defaults = platform::UserDefaults::standard();
    // Each day's figures are written to the "Steps" and "Date" defaults and read back into the
    // lists, so those defaults end up holding the last day answered.
    defaults.setString(stringWithObject(data->numberOfSteps), "Steps");
    defaults.synchronize();
    stepArray.push_back(defaults.stringForKey("Steps").value_or(""));
    defaults.setString(platform::formatDateWithPattern(day, "dd/MM/yyyy"), "Date");
    defaults.synchronize();
    datArray.push_back(defaults.stringForKey("Date").value_or(""));
}

void PedometerViewController::stopCounting() {
    if (pedometer) pedometer->stopPedometerUpdates();
    midnight_.cancel();
    becameActive_.reset();
    clockSet_.reset();
}

void PedometerViewController::viewDidDisappear(bool) { stopCounting(); }

void PedometerViewController::Back() { dismissViewController(true); }

void PedometerViewController::settings() {
    presentViewController(std::make_shared<SettingsViewController>(SettingsViewController::Launch{}), true);
}

// The history gets copies of the lists as they stand: later answers do not reach it.
void PedometerViewController::report() {
    TableViewController::Launch history;
    history.dateArray = datArray;
    history.stepCountArray = stepArray;
    presentViewController(std::make_shared<TableViewController>(std::move(history)), true);
}

}  // namespace tovimar
