/*
 * Tests the platform Application: the order of life-cycle callbacks, and opening URLs from outside
 * and to other apps. They cover local notices that are scheduled, shown, stored across restarts
 * and moved by the calendar. They also cover remote-control events, background tasks,
 * ApplicationMain and its drivers, and suspension in the background. LoggingDelegate writes each
 * delegate call as a line, so a test checks the order by comparing whole logs. The fixture's
 * makeEnvironment stands for the system starting again. platform::setCurrentDate moves the
 * device's calendar while the loop's clock stands still, which is how the tests make notice dates
 * pass.
 */
#include <limits>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AudioSession.h"
#include "platform/services/BackupExclusion.h"
#include "platform/text/Locale.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using platform::Url;
using uitest::UiTest;

namespace {

using Log = std::vector<std::string>;

// Lines ending in "?" mark a callback that came in an unexpected application state, so a
// comparison with the expected log catches it. handleNewer and handleOlder are what the two URL
// entries answer.
struct LoggingDelegate : ApplicationDelegate {
    Log log;
    bool handleNewer = false;
    bool handleOlder = false;
    // The launch line records whether the app already counts as active at launch; a notice found
    // in the launch options adds a second line.
    bool didFinishLaunchingWithOptions(Application& app, const Json& options) override {
        log.push_back(std::string("launch ") + (app.state() == ApplicationState::Active ? "active" : "inactive"));
        if (auto n = launchLocalNotification(options)) log.push_back("launch with " + n->alertBody);
        return true;
    }
    void applicationWillResignActive(Application&) override { log.push_back("willResignActive"); }
    void applicationDidEnterBackground(Application& app) override {
        log.push_back(std::string("didEnterBackground") + (app.state() == ApplicationState::Background ? "" : "?"));
    }
    void applicationWillEnterForeground(Application&) override { log.push_back("willEnterForeground"); }
    void applicationDidBecomeActive(Application& app) override {
        log.push_back(std::string("didBecomeActive") + (app.state() == ApplicationState::Active ? "" : "?"));
    }
    void applicationWillTerminate(Application&) override { log.push_back("willTerminate"); }
    bool openURL(Application&, const Url& url, const std::string& source, const Json&) override {
        log.push_back("openURL " + url.absoluteString() + " from " + source);
        return handleNewer;
    }
    bool handleOpenURL(Application&, const std::optional<Url>& url) override {
        log.push_back("handleOpenURL " + (url ? url->absoluteString() : std::string("none")));
        return handleOlder;
    }
    void didReceiveLocalNotification(Application& app, const LocalNotification& n) override {
        log.push_back("local " + n.alertBody);
        stateAtLastNotice = app.state();
    }
    // Starts at Background, so a test that expects Inactive fails if no notice arrived.
    ApplicationState stateAtLastNotice = ApplicationState::Background;
    void didRegisterUserNotificationSettings(Application&, unsigned types) override {
        log.push_back("settings " + std::to_string(types));
    }
};

// Answering canBecomeFirstResponder with true makes this application a receiver of remote-control
// events; the subtypes it gets are kept in order.
class RemoteApplication : public Application {
public:
    bool canBecomeFirstResponder() const override { return true; }
    void remoteControlReceivedWithEvent(const RemoteControlEvent& e) override { received.push_back(e.subtype); }
    std::vector<int> received;
};

}  // namespace

class App : public UiTest {
protected:
    // The base SetUp runs first; each test then gets a fresh delegate, with an empty log, on the
    // shared application.
    void SetUp() override {
        UiTest::SetUp();
        delegate = std::make_shared<LoggingDelegate>();
        Application::shared().setDelegate(delegate);
    }
    Application& app() { return Application::shared(); }
    std::shared_ptr<LoggingDelegate> delegate;
};

// The second enterBackground logs nothing, since the app is already there. terminate from the
// foreground logs only willTerminate, with no resign or background step.
TEST_F(App, LifeCycleCallsTheDelegateInOrder) {
    EXPECT_TRUE(app().launch());
    app().enterBackground();
    app().enterBackground();  // already there
    app().enterForeground();
    app().terminate();
    EXPECT_EQ(delegate->log, (Log{"launch inactive", "didBecomeActive", "willResignActive", "didEnterBackground",
                                  "willEnterForeground", "didBecomeActive", "willTerminate"}));
    EXPECT_TRUE(app().terminated());
}

