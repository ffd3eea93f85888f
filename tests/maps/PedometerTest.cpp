// The pedometer: its command, the live figures and the distance rule, the
// week of history (days, dates, arrival order, failures), one step counter at
// a time, and the settings and history screens.

#include <functional>

#include <gtest/gtest.h>

#include "MapsTestSupport.h"
#include "app/MainViewController.h"
#include "host/Host.h"
#include "maps/PedometerViewController.h"
#include "maps/SettingsViewController.h"
#include "maps/TableViewCell.h"
#include "maps/TableViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/services/Pedometer.h"
#include "platform/text/Calendar.h"
#include "platform/text/Locale.h"

namespace tovimar::test {
namespace {

namespace ui = platform::ui;

// 2025-03-01 12:00:00 UTC.
constexpr double kFirstOfMarch = 1740830400;

// The texts of the labels under `root`, in the order they were added.
std::vector<std::string> labelTexts(ui::View& root) {
    std::vector<ui::Label*> labels;
    host::collectTopmost(root, labels);
    std::vector<std::string> texts;
    // The labels are read from the end of the collected list, so the texts come out in reverse of
    // collection order; dateAndSteps (indices 0 and 2) and dateStepsDistance (0, 2 and 5) rely on
    // this order, with the date first, the step figure third and the distance figure sixth.
    for (auto it = labels.rbegin(); it != labels.rend(); ++it) texts.push_back((*it)->text);
    return texts;
}

// The rows (date, steps) of a history screen.
std::vector<std::pair<std::string, std::string>> historyRows(TableViewController& history) {
    // With no table view under the screen the result is empty, the same as for a table with no
    // rows.
    auto* table = host::findTopmost<ui::TableView>(*history.view());
    if (!table) return {};
    // Reloading first makes the row count and the cells come from the table's data as it stands at
    // this call.
    table->reloadData();
    std::vector<std::pair<std::string, std::string>> rows;
    for (int row = 0; row < table->numberOfRowsInSection(0); ++row) {
        auto cell = std::dynamic_pointer_cast<TableViewCell>(table->cellForRowAtIndexPath({0, row}));
        // One cell that is not a TableViewCell empties the whole result instead of leaving a gap
        // in the rows.
        if (!cell) return {};
        rows.emplace_back(cell->dateLabel->text, cell->stepLabel->text);
    }
    return rows;
}

// `t` is built before `sim` is bound, with no loopback server, so the web maps host is
// "maps.test"; the constructor then puts the device in UTC and sets the clock, so by default today
// is Saturday 01 Mar 2025 at noon.
struct PedometerFixture {
    TestApp t{mapsApp()};
    platform::PedometerSimulator& sim = platform::PedometerSimulator::current();
    explicit PedometerFixture(double now = kFirstOfMarch) {
        // A test that needs another zone sets it after the fixture is built, as the
        // daylight-saving test does, and before open() so the week is worked out in that zone.
        platform::Device::current().setTimeZone("UTC");
        platform::setCurrentDate(now);
    }
    // Goes through the "pedometer:" command, as a user would; the result is null when the top
    // screen is not a pedometer screen, for instance when a notice is shown instead.
    PedometerViewController* open() {
        t.navigate("pedometer:");
        t.runUntilIdle();
        return dynamic_cast<PedometerViewController*>(t.topScreen());
    }
};

TEST(Pedometer, DistanceFigureByUnit) {
    struct Case {
        const char* unit;
        double metres;
        const char* shown;
    };
    // KM divides the metres by 1000 and ML by 1609.344, both with two decimals rounded: 1234.56 m
    // gives 1.23, 999.96 m rounds up to 1.00, and 4023.36 m is 2.50 miles.
    for (const Case c : {Case{"KM", 1234.56, "1.23"}, Case{"KM", 999.96, "1.00"}, Case{"KM", 2500, "2.50"},
                         Case{"KM", 0, "0.00"}, Case{"ML", 1609.344, "1.00"}, Case{"ML", 4023.36, "2.50"}})
        EXPECT_EQ(PedometerViewController::distanceText(c.unit, c.metres), c.shown) << c.unit << " " << c.metres;
}

TEST(Pedometer, LiveUpdateShowsStepsAndTheUnit) {
    PedometerFixture f;
    // "Value" is the key the goal label reads, so the last label shows 8000.
    platform::UserDefaults::standard().setString("8000", "Value");
    auto* screen = f.open();
    ASSERT_TRUE(screen);
    // Date, steps caption, steps, total caption, distance caption, distance, unit, goal caption, goal.
    using Texts = std::vector<std::string>;
    const std::string today = "Sat,01 Mar 2025";
    EXPECT_EQ(labelTexts(*screen->view()),
              (Texts{today, "Steps", "", "TotalSteps", "Distance", "Dist", "", "Goal", "8000"}));
    // The first figure is the steps and the second the metres: 2500 m with no unit stored is shown
    // in miles, 2500 / 1609.344 ≈ 1.55.
    f.sim.deliverLive(4321, 2500);
    f.t.runUntilIdle();
    EXPECT_EQ(labelTexts(*screen->view()),
              (Texts{today, "Steps", "4321", "TotalSteps", "Distance", "1.55", "ML", "Goal", "8000"}))
        << "no unit stored: miles";
    // The unit is read again at each live figure, so the next delivery shows 2.50 KM without the
    // screen being reopened.
    platform::UserDefaults::standard().setString("KM", "Unit");
    f.sim.deliverLive(4400, 2500);
    f.t.runUntilIdle();
    EXPECT_EQ(labelTexts(*screen->view()),
              (Texts{today, "Steps", "4400", "TotalSteps", "Distance", "2.50", "KM", "Goal", "8000"}));
}

TEST(Pedometer, AsksForTheSevenDaysBeforeToday) {
    PedometerFixture f;
    f.open();
    const auto& queries = f.sim.queries();
    // One query a day for seven days, none for today itself.
    ASSERT_EQ(queries.size(), 7u);
    std::vector<std::string> days;
    for (const auto& [from, to] : queries) {
        days.push_back(platform::formatDateWithPattern(from, "dd/MM/yyyy HH:mm:ss"));
        // In UTC every day spans midnight to 23:59:59, 86399 seconds after its start; the first
        // query is yesterday and each following one is a day earlier.
        EXPECT_EQ(to - from, 86399);
    }
    EXPECT_EQ(days, (std::vector<std::string>{"28/02/2025 00:00:00", "27/02/2025 00:00:00", "26/02/2025 00:00:00",
                                              "25/02/2025 00:00:00", "24/02/2025 00:00:00", "23/02/2025 00:00:00",
                                              "22/02/2025 00:00:00"}));
}

// Around the changes of daylight-saving time the week is still the seven
// calendar days before today: on the day after a 23-hour day, and late on a
// 25-hour day, as on any other day.
TEST(Pedometer, TheWeekIsTheSevenCalendarDaysBeforeTodayAcrossDaylightSaving) {
    struct Case {
        const char* when;
        double now;
        std::vector<std::string> days;
    };
    const std::vector<Case> cases = {
        // 2025-03-30 had 23 hours in Berlin.
        {"00:10 on the day after the short day", 1743372600,  // 2025-03-30 22:10 UTC = 03-31 00:10 local
         {"30/03", "29/03", "28/03", "27/03", "26/03", "25/03", "24/03"}},
        {"23:30 on the short day", 1743370200,  // 2025-03-30 21:30 UTC
         {"29/03", "28/03", "27/03", "26/03", "25/03", "24/03", "23/03"}},
        // 2025-10-26 had 25 hours in Berlin.
        {"23:30 on the long day", 1761517800,  // 2025-10-26 22:30 UTC
         {"25/10", "24/10", "23/10", "22/10", "21/10", "20/10", "19/10"}},
        {"00:10 on the long day", 1761430200,  // 2025-10-25 22:10 UTC = 10-26 00:10 local
         {"25/10", "24/10", "23/10", "22/10", "21/10", "20/10", "19/10"}},
        {"00:10 on the day after the long day", 1761520200,  // 2025-10-26 23:10 UTC
         {"26/10", "25/10", "24/10", "23/10", "22/10", "21/10", "20/10"}},
    };
    // Each case has its own fixture, set to that case's instant in UTC, and then switches to
    // Berlin before open(), so midnight and the list of days come from Berlin's local calendar.
    for (const Case& c : cases) {
        PedometerFixture f(c.now);
        platform::Device::current().setTimeZone("Europe/Berlin");
        f.open();
        std::vector<std::string> days;
        for (const auto& [from, to] : f.sim.queries()) {
            // Each query runs from the day's midnight to its 23:59:59, local time.
            EXPECT_EQ(platform::formatDateWithPattern(from, "HH:mm:ss"), "00:00:00") << c.when;
            // Comparing local times rather than to - from lets a day have 23 or 25 hours: in the
            // last case 26/10 runs from its midnight to 23:59:59 local, 89999 seconds.
            EXPECT_EQ(platform::formatDateWithPattern(to, "dd/MM HH:mm:ss"),
                      platform::formatDateWithPattern(from, "dd/MM") + " 23:59:59")
                << c.when;
            days.push_back(platform::formatDateWithPattern(from, "dd/MM"));
        }
        EXPECT_EQ(days, c.days) << c.when;
    }
}

TEST(Pedometer, HistoryKeepsTheOrderOfArrivalAndTheCalendarYear) {
    PedometerFixture f(1767268800);  // 2026-01-01 12:00:00 UTC
    // With answers held, the seven queries stay pending until answer(i) settles the i-th one still
    // pending, which lets the test choose the order of arrival.
    f.sim.holdAnswers = true;
    f.sim.setDay(1, 100);
    f.sim.setDay(2, 200);
    f.sim.setDay(3, 300);
    auto* screen = f.open();
    ASSERT_EQ(f.sim.pendingQueries().size(), 7u);
    // The pending list runs from yesterday backwards, so index 2 is 29/12 (300); after it leaves,
    // index 0 is yesterday, 31/12 (100), and then 30/12 (200).
    ASSERT_TRUE(f.sim.answer(2));  // three days ago
    ASSERT_TRUE(f.sim.answer(0));  // yesterday
    ASSERT_TRUE(f.sim.answer(0));  // two days ago
    f.t.runUntilIdle();
    auto& defaults = platform::UserDefaults::standard();
    // Date and Steps keep only the last answer, here 30/12 with 200.
    EXPECT_EQ(defaults.stringForKey("Date"), "30/12/2025") << "the day answered last";
    EXPECT_EQ(defaults.stringForKey("Steps"), "200");

    screen->report();
    f.t.runUntilIdle();
    auto* history = dynamic_cast<TableViewController*>(f.t.topScreen());
    ASSERT_TRUE(history);
    using Rows = std::vector<std::pair<std::string, std::string>>;
    // Rows follow arrival, not date, and each row's date carries its own year, 2025, although
    // today is in 2026.
    EXPECT_EQ(historyRows(*history), (Rows{{"29/12/2025", "300"}, {"31/12/2025", "100"}, {"30/12/2025", "200"}}));
    auto* table = host::findTopmost<ui::TableView>(*history->view());
    ASSERT_TRUE(table);
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2})->height(), 80);
    // A copy of the lists as they stood: a later answer does not reach the open history.
    ASSERT_TRUE(f.sim.answer(0));
    f.t.runUntilIdle();
    EXPECT_EQ(historyRows(*history).size(), 3u);
}

