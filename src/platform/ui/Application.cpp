/*
 * Holds one application object per environment and drives its life cycle: launch, the active,
 * inactive and background states, suspension when nothing keeps it running, and termination. It
 * also keeps windows, opened URLs, local notifications, background tasks, remote-control events
 * and the lists of visible alerts and sheets. Callbacks left on the run loop capture a weak alive_
 * token and do nothing once it has expired. ApplicationMain installs the application, sets its
 * delegate, runs the pre-launch hook and launches, then hands over to the driver or runs the main
 * run loop.
 */
#include "platform/ui/Application.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Recorder.h"
#include "platform/core/StoreFile.h"
#include "platform/services/AudioSession.h"
#include "platform/services/Device.h"
#include "platform/services/PushService.h"
#include "platform/ui/Describe.h"

namespace platform::ui {

std::string demangledClassName(const std::type_info& type);  // ViewController.cpp

namespace {

// A single static for the whole process, set by setApplicationDriver and read by ApplicationMain.
std::function<int(Application&)>& driverSlot() {
    static std::function<int(Application&)> driver;
    return driver;
}

// A single static for the whole process, set by setPreLaunchDriver and run by ApplicationMain
// before launch.
std::function<void(Application&)>& preLaunchSlot() {
    static std::function<void(Application&)> driver;
    return driver;
}

// The quoted body, then " at " and the fire date; " repeat N" is added only for a nonzero repeat
// interval.
std::string describeNotification(const LocalNotification& n) {
    return quoteText(n.alertBody) + " at " + formatNumber(n.fireDate) +
           (n.repeatInterval ? " repeat " + std::to_string(n.repeatInterval) : "");
}

}  // namespace

// The environment's application object: the installed one, or a plain one made on
// first use. Holders are also listed here, so that the application stays
// reachable while the environment takes its services down (the service slot is
// gone by then, but destructors of screens may still ask for the application).
struct InstalledApplication {
    std::shared_ptr<Application> app;
    Environment* env = nullptr;

    static std::vector<InstalledApplication*>& all() {
        static std::vector<InstalledApplication*> list;
        return list;
    }
    // Each holder is bound to the environment that is current when it is made.
    InstalledApplication() : env(&Environment::current()) { all().push_back(this); }
    // The application's contents are released before the holder leaves the list.
    ~InstalledApplication() {
        if (app) app->releaseEverything();
        std::erase(all(), this);
    }
    InstalledApplication(const InstalledApplication&) = delete;
    InstalledApplication& operator=(const InstalledApplication&) = delete;

    // Holders still listed are found by environment pointer first, so lookups keep working while
    // the service slot is being torn down.
    static InstalledApplication& forCurrent() {
        Environment& env = Environment::current();
        for (auto* h : all())
            if (h->env == &env) return *h;
        return env.service<InstalledApplication>();
    }
};

Application::Application()
    : openable_{"http", "https", "mailto", "tel", "telprompt", "sms", "itms", "itms-apps", "maps"} {}

Application::~Application() = default;

std::string Application::className() const { return demangledClassName(typeid(*this)); }

Application& Application::shared() {
    auto& slot = InstalledApplication::forCurrent();
    // With nothing installed, a plain Application is made on first use.
    if (!slot.app) slot.app = std::make_shared<Application>();
    return *slot.app;
}

void Application::install(std::shared_ptr<Application> app) { InstalledApplication::forCurrent().app = std::move(app); }

void Application::releaseEverything() {
    // The members are moved into locals first, so the application's own lists are already empty
    // while the alerts, sheets, delegate and finally the windows are destroyed.
    auto alerts = std::move(alerts_);
    auto sheets = std::move(sheets_);
    auto windows = std::move(windows_);
    auto delegate = std::move(delegate_);
    keyWindow_ = nullptr;
    keyWindowAlive_.reset();
    alerts.clear();
    sheets.clear();
    delegate.reset();
    windows.clear();
}

// ---- Life cycle ---------------------------------------------------------------

bool Application::launch(const Json& options) {
    // A second launch returns true without calling the delegate again.
    if (launched_) return true;
    // The system shows what came due while the app was not running (as it
    // starts), then this app hears the notices that come due while it is in front.
    std::weak_ptr<int> alive = alive_;
    // The receiver reports false for a notice it does not hand on: the application is gone,
    // terminated, not launched, or not active.
    notices().setReceiver([this, alive](const LocalNotification& n) {
        if (alive.expired() || terminated_ || !launched_ || state_ != ApplicationState::Active) return false;
        if (auto d = delegate_) d->didReceiveLocalNotification(*this, n);
        return true;
    });
    // launched_ is set before the delegate's launch callback, but state_ becomes Active only after
    // it, so the receiver refuses notices until then.
    launched_ = true;
    bool ok = true;
    // launch returns the delegate's answer, or true when there is no delegate.
    if (auto d = delegate_) ok = d->didFinishLaunchingWithOptions(*this, options);
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive(*this);
    NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification, this);
    deliverDueLocalNotifications();
    return ok;
}