// install replaces the shared application, and className follows the installed subclass.
TEST_F(App, InstalledApplicationIsTheSharedOneAndTheClassNameIsItsOwn) {
    EXPECT_EQ(app().className(), "Application");
    auto custom = std::make_shared<RemoteApplication>();
    Application::install(custom);
    EXPECT_EQ(&Application::shared(), custom.get());
    EXPECT_EQ(Application::shared().className(), "RemoteApplication");
}

// When the newer entry answers false, the older one is asked as well. The source defaults to
// empty, hence the trailing "from ". Once the newer entry answers true, the older one is not
// asked.
TEST_F(App, OpeningFromOutsideTriesTheNewerEntryFirst) {
    auto url = Url::parse("myapp://page?x=1");
    EXPECT_FALSE(app().openFromOutside(url, "com.other"));
    EXPECT_EQ(delegate->log, (Log{"openURL myapp://page?x=1 from com.other", "handleOpenURL myapp://page?x=1"}));
    delegate->log.clear();
    delegate->handleNewer = true;
    EXPECT_TRUE(app().openFromOutside(url));
    EXPECT_EQ(delegate->log, (Log{"openURL myapp://page?x=1 from "}));
    delegate->log.clear();
    delegate->handleOlder = true;
    EXPECT_TRUE(app().openFromOutside(std::nullopt));  // no URL: only the older entry hears it
    EXPECT_EQ(delegate->log, (Log{"handleOpenURL none"}));
}

// Seven of the ten URLs have schemes the application opens, and https matches in capitals, so
// seven are recorded in order. A scheme added later also matches regardless of case, as "SKYPE"
// does for skype.
TEST_F(App, OpensOnlyKnownSchemesAndRecordsWhatItOpens) {
    struct Case {
        const char* url;
        bool opens;
    };
    for (const Case& c :
         {Case{"http://example.com/a", true}, Case{"HTTPS://example.com", true}, Case{"mailto:a@example.com", true},
          Case{"tel:123", true}, Case{"sms:123", true}, Case{"itms-apps://itunes.example/app", true},
          Case{"maps:q=x", true}, Case{"skype:someone?call", false}, Case{"fb://profile", false},
          Case{"relative/path", false}}) {
        SCOPED_TRACE(c.url);
        auto url = Url::parse(c.url);
        ASSERT_TRUE(url);
        EXPECT_EQ(app().canOpenURL(*url), c.opens);
        EXPECT_EQ(app().openURL(*url), c.opens);
    }
    EXPECT_EQ(app().openedURLs().size(), 7u);
    EXPECT_EQ(events("open").front(), "http://example.com/a");
    app().addOpenableScheme("SKYPE");
    EXPECT_TRUE(app().openURL(*Url::parse("skype:someone?call")));
    app().removeOpenableScheme("tel");
    EXPECT_FALSE(app().canOpenURL(*Url::parse("tel:1")));
}