TEST(Pedometer, FailingDaysShowOneErrorPerAppearance) {
    PedometerFixture f;
    // All seven days fail, but only one "Error" alert appears and the history stays empty.
    for (int day = 1; day <= 7; ++day) f.sim.setDayFailure(day, "Motion access refused");
    auto* screen = f.open();
    f.t.runUntilIdle();
    EXPECT_EQ(alertTitles(f.t), std::vector<std::string>{"Error"});
    screen->report();
    f.t.runUntilIdle();
    auto* history = dynamic_cast<TableViewController*>(f.t.topScreen());
    ASSERT_TRUE(history);
    EXPECT_TRUE(historyRows(*history).empty());
}

TEST(Pedometer, OneStepCounterRunsAndStopsWhenTheScreenGoes) {
    PedometerFixture f;
    auto* screen = f.open();
    // liveCount is the number of live step counters running in the simulator; one runs while the
    // screen is shown.
    EXPECT_EQ(f.sim.liveCount(), 1u);
    screen->settings();
    f.t.runUntilIdle();
    EXPECT_EQ(f.sim.liveCount(), 0u) << "covered by the settings screen";
    auto* settings = dynamic_cast<SettingsViewController*>(f.t.topScreen());
    ASSERT_TRUE(settings);
    settings->back();
    f.t.runUntilIdle();
    EXPECT_EQ(f.sim.liveCount(), 1u) << "a new counter on appearing again";
    screen->Back();
    f.t.runUntilIdle();
    EXPECT_EQ(f.sim.liveCount(), 0u);
}