void Application::enterBackground() {
    // Already in the background, or terminated: nothing happens.
    if (state_ == ApplicationState::Background || terminated_) return;
    // From Active, the app passes through Inactive with the resign-active callbacks; from Inactive
    // it goes straight to Background.
    if (state_ == ApplicationState::Active) {
        state_ = ApplicationState::Inactive;
        if (auto d = delegate_) d->applicationWillResignActive(*this);
        NotificationCenter::defaultCenter().post(kApplicationWillResignActiveNotification, this);
    }
    state_ = ApplicationState::Background;
    backgroundSince_ = RunLoop::main().now();
    // Cleared so the first reasons to stay awake in this background period are recorded.
    lastAwake_.clear();
    std::weak_ptr<int> alive = alive_;
    // The expiry timer is kept in taskExpiry_ so leaveBackground can cancel it.
    taskExpiry_ = RunLoop::main().systemAfter(kBackgroundTaskSeconds, [this, alive] {
        if (!alive.expired()) expireBackgroundTasks();
    });
    // When audio stops keeping the app running, suspension is checked again.
    AudioSession::sharedInstance().setUseEndedListener([this, alive] {
        if (!alive.expired()) scheduleSuspensionCheck();
    });
    if (auto d = delegate_) d->applicationDidEnterBackground(*this);
    NotificationCenter::defaultCenter().post(kApplicationDidEnterBackgroundNotification, this);
    // The app may be ended without warning from here: its stores go to disk now.
    StoreFile::synchronizeAll(RunLoop::main());
    scheduleSuspensionCheck();
}

bool Application::isSuspended() const { return RunLoop::main().suspended(); }

void Application::scheduleSuspensionCheck() {
    if (state_ != ApplicationState::Background || terminated_ || isSuspended()) return;
    std::weak_ptr<int> alive = alive_;
    // On the next turn, after what the app handed to it while leaving.
    suspensionCheck_ = RunLoop::main().systemAfter(0, [this, alive] {
        if (!alive.expired()) suspendUnlessKeptRunning();
    });
}

void Application::suspendUnlessKeptRunning() {
    if (state_ != ApplicationState::Background || terminated_ || isSuspended()) return;
    auto reasons = backgroundActivity();
    if (!reasons.empty()) {
        // The "awake" record is written only when the reasons change, so ["background task"] found
        // twice in a row is recorded once.
        if (reasons != lastAwake_) {
            std::string text;
            for (const auto& r : reasons) text += (text.empty() ? "" : ", ") + r;
            platform::record("awake", text);
        }
        lastAwake_ = std::move(reasons);
        return;
    }
    lastAwake_.clear();
    // With nothing keeping it running, the main run loop is suspended.
    RunLoop::main().setSuspended(true);
    platform::record("suspend", "nothing keeps the app running");
}

void Application::resume(const std::string& why) {
    RunLoop::main().setSuspended(false);
    platform::record("resume", why);
}