// Every set is recorded in order, zero included.
TEST_F(App, BadgeIsRecorded) {
    app().setApplicationIconBadgeNumber(3);
    app().setApplicationIconBadgeNumber(0);
    EXPECT_EQ(app().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(events("badge"), (std::vector<std::string>{"3", "0"}));
}

// Fire dates are seconds on the loop's clock. Advancing 9 is one short of 10, and the next second
// delivers "Store opens" to the active app; the delivered one-off leaves one notice scheduled.
TEST_F(App, DueLocalNotificationsReachAnActiveAppThroughItsDelegate) {
    app().launch();
    delegate->log.clear();
    LocalNotification soon;
    soon.alertBody = "Store opens";
    soon.fireDate = 10;
    LocalNotification weekly;
    weekly.alertBody = "Weekly";
    weekly.fireDate = 30;
    weekly.repeatInterval = 1 << 13;
    app().scheduleLocalNotification(soon);
    app().scheduleLocalNotification(weekly);
    EXPECT_EQ(events("notification"),
              (std::vector<std::string>{"\"Store opens\" at 10", "\"Weekly\" at 30 repeat 8192"}));

    loop().advance(9);
    EXPECT_TRUE(delegate->log.empty());
    loop().advance(1);
    EXPECT_EQ(delegate->log, Log{"local Store opens"});
    EXPECT_EQ(app().scheduledLocalNotifications().size(), 1u);

    // In the background the system shows it; the delegate does not hear it.
    app().enterBackground();
    delegate->log.clear();
    // In the background the clock reaches 35, past Weekly's 30. The system shows it, and because
    // it repeats it is kept, with its date moved to 30 + 7 * 86400.
    loop().advance(25);
    EXPECT_TRUE(delegate->log.empty());
    EXPECT_EQ(events("notification-shown"), std::vector<std::string>{"Weekly"});
    ASSERT_EQ(app().scheduledLocalNotifications().size(), 1u);  // repeats: kept, a week on
    EXPECT_DOUBLE_EQ(app().scheduledLocalNotifications()[0].fireDate, 30 + 7 * 86400);

    // With everything cancelled, eight days in the foreground bring nothing.
    app().cancelAllLocalNotifications();
    app().enterForeground();
    loop().advance(8 * 86400);
    EXPECT_EQ(std::count(delegate->log.begin(), delegate->log.end(), "local Weekly"), 0);
}

// Every notice carries the same userInfo, so a test can compare a stored notice's userInfo with
// that of any other notice made here.
LocalNotification notice(const std::string& text, double fireDate, int repeatInterval = 0) {
    LocalNotification n;
    n.alertBody = text;
    n.fireDate = fireDate;
    n.repeatInterval = repeatInterval;
    n.userInfo = {{"kind", "geofence"}, {"url", "http://x.example"}};
    return n;
}

// As a device does: the app, back from the background, hears the notice the
// user tapped while it is still inactive, and only then becomes active (so
// what the notice opens is there before the app's became-active steps).
TEST_F(App, ANoticeTappedInTheBackgroundReachesTheAppBeforeItBecomesActive) {
    // The notice is presented at once while the app is in the background, so the system shows it.
    // Opening it gives willEnterForeground, then the notice while inactive, then didBecomeActive.
    app().launch();
    app().enterBackground();
    app().presentLocalNotificationNow(notice("Store opens", 0));
    ASSERT_EQ(app().shownLocalNotifications().size(), 1u);
    delegate->log.clear();
    ASSERT_TRUE(app().openShownLocalNotification(0));
    EXPECT_EQ(delegate->log, (Log{"willEnterForeground", "local Store opens", "didBecomeActive"}));
    EXPECT_EQ(delegate->stateAtLastNotice, ApplicationState::Inactive);
    EXPECT_EQ(app().state(), ApplicationState::Active);
}

TEST_F(App, ScheduledNoticesOutliveTheAppAndThoseDueMeanwhileAreShownAsTheSystemStarts) {
    app().launch();
    // This run's calendar stands a day before the next start's.
    platform::setCurrentDate(platform::currentDate() - 86400);
    app().scheduleLocalNotification(notice("Came due", 10));
    app().scheduleLocalNotification(notice("Tomorrow", 2 * 86400));
    app().scheduleLocalNotification(notice("Weekly", 30, 1 << 13));
    loop().runUntilIdle();
    app().terminate();

    // At this start "Came due" (10) and Weekly (30) lie in the past and are shown. "Tomorrow" at 2
    // * 86400 is now 86400 ahead. Weekly's next beat, 30 + 7 * 86400, is 6 * 86400 + 30 ahead.
    makeEnvironment("iphone6");  // the system starts again, a day later
    auto later = std::make_shared<LoggingDelegate>();
    app().setDelegate(later);
    // The new application has not launched, yet it already holds what the system showed while the
    // app was not running.
    EXPECT_FALSE(app().launched());
    const auto& shown = app().shownLocalNotifications();
    EXPECT_EQ(events("notification-shown"), (Log{"Came due", "Weekly"}));
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].userInfo, notice("", 0).userInfo);  // the whole notice is kept
    const auto& scheduled = app().scheduledLocalNotifications();
    ASSERT_EQ(scheduled.size(), 2u);
    EXPECT_EQ(scheduled[0].alertBody, "Tomorrow");
    EXPECT_NEAR(scheduled[0].fireDate, 86400, 1e-6);  // a day on from this start
    EXPECT_EQ(scheduled[1].alertBody, "Weekly");
    EXPECT_NEAR(scheduled[1].fireDate, 6 * 86400 + 30, 1e-6);  // its next beat

    // A tap on a shown notice launches the app with it in the launch options;
    // the notice callback does not hear it.
    ASSERT_TRUE(app().openShownLocalNotification(0));
    // Opening shown[0] launches the app with the notice in its options, so the log has "launch
    // with Came due" and no "local" line.
    EXPECT_EQ(later->log, (Log{"launch inactive", "launch with Came due", "didBecomeActive"}));
    EXPECT_EQ(events("notification-opened"), Log{"Came due"});
    // A day on the loop's clock reaches "Tomorrow", which is delivered to the now active app.
    loop().advance(86400);
    EXPECT_EQ(later->log.back(), "local Tomorrow");

    // What was opened, delivered or cancelled stays gone at the next start.
    app().cancelAllLocalNotifications();
    loop().runUntilIdle();
    // At this start the opened notice and the cancelled ones are gone. Weekly, shown but never
    // opened, stays in the shown list, and nothing is shown anew.
    makeEnvironment("iphone6");
    ASSERT_EQ(app().shownLocalNotifications().size(), 1u);
    EXPECT_TRUE(events("notification-shown").empty());
    EXPECT_EQ(app().shownLocalNotifications()[0].alertBody, "Weekly");
    EXPECT_TRUE(app().scheduledLocalNotifications().empty());
}