// 2025-03-01 23:50:00 UTC, a Saturday ten minutes before midnight.
constexpr double kSaturdayLate = kFirstOfMarch + 11 * 3600 + 50 * 60;

// The first start of each query, as "dd/MM" (the days asked, in order).
std::vector<std::string> queriedDays(const platform::PedometerSimulator& sim, std::size_t from) {
    std::vector<std::string> days;
    // Starting at `from` skips earlier weeks: each week adds seven queries, so index 7 is the
    // first query made after midnight.
    for (std::size_t i = from; i < sim.queries().size(); ++i)
        days.push_back(platform::formatDateWithPattern(sim.queries()[i].first, "dd/MM"));
    return days;
}

// The date label and the step label of the screen.
std::pair<std::string, std::string> dateAndSteps(PedometerViewController& screen) {
    auto texts = labelTexts(*screen.view());
    // Index 0 is the date label and index 2 the step figure, in labelTexts order.
    return {texts.at(0), texts.at(2)};
}

TEST(Pedometer, PastMidnightTheShownScreenCountsTheNewDayAndAsksForItsWeek) {
    PedometerFixture f(kSaturdayLate);
    auto* screen = f.open();
    ASSERT_TRUE(screen);
    // 599 s after 23:50:00 is 23:59:59, still Saturday; the next second is midnight.
    f.t.advance(599);
    EXPECT_EQ(dateAndSteps(*screen).first, "Sat,01 Mar 2025");
    ASSERT_EQ(f.sim.queries().size(), 7u);

    // Set before midnight, so the new week's first query, for Saturday, is answered with 9000.
    f.sim.setDay(1, 9000);  // Saturday, once it is yesterday
    f.t.advance(1);
    EXPECT_EQ(dateAndSteps(*screen).first, "Sun,02 Mar 2025");
    EXPECT_EQ(queriedDays(f.sim, 7),
              (std::vector<std::string>{"01/03", "28/02", "27/02", "26/02", "25/02", "24/02", "23/02"}));
    EXPECT_EQ(f.sim.liveCount(), 1u) << "Saturday's counter stopped";
    // Today's count alone: a counter from Saturday's start would add its 9000.
    f.sim.deliverLive(300, 200);
    f.t.runUntilIdle();
    // The new day's counter starts at Sunday's midnight, so 300 is shown alone and not as 9300.
    EXPECT_EQ(dateAndSteps(*screen).second, "300");
    screen->report();
    f.t.runUntilIdle();
    auto* history = dynamic_cast<TableViewController*>(f.t.topScreen());
    ASSERT_TRUE(history);
    ASSERT_FALSE(historyRows(*history).empty());
    EXPECT_EQ(historyRows(*history).front(), (std::pair<std::string, std::string>{"01/03/2025", "9000"}));

    // Covered, the screen counts nothing and has no midnight; uncovered, it
    // counts the day it appears on.
    f.t.advance(86400);
    // A day goes by while the history covers the screen, and no query is made.
    EXPECT_EQ(f.sim.queries().size(), 14u);
    history->back();
    f.t.runUntilIdle();
    EXPECT_EQ(dateAndSteps(*screen).first, "Mon,03 Mar 2025");
    // The week, and Monday's count so far (the labels showed Sunday's).
    ASSERT_EQ(f.sim.queries().size(), 22u);
    EXPECT_EQ(f.sim.queries().back().first, platform::startOfDay(platform::currentDate()));
    screen->Back();
    f.t.runUntilIdle();
    f.t.advance(86400);
    // After Back the screen is closed; a whole day brings neither queries nor a counter.
    EXPECT_EQ(f.sim.queries().size(), 22u) << "nothing comes to a closed screen";
    EXPECT_EQ(f.sim.liveCount(), 0u);
}