std::vector<std::string> Application::backgroundActivity() const {
    if (state_ != ApplicationState::Background) return {};
    std::vector<std::string> out;
    // A background task keeps the app awake only while background time remains.
    if (!tasks_.empty() && backgroundTimeRemaining() > 0) out.emplace_back("background task");
    for (AudioUse use : AudioSession::sharedInstance().usesKeepingAppRunning()) out.emplace_back(audioUseName(use));
    return out;
}

double Application::backgroundTimeRemaining() const {
    if (state_ != ApplicationState::Background) return kBackgroundTaskSeconds;
    // The time left is the moment the app entered the background plus the limit, minus now, never
    // below 0; outside the background it is the full limit.
    return std::max(0.0, backgroundSince_ + kBackgroundTaskSeconds - RunLoop::main().now());
}

void Application::expireBackgroundTasks() {
    if (state_ != ApplicationState::Background || terminated_) return;
    // The handlers run over a copy, so they may end tasks; a task already ended by an earlier
    // handler is skipped.
    auto tasks = tasks_;
    for (auto& [id, handler] : tasks) {
        if (std::none_of(tasks_.begin(), tasks_.end(), [id = id](const auto& t) { return t.first == id; })) continue;
        platform::record("expired", "background task " + std::to_string(id));
        if (handler) handler();
    }
    // The device ends an app whose task outlives its time; here the task ends.
    if (!tasks_.empty()) {
        debugLog("%zu background task(s) not ended by their expiration handlers; ended now", tasks_.size());
        tasks_.clear();
    }
    suspendUnlessKeptRunning();
}

void Application::enterForeground() {
    // Only an app in the background (and not terminated) comes to the foreground.
    if (!leaveBackground()) return;
    becomeActive();
}

bool Application::leaveBackground() {
    if (state_ != ApplicationState::Background || terminated_) return false;
    // Both pending timers from the background period are cancelled before the state changes.
    taskExpiry_.cancel();
    suspensionCheck_.cancel();
    if (isSuspended()) resume("the app comes back");
    state_ = ApplicationState::Inactive;
    if (auto d = delegate_) d->applicationWillEnterForeground(*this);
    return true;
}

void Application::becomeActive() {
    state_ = ApplicationState::Active;
    if (auto d = delegate_) d->applicationDidBecomeActive(*this);
    NotificationCenter::defaultCenter().post(kApplicationDidBecomeActiveNotification, this);
    deliverDueLocalNotifications();
}

void Application::terminate() {
    // Termination happens once and leaves state_ as it is.
    if (terminated_) return;
    terminated_ = true;
    if (auto d = delegate_) d->applicationWillTerminate(*this);
    StoreFile::synchronizeAll(RunLoop::main());
}

bool Application::openFromOutside(const std::optional<Url>& url, const std::string& sourceApplication) {
    auto d = delegate_;
    if (!d) return false;
    // A URL is first offered to openURL with empty options; when there is none, or it is declined,
    // handleOpenURL gets the optional URL.
    if (url && d->openURL(*this, *url, sourceApplication, Json::object())) return true;
    return d->handleOpenURL(*this, url);
}

// ---- Windows ------------------------------------------------------------------

Window* Application::keyWindow() const { return keyWindowAlive_.expired() ? nullptr : keyWindow_; }

void Application::setKeyWindow(Window* w) {
    keyWindow_ = w;
    // The window is held through its alive token, so a destroyed window reads as no key window.
    keyWindowAlive_ = w ? w->aliveToken() : std::weak_ptr<void>();
}

void Application::addWindow(std::shared_ptr<Window> w) {
    if (!w) return;
    // The same window is listed only once.
    if (std::find(windows_.begin(), windows_.end(), w) == windows_.end()) windows_.push_back(std::move(w));
}

// ---- Badge and URLs -----------------------------------------------------------

void Application::setApplicationIconBadgeNumber(std::int64_t n) {
    badge_ = n;
    platform::record("badge", std::to_string(n));
}

bool Application::canOpenURL(const Url& url) const {
    std::string scheme = asciiLower(url.scheme());
    // The scheme is compared lowercased, so "HTTP" matches "http"; a URL without a scheme is never
    // openable.
    return !scheme.empty() && openable_.count(scheme) != 0;
}