TEST_F(App, SettingTheCalendarBringsTheNoticesItPassesAndTheOthersKeepTheirDates) {
    app().launch();
    delegate->log.clear();
    app().scheduleLocalNotification(notice("In an hour", 3600));
    app().scheduleLocalNotification(notice("Tomorrow", 86400));
    loop().runUntilIdle();

    // The device's clock moves on two hours: the first notice's date has passed.
    platform::setCurrentDate(platform::currentDate() + 7200);
    // After the calendar moves on 7200 seconds, "In an hour" (3600) has passed and reaches the
    // active app on the next run. "Tomorrow" stays at 86400 on the calendar, which is 86400 - 7200
    // on the loop's clock.
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log, Log{"local In an hour"});
    ASSERT_EQ(app().scheduledLocalNotifications().size(), 1u);
    EXPECT_DOUBLE_EQ(app().scheduledLocalNotifications()[0].fireDate, 86400 - 7200);
    // Set back an hour: the other comes at its calendar date, not before.
    platform::setCurrentDate(platform::currentDate() - 3600);
    // Set back an hour, the calendar is 3600 ahead of the start, so "Tomorrow" is due at 86400 -
    // 3600 on the loop's clock. Advancing one second short of that delivers nothing; the last
    // second delivers it.
    loop().advance(86400 - 3600 - 1);
    EXPECT_EQ(delegate->log, Log{"local In an hour"});
    loop().advance(1);
    EXPECT_EQ(delegate->log, (Log{"local In an hour", "local Tomorrow"}));
}

// Notices that come due together are shown once each, in the order they were
// scheduled; those still to come and the repeating ones keep theirs.
TEST_F(App, NoticesDueTogetherAreShownOnceInOrderAndTheOthersKeepTheirOrder) {
    // Scheduling order is A, B, C, D, E, with dates 10, 100, 20 (hourly), 30 and 200. The app is
    // never launched here, so due notices are shown by the system.
    const double hour = 3600;
    for (const auto& n : {notice("A", 10), notice("B", 100), notice("C", 20, 1 << 5), notice("D", 30), notice("E", 200)})
        app().scheduleLocalNotification(n);
    loop().runUntilIdle();
    // The device's clock moves on 50 seconds: A, C and D have come due.
    platform::setCurrentDate(platform::currentDate() + 50);
    loop().runUntilIdle();
    // After 50 seconds A, C and D are due and are shown in scheduling order. B and E stay, and C
    // moves an hour on, to 20 + 3600, which is 20 + 3600 - 50 on the loop's clock. The list keeps
    // scheduling order, not date order.
    EXPECT_EQ(events("notification-shown"), (Log{"A", "C", "D"}));
    Log left;
    for (const auto& n : app().scheduledLocalNotifications()) left.push_back(n.alertBody);
    EXPECT_EQ(left, (Log{"B", "C", "E"}));
    EXPECT_DOUBLE_EQ(app().scheduledLocalNotifications()[1].fireDate, 20 + hour - 50) << "the hourly one, an hour on";
    // The next hour brings B at 50 and E at 150 on the loop's clock, then C at 3570: six shown in
    // all.
    loop().advance(hour);
    EXPECT_EQ(events("notification-shown"), (Log{"A", "C", "D", "B", "E", "C"}));
    EXPECT_EQ(app().shownLocalNotifications().size(), 6u);
}