TEST(Pedometer, BackFromTheBackgroundOnANewDayTheCountStartsAgainAsTheAppBecomesActive) {
    PedometerFixture f(kSaturdayLate);
    auto* screen = f.open();
    ASSERT_TRUE(screen);
    auto& app = f.t.application();
    // Away and back on the same day: the count goes on.
    app.enterBackground();
    // 23:51, still Saturday: coming back adds no queries.
    f.t.advance(60);
    app.enterForeground();
    f.t.runUntilIdle();
    EXPECT_EQ(f.sim.queries().size(), 7u);

    // Away over midnight (suspended, nothing of the app's runs meanwhile).
    app.enterBackground();
    // Another 1200 s ends at 00:11 on Sunday; the date label changes as the app becomes active,
    // before the run loop has run.
    f.t.advance(1200);
    f.sim.setDay(1, 9000);
    app.enterForeground();
    EXPECT_EQ(dateAndSteps(*screen).first, "Sun,02 Mar 2025") << "as the app becomes active";
    f.t.runUntilIdle();
    // One new week, 7 + 7, and not a second one from both the foreground and the midnight timer.
    ASSERT_EQ(f.sim.queries().size(), 14u) << "once";
    EXPECT_EQ(queriedDays(f.sim, 7).front(), "01/03");
    EXPECT_EQ(f.sim.liveCount(), 1u);
    f.sim.deliverLive(300, 200);
    f.t.runUntilIdle();
    EXPECT_EQ(dateAndSteps(*screen).second, "300");
}