bool Application::openURL(const Url& url) {
    if (!canOpenURL(url)) {
        debugLog("no app opens URLs of the scheme \"%s\"", url.scheme().c_str());
        return false;
    }
    // Each successful open is kept in opened_ and recorded.
    opened_.push_back(url.absoluteString());
    platform::record("open", url.absoluteString());
    return true;
}

// ---- Local notifications ------------------------------------------------------

LocalNotificationService& Application::notices() const { return LocalNotificationService::current(); }

std::optional<LocalNotification> launchLocalNotification(const Json& options) {
    // Options that are not an object, or that lack the notification key, give no notification.
    if (!options.is_object()) return std::nullopt;
    auto it = options.find(kLaunchOptionsLocalNotificationKey);
    if (it == options.end()) return std::nullopt;
    return localNotificationFromJson(*it);
}

void Application::scheduleLocalNotification(const LocalNotification& n) {
    platform::record("notification", describeNotification(n));
    notices().schedule(n);
}

void Application::presentLocalNotificationNow(const LocalNotification& n) {
    platform::record("notification", describeNotification(n));
    notices().deliverOrShow(n);
}

const std::vector<LocalNotification>& Application::scheduledLocalNotifications() const { return notices().scheduled(); }

void Application::setScheduledLocalNotifications(std::vector<LocalNotification> list) {
    notices().setScheduled(std::move(list));
}

const std::vector<LocalNotification>& Application::shownLocalNotifications() const { return notices().shown(); }

bool Application::openShownLocalNotification(std::size_t index) {
    if (terminated_) return false;
    // The shown notice is taken out of the list; when takeShown yields none, nothing happens.
    auto n = notices().takeShown(index);
    if (!n) return false;
    platform::record("notification-opened", n->alertBody);
    // An app that has not launched is launched with the notice in its options instead of hearing
    // it through the delegate.
    if (!launched_) {
        launch(Json{{kLaunchOptionsLocalNotificationKey, localNotificationJson(*n)}});
        return true;
    }
    // As the device does: the app, back from the background, hears the
    // tapped notice while it is still inactive, and becomes active after.
    const bool wasInBackground = leaveBackground();
    // The delegate hears the notice while the app is still inactive; an app not in the background
    // keeps its state.
    if (auto d = delegate_) d->didReceiveLocalNotification(*this, *n);
    if (wasInBackground) becomeActive();
    return true;
}

void Application::cancelAllLocalNotifications() { notices().cancelAll(); }

void Application::deliverDueLocalNotifications() {
    // A terminated app gets no due notices.
    if (!terminated_) notices().deliverDue();
}

// ---- Notification settings and remote registration -----------------------------

void Application::registerUserNotificationSettings(unsigned types) {
    notificationTypes_ = types;
    // The delegate is captured weakly at call time, so a delegate set later does not get this
    // answer.
    auto delegate = std::weak_ptr<ApplicationDelegate>(delegate_);
    std::weak_ptr<int> alive = alive_;
    // The settings answer comes on a later turn, as from the system's prompt.
    RunLoop::main().post([this, alive, delegate, types] {
        if (alive.expired()) return;
        if (auto d = delegate.lock()) d->didRegisterUserNotificationSettings(*this, types);
    });
}

void Application::registerForRemoteNotifications() { requestRemoteRegistration(false); }

void Application::registerForRemoteNotificationTypes(unsigned types) {
    notificationTypes_ = types;
    requestRemoteRegistration(true);
}

void Application::requestRemoteRegistration(bool legacy) {
    // legacy tells the push service which of the two registration calls was used.
    remoteRegistered_ = true;
    // The push service answers through the delegate on a later turn.
    PushService::current().registrationRequested(legacy, notificationTypes_);
    if (onRemoteRegistration) onRemoteRegistration();
}

// ---- Status bar ---------------------------------------------------------------

void Application::setStatusBarHidden(bool hidden, bool animated) {
    // Setting the same value again records nothing.
    if (hidden == statusBarHidden_) return;
    statusBarHidden_ = hidden;
    platform::record("statusbar", hidden ? "hidden" : "shown");
}