// A notice scheduled after another comes at its own date when that is
// earlier; one whose fire date is no number comes at once, and once even when
// it repeats (it has no next date).
TEST_F(App, AnEarlierNoticeComesFirstAndOneWithoutADateComesAtOnce) {
    // NaN compares false with every date, and such notices are expected at once. A repeating one
    // without a date has no next date, so it comes only once. "Sooner" comes before "Later" by
    // date, though it was scheduled second.
    const double noDate = std::numeric_limits<double>::quiet_NaN();
    for (const auto& n : {notice("Later", 100), notice("Sooner", 10), notice("No date", noDate),
                          notice("No date, hourly", noDate, 1 << 5)})
        app().scheduleLocalNotification(n);
    loop().runUntilIdle();
    EXPECT_EQ(events("notification-shown"), (Log{"No date", "No date, hourly"}));
    loop().advance(10);
    EXPECT_EQ(events("notification-shown"), (Log{"No date", "No date, hourly", "Sooner"}));
    loop().advance(90);
    EXPECT_EQ(events("notification-shown"), (Log{"No date", "No date, hourly", "Sooner", "Later"}));
    EXPECT_TRUE(app().scheduledLocalNotifications().empty());
}

TEST_F(App, AKeptNoticeComesWhenTheCalendarPassesItsDateAfterTheNextStart) {
    app().launch();
    const double start = platform::currentDate();
    // On the calendar the notice lies 86400 + 600 after start.
    app().scheduleLocalNotification(notice("Next day", 86400 + 600));
    loop().runUntilIdle();
    // The clock is set back a day, and the store written again after it: the
    // kept notice keeps its date.
    platform::setCurrentDate(start - 86400);
    app().scheduleLocalNotification(notice("Other", 10 * 86400));
    loop().runUntilIdle();
    app().terminate();

    makeEnvironment("iphone6");  // the system starts again on the first date
    auto later = std::make_shared<LoggingDelegate>();
    app().setDelegate(later);
    // At the new start nothing is due: "Next day" lies 86400 + 600 ahead on the new loop's clock.
    EXPECT_TRUE(events("notification-shown").empty());
    ASSERT_EQ(app().scheduledLocalNotifications().size(), 2u);
    EXPECT_NEAR(app().scheduledLocalNotifications()[0].fireDate, 86400 + 600, 1e-6);
    app().launch();
    later->log.clear();
    // The device's clock moves past the notice's date.
    platform::setCurrentDate(start + 86400 + 601);
    // With the calendar a second past the notice's date, the notice reaches the launched app,
    // leaving only "Other".
    loop().runUntilIdle();
    EXPECT_EQ(later->log, Log{"local Next day"});
    ASSERT_EQ(app().scheduledLocalNotifications().size(), 1u);
    EXPECT_EQ(app().scheduledLocalNotifications()[0].alertBody, "Other");
}

// Each row writes a store, then counts what survives. The fourth row mixes the one whole entry
// with a body that is a number, a plain string, a date given as text and a badge of 1e300; none of
// these is kept. A "shown" list holding a number keeps nothing either.
TEST_F(App, ADamagedNoticeStoreLosesOnlyTheEntriesItCannotRead) {
    const std::string kept = R"({"fireDate": 4000000000, "alertBody": "Kept"})";
    const struct {
        const char* what;
        std::string stored;
        std::size_t scheduled;
    } table[] = {
        {"not JSON", "{\"scheduled\": [", 0},
        {"a list", "[]", 0},
        {"lists of the wrong kind", R"({"scheduled": {}, "shown": "x"})", 0},
        {"damaged entries beside a whole one",
         R"({"scheduled": [)" + kept + R"(, {"alertBody": 5}, "x", {"fireDate": "soon"},
             {"applicationIconBadgeNumber": 1e300}], "shown": [3]})",
         1},
    };
    for (const auto& c : table) {
        SCOPED_TRACE(c.what);
        // Each row gets a fresh environment, so no row sees notices read by the one before. The
        // file is written into that environment's library before the notices are asked for.
        makeEnvironment("iphone6");
        ASSERT_TRUE(platform::writeFileAtomically(platform::Sandbox::current().library() / "LocalNotifications.json",
                                                  c.stored));
        EXPECT_EQ(app().scheduledLocalNotifications().size(), c.scheduled);
        EXPECT_TRUE(app().shownLocalNotifications().empty());
        if (c.scheduled) {
            EXPECT_EQ(app().scheduledLocalNotifications()[0].alertBody, "Kept");
        }
    }
}

