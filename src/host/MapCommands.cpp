// Scenario commands for the maps and the step counter: taps on the pins and
// callouts of the map shown topmost, and the step counter's availability,
// live figures and per-day answers.

#include "host/Host.h"
#include "platform/services/Pedometer.h"
#include "platform/ui/MapView.h"

namespace tovimar::host {

namespace {

using namespace platform::ui;

// The count must be a whole number and the distance any number, neither below zero; both go to the
// step counter together.
bool steps(Scenario& s, const Arguments& args) {
    auto count = wholeNumber(args[0]);
    auto metres = parseNumber(args[1]);
    if (args.size() != 2 || !count || *count < 0 || !metres || *metres < 0) {
        s.fail("steps needs a step count and a distance in metres");
        return false;
    }
    auto& sim = platform::PedometerSimulator::current();
    // No running counter only adds a note; the figures are still delivered and pending work
    // settled.
    if (sim.liveCount() == 0) s.out() << "  no step counter is running\n";
    sim.deliverLive(*count, *metres);
    settle();
    return true;
}

bool stepsDay(Scenario& s, const Arguments& args) {
    auto daysAgo = wholeNumber(args[0]);
    auto count = wholeNumber(args[1]);
    // Days ago start at 1, a day before today; with fail as the second word the count is not
    // checked.
    if (args.size() != 2 || !daysAgo || *daysAgo < 1 || (args[1] != "fail" && (!count || *count < 0))) {
        s.fail("steps-day needs the days before today (1 or more) and a step count or fail");
        return false;
    }
    auto& sim = platform::PedometerSimulator::current();
    // fail stores a fixed error message for that day in place of a count.
    if (args[1] == "fail")
        sim.setDayFailure(static_cast<int>(*daysAgo), "The operation couldn't be completed. (motion error 103.)");
    else
        sim.setDay(static_cast<int>(*daysAgo), *count);
    // Nothing is delivered now, only stored in the simulator, so there is no settle here.
    return true;
}

bool motion(Scenario& s, const Arguments& args) {
    auto& sim = platform::PedometerSimulator::current();
    const std::string word = args.text();
    if (word == "on") {
        sim.stepCountingAvailable = sim.distanceAvailable = true;
    } else if (word == "off") {
        sim.stepCountingAvailable = sim.distanceAvailable = false;
    } else if (word == "no-distance") {
        // Step counting without distance, the one mixed case.
        sim.stepCountingAvailable = true;
        sim.distanceAvailable = false;
    } else {
        s.fail("motion needs on, off or no-distance");
        return false;
    }
    return true;
}

const HostCommands registration{
    {"steps", "steps COUNT METRES         the step counter reports today's steps and distance", &steps},
    {"steps-day", "steps-day DAYS-AGO COUNT|fail  the step counter's answer for a day before today", &stepsDay},
    {"motion", "motion on|off|no-distance  the step counter can count steps and measure distance, or not",
     &motion},
};

}  // namespace

// Taps pin N when the first word is pin, and otherwise the button in pin N's callout; settles
// first so the map found is the one in front after pending work.
bool tapMapPin(Scenario& s, const Arguments& args) {
    settle();
    auto index = wholeNumber(args[1]);
    MapView* map = findOnScreen<MapView>();
    if (!map) {
        s.fail("no map is shown");
        return false;
    }
    // No map is reported before a bad index, so that message wins when both apply.
    if (!index || *index < 0) {
        s.fail("tap " + args[0] + " needs a pin number from 0");
        return false;
    }
    const auto pin = static_cast<std::size_t>(*index);
    const bool done = args[0] == "pin" ? map->tapPin(pin) : map->tapCallout(pin);
    // False from the map means no such pin, or a pin with no callout button; the message follows
    // the same choice of word.
    if (!done) {
        s.fail(args[0] == "pin" ? "no pin " + shownInError(args[1])
                                : "pin " + shownInError(args[1]) + " shows no callout with a button");
        return false;
    }
    settle();
    return true;
}

}  // namespace tovimar::host