Orientation Application::statusBarOrientation() const { return Device::current().statusBarOrientation(); }

// ---- Background tasks ---------------------------------------------------------

Application::BackgroundTaskId Application::beginBackgroundTask(std::function<void()> expirationHandler) {
    // Ids come from a counter that only increases, so no id is handed out twice.
    BackgroundTaskId id = nextTask_++;
    tasks_.emplace_back(id, std::move(expirationHandler));
    return id;
}

void Application::endBackgroundTask(BackgroundTaskId id) {
    // An unknown id removes nothing; the suspension check may then suspend the app.
    std::erase_if(tasks_, [id](const auto& t) { return t.first == id; });
    scheduleSuspensionCheck();
}

// ---- Remote-control events ----------------------------------------------------

void Application::beginReceivingRemoteControlEvents() { remoteControl_ = true; }

void Application::endReceivingRemoteControlEvents() { remoteControl_ = false; }

bool Application::deliverRemoteControlEvent(int subtype) {
    // An app not receiving remote-control events refuses them.
    if (!remoteControl_) return false;
    // The system wakes a suspended app for the event; it may be suspended again after.
    if (isSuspended()) resume("woken in the background for a remote-control event");
    scheduleSuspensionCheck();
    // The first-responder screen gets the event; without one, the application itself takes it only
    // if it can become first responder.
    if (auto screen = ViewController::firstResponderScreen()) {
        screen->remoteControlReceivedWithEvent(RemoteControlEvent{subtype});
        return true;
    }
    if (!canBecomeFirstResponder()) return false;
    remoteControlReceivedWithEvent(RemoteControlEvent{subtype});
    return true;
}

void Application::setIdleTimerDisabled(bool disabled) {
    if (disabled == idleTimerDisabled_) return;
    idleTimerDisabled_ = disabled;
    platform::record("idletimer", disabled ? "off" : "on");
}

// ---- Alerts and action sheets -------------------------------------------------

void Application::alertShown(std::shared_ptr<AlertView> alert) {
    if (!alert) return;
    // The application holds each shown alert strongly, once.
    if (std::find(alerts_.begin(), alerts_.end(), alert) == alerts_.end()) alerts_.push_back(std::move(alert));
}

void Application::alertHidden(const AlertView* alert) {
    std::erase_if(alerts_, [alert](const auto& a) { return a.get() == alert; });
    // Steps that waited for the user's answer run once the alert has gone.
    RunLoop::main().post([] { ViewController::runStepsInFront(); });
}

void Application::actionSheetShown(std::shared_ptr<ActionSheet> sheet) {
    if (!sheet) return;
    if (std::find(sheets_.begin(), sheets_.end(), sheet) == sheets_.end()) sheets_.push_back(std::move(sheet));
}

void Application::actionSheetHidden(const ActionSheet* sheet) {
    // Sheets are matched by address.
    std::erase_if(sheets_, [sheet](const auto& s) { return s.get() == sheet; });
}

// ---- Entry point --------------------------------------------------------------

void setApplicationDriver(std::function<int(Application&)> driver) { driverSlot() = std::move(driver); }

void setPreLaunchDriver(std::function<void(Application&)> driver) { preLaunchSlot() = std::move(driver); }

int ApplicationMain(int argc, char** argv, const ApplicationFactory& makeApplication,
                    const DelegateFactory& makeDelegate) {
    // A missing factory, or one that returns null, gives a plain Application.
    std::shared_ptr<Application> app = makeApplication ? makeApplication() : nullptr;
    if (!app) app = std::make_shared<Application>();
    Application::install(app);
    if (makeDelegate) app->setDelegate(makeDelegate());
    if (auto& before = preLaunchSlot()) before(*app);
    app->launch();
    // A driver's result becomes the exit code; without one, the main run loop runs and 0 is
    // returned.
    if (auto& driver = driverSlot()) return driver(*app);
    RunLoop::main().run();
    return 0;
}

}  // namespace platform::ui