TEST_F(App, ThePreLaunchDriverMayLaunchTheAppFromANoticeTheSystemShows) {
    // Presented before any launch, the notice is shown by the system and is there in the
    // application that ApplicationMain makes.
    app().presentLocalNotificationNow(notice("Shown", 0));  // the app is not running: the system shows it
    auto made = std::make_shared<Application>();
    auto launchDelegate = std::make_shared<LoggingDelegate>();
    // The pre-launch driver runs before the app launches and opens the shown notice, which
    // launches the app with it; the application driver then returns 0 at once.
    setPreLaunchDriver([](Application& starting) {
        EXPECT_FALSE(starting.launched());
        ASSERT_EQ(starting.shownLocalNotifications().size(), 1u);
        EXPECT_TRUE(starting.openShownLocalNotification(0));
    });
    setApplicationDriver([](Application&) { return 0; });
    ApplicationMain(
        0, nullptr, [&] { return made; }, [&] { return launchDelegate; });
    // Both drivers are cleared, so later tests run ApplicationMain with neither.
    setPreLaunchDriver({});
    setApplicationDriver({});
    // Launched once, with the notice.
    EXPECT_EQ(launchDelegate->log, (Log{"launch inactive", "launch with Shown", "didBecomeActive"}));
    // The opened notice is no longer in the shown list.
    EXPECT_TRUE(made->shownLocalNotifications().empty());
}

TEST_F(App, NotificationSettingsAnswerOnTheNextTurn) {
    // The types are readable at once, but the delegate hears about them only on the loop's next
    // turn. The remote-registration callback runs at once.
    app().registerUserNotificationSettings(7);
    EXPECT_EQ(app().currentUserNotificationTypes(), 7u);
    EXPECT_TRUE(delegate->log.empty());
    loop().runUntilIdle();
    EXPECT_EQ(delegate->log, Log{"settings 7"});
    int asked = 0;
    app().onRemoteRegistration = [&] { ++asked; };
    app().registerForRemoteNotifications();
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(app().isRegisteredForRemoteNotifications());
}

TEST_F(App, RemoteControlEventsArriveOnlyWhileReceivedByAResponder) {
    // A plain Application cannot become first responder, so the event is refused.
    EXPECT_FALSE(app().deliverRemoteControlEvent(100));  // plain application: no responder
    auto remote = std::make_shared<RemoteApplication>();
    Application::install(remote);
    // Even a responder refuses events until it begins receiving them, so only 101 arrives.
    EXPECT_FALSE(remote->deliverRemoteControlEvent(100));
    remote->beginReceivingRemoteControlEvents();
    EXPECT_TRUE(remote->deliverRemoteControlEvent(101));
    remote->endReceivingRemoteControlEvents();
    EXPECT_FALSE(remote->deliverRemoteControlEvent(102));
    EXPECT_EQ(remote->received, std::vector<int>{101});
}

TEST_F(App, BackgroundTasksAreCountedUntilEnded) {
    // The two ids differ and neither is the invalid one; ending the same id twice removes only one
    // task.
    auto a = app().beginBackgroundTask({});
    auto b = app().beginBackgroundTask({});
    EXPECT_NE(a, Application::kInvalidBackgroundTask);
    EXPECT_NE(a, b);
    EXPECT_EQ(app().runningBackgroundTasks(), 2u);
    app().endBackgroundTask(a);
    app().endBackgroundTask(a);
    EXPECT_EQ(app().runningBackgroundTasks(), 1u);
}

TEST_F(App, ApplicationMainLaunchesAndHandsOverToTheDriver) {
    auto made = std::make_shared<RemoteApplication>();
    auto launchDelegate = std::make_shared<LoggingDelegate>();
    setApplicationDriver([&](Application& running) {
        EXPECT_EQ(&running, made.get());
        EXPECT_TRUE(running.launched());
        return 42;
    });
    // ApplicationMain installs the made application as the shared one and launches it with the
    // delegate from the second factory. It then hands over to the driver and returns the driver's
    // code, 42.
    int code = ApplicationMain(
        0, nullptr, [&] { return made; }, [&] { return launchDelegate; });
    setApplicationDriver({});
    EXPECT_EQ(code, 42);
    EXPECT_EQ(&Application::shared(), made.get());
    EXPECT_EQ(launchDelegate->log, (Log{"launch inactive", "didBecomeActive"}));
}