TEST(Pedometer, SettingTheCalendarMovesTheScreensMidnight) {
    PedometerFixture f;  // Saturday noon
    auto* screen = f.open();
    ASSERT_TRUE(screen);
    // Later the same day: the count goes on, and the day ends a minute on.
    platform::setCurrentDate(kSaturdayLate + 9 * 60);
    f.t.runUntilIdle();
    EXPECT_EQ(f.sim.queries().size(), 7u);
    f.t.advance(59);
    EXPECT_EQ(dateAndSteps(*screen).first, "Sat,01 Mar 2025");
    f.t.advance(1);
    EXPECT_EQ(dateAndSteps(*screen).first, "Sun,02 Mar 2025");
    EXPECT_EQ(f.sim.queries().size(), 14u);
    // Set to another day: the count starts again at once.
    platform::setCurrentDate(kFirstOfMarch + 5 * 86400);
    EXPECT_EQ(dateAndSteps(*screen).first, "Thu,06 Mar 2025");
    f.t.runUntilIdle();
    ASSERT_EQ(f.sim.queries().size(), 21u);
    EXPECT_EQ(queriedDays(f.sim, 14).front(), "05/03");
    EXPECT_EQ(f.sim.liveCount(), 1u);
}

// The date, step and distance labels of the screen.
std::vector<std::string> dateStepsDistance(PedometerViewController& screen) {
    auto texts = labelTexts(*screen.view());
    return {texts.at(0), texts.at(2), texts.at(5)};
}