namespace {

// A screen whose destructor still asks the application something, as screens
// that end remote-control delivery or hide the status bar on their way out do.
class NeedyScreen : public ViewController {
public:
    // -1 means no NeedyScreen destructor has run yet; seenApp is the application that the
    // destructor found.
    static inline int seenWindows = -1;
    static inline const Application* seenApp = nullptr;
    ~NeedyScreen() override {
        Application& app = Application::shared();
        app.endReceivingRemoteControlEvents();
        seenWindows = static_cast<int>(app.windows().size());
        seenApp = &app;
    }
};

}  // namespace

TEST_F(App, ScreensMayReachTheApplicationWhileTheEnvironmentCloses) {
    // The window leaves scope but the application keeps it, so the screen lives on.
    // makeEnvironment then tears the old environment down, and the destructor finds the same
    // application with its window list already empty.
    NeedyScreen::seenWindows = -1;
    const Application* running = &app();
    {
        auto window = std::make_shared<Window>(Screen::mainBounds());
        window->setRootViewController(std::make_shared<NeedyScreen>());
        window->makeKeyAndVisible();
    }
    loop().runUntilIdle();
    EXPECT_EQ(NeedyScreen::seenWindows, -1);   // the application keeps its window
    makeEnvironment("iphone6");                // the old world closes
    EXPECT_EQ(NeedyScreen::seenApp, running);  // the same application, not a new one
    EXPECT_EQ(NeedyScreen::seenWindows, 0);    // still whole, its windows let go
}

// ---- background execution ----

TEST_F(App, InTheBackgroundTheAppIsSuspendedOnceNothingKeepsItRunning) {
    app().launch();
    loop().runUntilIdle();
    std::vector<double> fired;
    // The delayed call is due at 5 on the loop's clock. The app stays awake while the background
    // task runs, and is suspended once the task ends. Advancing 30 passes 5 without firing; back
    // in the foreground the call runs at 31, where the clock stands.
    loop().after(5, [&] { fired.push_back(loop().now()); });
    auto task = app().beginBackgroundTask({});
    loop().advance(1);
    app().enterBackground();
    loop().runUntilIdle();
    EXPECT_FALSE(app().isSuspended());
    EXPECT_EQ(app().backgroundActivity(), std::vector<std::string>{"background task"});
    app().endBackgroundTask(task);
    loop().runUntilIdle();
    EXPECT_TRUE(app().isSuspended());
    loop().advance(30);
    EXPECT_TRUE(fired.empty()) << "a suspended app's delayed call waits";
    app().enterForeground();
    loop().runUntilIdle();
    EXPECT_EQ(fired, std::vector<double>{31});
    EXPECT_EQ(events("awake"), std::vector<std::string>{"background task"});
    EXPECT_EQ(events("suspend"), std::vector<std::string>{"nothing keeps the app running"});
    EXPECT_EQ(events("resume"), std::vector<std::string>{"the app comes back"});
    EXPECT_TRUE(app().backgroundActivity().empty());
}

TEST_F(App, WhenTheBackgroundTimeRunsOutEveryTaskHearsItAndTheAppIsSuspended) {
    app().launch();
    std::vector<std::string> log;
    Application::BackgroundTaskId first = 0;
    // first ends its own task in its handler; second does not.
    first = app().beginBackgroundTask([&] {
        log.push_back("first expires");
        app().endBackgroundTask(first);
    });
    app().beginBackgroundTask([&] { log.push_back("second expires"); });  // does not end its task
    loop().advance(10);
    app().enterBackground();
    // One second before kBackgroundTaskSeconds is up, one second remains and the app still runs.
    // At the limit both handlers run in the order the tasks began, any task still running is
    // ended, and the app is suspended.
    loop().advance(Application::kBackgroundTaskSeconds - 1);
    EXPECT_TRUE(log.empty());
    EXPECT_DOUBLE_EQ(app().backgroundTimeRemaining(), 1);
    EXPECT_FALSE(app().isSuspended());
    loop().advance(1);
    EXPECT_EQ(log, (std::vector<std::string>{"first expires", "second expires"}));
    EXPECT_EQ(app().runningBackgroundTasks(), 0u) << "a task its handler left running is ended all the same";
    EXPECT_TRUE(app().isSuspended());
    EXPECT_EQ(events("expired"), (std::vector<std::string>{"background task 1", "background task 2"}));
}