TEST(Pedometer, WhenTheDayTurnsWithTheScreenOpenTheCountAndDistanceAreTheNewDays) {
    using Texts = std::vector<std::string>;
    // 6400 m in miles (no unit stored) is 3.98.
    const Texts saturday{"Sat,01 Mar 2025", "9000", "3.98"};
    struct Case {
        const char* name;
        // Brings the day about with the screen open, ten minutes before midnight.
        std::function<void(PedometerFixture&, PedometerViewController&)> turn;
        Texts shown;
    };
    // Distances below are in miles: 180 m gives 0.11, 900 m gives 0.56, 15 m gives 0.01 and 1000 m
    // gives 0.62.
    const Case cases[] = {
        {"midnight while shown",
         [&](PedometerFixture& f, PedometerViewController& screen) {
             f.t.advance(599);
             EXPECT_EQ(dateStepsDistance(screen), saturday) << "a second before midnight";
             f.t.advance(1);
         },
         {"Sun,02 Mar 2025", "0", "0.00"}},
        {"back from the background at 00:10, 250 steps walked since midnight",
         [](PedometerFixture& f, PedometerViewController&) {
             f.t.application().enterBackground();
             f.t.advance(1200);
             // setDay(0, ...) gives today's figure, steps then metres, returned when Sunday's
             // count is asked for on coming back.
             f.sim.setDay(0, 250, 180);
             f.t.application().enterForeground();
         },
         {"Sun,02 Mar 2025", "250", "0.11"}},
        {"the clock set two days on",
         [](PedometerFixture& f, PedometerViewController&) {
             // Set before the clock jumps, so Monday's count is answered with 1200 steps and 900
             // m.
             f.sim.setDay(0, 1200, 900);
             platform::setCurrentDate(kSaturdayLate + 2 * 86400);
         },
         {"Mon,03 Mar 2025", "1200", "0.56"}},
        {"uncovered at 00:10 (its settings screen over it at midnight)",
         [](PedometerFixture& f, PedometerViewController& screen) {
             screen.settings();
             f.t.runUntilIdle();
             f.t.advance(1200);
             auto* settings = dynamic_cast<SettingsViewController*>(f.t.topScreen());
             ASSERT_TRUE(settings);
             settings->back();
         },
         {"Sun,02 Mar 2025", "0", "0.00"}},
        {"a step after midnight comes before the counter's figure",
         [](PedometerFixture& f, PedometerViewController& screen) {
             f.sim.holdAnswers = true;
             f.t.advance(600);
             // At midnight the labels show nought while the query for today's count is still held.
             EXPECT_EQ(dateStepsDistance(screen), (Texts{"Sun,02 Mar 2025", "0", "0.00"}))
                 << "nought while the counter is asked";
             // The live figure of 20 arrives before the held answer of 5 and is the one kept on
             // screen.
             f.sim.deliverLive(20, 15);
             f.t.runUntilIdle();
             f.sim.setDay(0, 5, 3);
             // answer(0) returns false once no query is pending, which ends the loop.
             while (f.sim.answer(0)) {
             }
         },
         {"Sun,02 Mar 2025", "20", "0.01"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PedometerFixture f(kSaturdayLate);
        auto* screen = f.open();
        ASSERT_TRUE(screen);
        f.sim.deliverLive(9000, 6400);
        f.t.runUntilIdle();
        ASSERT_EQ(dateStepsDistance(*screen), saturday);
        c.turn(f, *screen);
        f.t.runUntilIdle();
        EXPECT_EQ(dateStepsDistance(*screen), c.shown);
        // Later steps of the new day count as before.
        f.sim.deliverLive(1300, 1000);
        f.t.runUntilIdle();
        EXPECT_EQ(dateStepsDistance(*screen), (Texts{c.shown.at(0), "1300", "0.62"}));
    }
}

TEST(Pedometer, CommandShowsANoticeWithoutDistance) {
    PedometerFixture f;
    // Without distance the command shows a "Message" notice and the main screen stays on top.
    f.sim.distanceAvailable = false;
    f.t.navigate("pedometer:");
    f.t.runUntilIdle();
    EXPECT_EQ(alertTitles(f.t), std::vector<std::string>{"Message"});
    EXPECT_EQ(f.t.topScreen(), &f.t.mainScreen());
}

TEST(PedometerSettings, GoalLengthRule) {
    struct Case {
        const char* newText;  // the whole text the change would leave
        bool allowed;
    };
    // The whole resulting text is judged: six digits pass and a seventh digit does not; the é and
    // trailing newline cases fix how such characters count.
    for (const Case c : {Case{"1234567", false}, Case{"123489", true}, Case{"123456é", false},
                         Case{"123456\n", true}, Case{"12345é", true}, Case{"", true}})
        EXPECT_EQ(SettingsViewController::goalChangeAllowed(c.newText), c.allowed) << "'" << c.newText << "'";
}

TEST(PedometerSettings, SegmentColoursFollowTheChoiceAndBackStoresTheUnit) {
    PedometerFixture f;
    const ui::Color blue = ui::Color::rgba(0, 0.6313725, 0.8823529, 1), grey = ui::Color::rgba(0.4, 0.4, 0.4, 1);
    // Presented straight from the main screen with a default Launch, not from the pedometer
    // screen.
    auto settings = std::make_shared<SettingsViewController>(SettingsViewController::Launch{});
    f.t.mainScreen().presentViewController(settings, false);
    f.t.runUntilIdle();
    auto* segment = host::findTopmost<ui::SegmentedControl>(*settings->view());
    auto* goalField = host::findTopmost<ui::TextField>(*settings->view());
    ASSERT_TRUE(segment && goalField);
    // With no unit stored, segment 1 is selected, which matches the miles shown by default on the
    // pedometer screen.
    EXPECT_EQ(segment->selectedSegmentIndex(), 1) << "no unit stored";
    EXPECT_EQ(segment->subviews()[0]->backgroundColor(), blue);
    ASSERT_TRUE(segment->tapSegment(0));
    EXPECT_EQ(segment->subviews()[0]->backgroundColor(), grey);
    EXPECT_EQ(segment->subviews()[1]->backgroundColor(), blue);
    // Seven digits are refused whole, so the field stays empty instead of being cut to six.
    goalField->type("1234567");
    EXPECT_EQ(goalField->text, "");
    goalField->type("8000");
    settings->save();
    settings->back();
    auto& defaults = platform::UserDefaults::standard();
    // After segment 0, save and back, Unit holds "KM" and Value the goal, the keys the pedometer
    // screen reads.
    EXPECT_EQ(defaults.stringForKey("Unit"), "KM");
    EXPECT_EQ(defaults.stringForKey("Value"), "8000");
}

}  // namespace
}  // namespace tovimar::test