TEST_F(App, AudioInUseKeepsTheAppRunningWhereTheSessionsCategoryAllowsIt) {
    app().launch();
    auto& session = platform::AudioSession::sharedInstance();
    session.setCategory(platform::AudioCategory::Playback);
    // Under Playback only playback keeps the app awake. After the category becomes PlayAndRecord
    // and playback ends, recording keeps the app awake; once that ends too, the app is suspended.
    // The awake events list the two reasons in order.
    auto playing = session.beginUse(platform::AudioUse::Playback);
    auto recording = session.beginUse(platform::AudioUse::Recording);
    app().enterBackground();
    loop().runUntilIdle();
    EXPECT_EQ(app().backgroundActivity(), std::vector<std::string>{"audio playback"}) << "no recording under Playback";
    session.setCategory(platform::AudioCategory::PlayAndRecord);
    playing.reset();
    loop().runUntilIdle();
    EXPECT_FALSE(app().isSuspended());
    recording.reset();
    loop().runUntilIdle();
    EXPECT_TRUE(app().isSuspended());
    EXPECT_EQ(events("awake"), (std::vector<std::string>{"audio playback", "recording"}));

    // Audio in use under a category that stays silent in the background keeps nothing running.
    app().enterForeground();
    // Under SoloAmbient, playback in use does not keep the app awake.
    session.setCategory(platform::AudioCategory::SoloAmbient);
    auto ambient = session.beginUse(platform::AudioUse::Playback);
    app().enterBackground();
    loop().runUntilIdle();
    EXPECT_TRUE(app().isSuspended());
}

TEST_F(App, ALockScreenButtonWakesASuspendedAppThatReceivesThem) {
    app().launch();
    app().beginReceivingRemoteControlEvents();
    app().enterBackground();
    loop().runUntilIdle();
    ASSERT_TRUE(app().isSuspended());
    bool ran = false;
    loop().post([&] { ran = true; });
    // The app receives remote-control events, so the Play event wakes it from suspension. Work
    // posted earlier runs, and with nothing started the app is suspended again, giving the second
    // suspend event.
    app().deliverRemoteControlEvent(platform::ui::remote_control::Play);
    EXPECT_FALSE(app().isSuspended());
    loop().runUntilIdle();
    EXPECT_TRUE(ran);
    EXPECT_TRUE(app().isSuspended()) << "nothing began playing: suspended again";
    EXPECT_EQ(events("resume"), std::vector<std::string>{"woken in the background for a remote-control event"});
    EXPECT_EQ(events("suspend").size(), 2u);
}

// User defaults and backup marks wait for the end of the turn, except when the
// app goes to the background or ends: then they are on disk before it goes on.
TEST_F(App, BackgroundAndTerminationWriteTheStoresAtOnce) {
    auto& defaults = env().defaults();
    auto docs = platform::Sandbox::current().documents();
    auto marksFile = platform::Sandbox::current().library() / "backup-exclusions.json";
    app().launch();
    loop().runUntilIdle();

    defaults.setString("before background", "state");
    ASSERT_TRUE(platform::setExcludedFromBackup(docs, true));
    // The on-disk state is read through a separate UserDefaults on the same file, so it shows what
    // was written rather than what the live object holds. Before backgrounding the new value is
    // not on disk yet.
    EXPECT_NE(platform::UserDefaults(defaults.file()).stringForKey("state"), "before background");
    app().enterBackground();
    EXPECT_EQ(platform::UserDefaults(defaults.file()).stringForKey("state"), "before background");
    EXPECT_NE(platform::readFile(marksFile).value_or("").find("Documents"), std::string::npos);

    defaults.setString("before the end", "state");
    ASSERT_TRUE(platform::setExcludedFromBackup(docs, false));
    app().terminate();
    EXPECT_EQ(platform::UserDefaults(defaults.file()).stringForKey("state"), "before the end");
    // After the documents folder is unmarked and the app terminates, the marks file holds the
    // empty list "[]".
    EXPECT_EQ(platform::readFile(marksFile).value_or(""), "[]");
}
