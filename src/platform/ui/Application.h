#pragma once
// The application object and its delegate. The host or a test launches the
// app through ApplicationMain or Application::launch and drives its life cycle
// (background, foreground, termination, URLs, remote-control events).

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/RunLoop.h"
#include "platform/net/Url.h"
#include "platform/services/LocalNotifications.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Error.h"
#include "platform/ui/Window.h"

namespace platform::ui {

using Json = nlohmann::json;

// The sound name of the system's default notification sound.
inline constexpr const char* kDefaultSoundName = "default";

// Local notifications are the system's (services/LocalNotifications).
using platform::LocalNotification;

// The launch-options key of the notice whose tap launched the app (its JSON
// form, services/LocalNotifications).
inline constexpr const char* kLaunchOptionsLocalNotificationKey = "localNotification";
// The notice in `options` that launched the app; none when the app was not
// launched from a notice.
std::optional<LocalNotification> launchLocalNotification(const Json& options);

enum class ApplicationState { Active, Inactive, Background };

// Notices of the application object on the default notification centre, after
// the delegate's callback of the same moment (object: the application).
inline constexpr const char* kApplicationDidBecomeActiveNotification = "ApplicationDidBecomeActiveNotification";
inline constexpr const char* kApplicationWillResignActiveNotification = "ApplicationWillResignActiveNotification";
inline constexpr const char* kApplicationDidEnterBackgroundNotification = "ApplicationDidEnterBackgroundNotification";
// The interface turned (posted by the window after the rotation callbacks).
inline constexpr const char* kApplicationDidChangeStatusBarOrientationNotification =
    "ApplicationDidChangeStatusBarOrientationNotification";

class Application;
struct InstalledApplication;

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool didFinishLaunchingWithOptions(Application& app, const Json& options) { return true; }
    virtual void applicationWillResignActive(Application& app) {}
    virtual void applicationDidEnterBackground(Application& app) {}
    virtual void applicationWillEnterForeground(Application& app) {}
    virtual void applicationDidBecomeActive(Application& app) {}
    virtual void applicationWillTerminate(Application& app) {}
    virtual bool openURL(Application& app, const Url& url, const std::string& sourceApplication,
                         const Json& annotation) {
        return false;
    }
    // The older open-URL entry; the URL may be missing.
    virtual bool handleOpenURL(Application& app, const std::optional<Url>& url) { return false; }
    virtual void didReceiveLocalNotification(Application& app, const LocalNotification& n) {}
    virtual void didRegisterUserNotificationSettings(Application& app, unsigned types) {}
    virtual void didRegisterForRemoteNotificationsWithDeviceToken(Application& app, const std::string& tokenBytes) {}
    virtual void didFailToRegisterForRemoteNotificationsWithError(Application& app, const Error& error) {}
    virtual void didReceiveRemoteNotification(Application& app, const Json& userInfo) {}
    // The newer entry; when a delegate handles it, it calls the completion with a fetch result.
    virtual bool didReceiveRemoteNotificationWithCompletion(Application& app, const Json& userInfo,
                                                            std::function<void(int)> completion) {
        return false;
    }
};

class Application {
public:
    Application();
    virtual ~Application();
    std::string className() const;

    // The current environment's application object.
    static Application& shared();
    // Installs `app` as the current environment's application object.
    static void install(std::shared_ptr<Application> app);

    const std::shared_ptr<ApplicationDelegate>& delegate() const { return delegate_; }
    void setDelegate(std::shared_ptr<ApplicationDelegate> d) { delegate_ = std::move(d); }

    // Life cycle, driven by the host or a test.
    bool launch(const Json& options = Json::object());
    void enterBackground();
    void enterForeground();
    void terminate();
    // Another app opens this one by URL: the newer entry, then the older one
    // when the delegate does not handle it.
    bool openFromOutside(const std::optional<Url>& url, const std::string& sourceApplication = "");
    ApplicationState state() const { return state_; }
    bool launched() const { return launched_; }
    bool terminated() const { return terminated_; }

    // Windows. The key window is forgotten when it is destroyed.
    Window* keyWindow() const;
    void setKeyWindow(Window* w);
    void addWindow(std::shared_ptr<Window> w);
    const std::vector<std::shared_ptr<Window>>& windows() const { return windows_; }

    // Icon badge.
    std::int64_t applicationIconBadgeNumber() const { return badge_; }
    void setApplicationIconBadgeNumber(std::int64_t n);

    // Opening URLs in other apps or the system browser.
    bool canOpenURL(const Url& url) const;
    bool openURL(const Url& url);
    void setOpenableSchemes(std::set<std::string> schemes) { openable_ = std::move(schemes); }
    void addOpenableScheme(const std::string& scheme) { openable_.insert(asciiLower(scheme)); }
    void removeOpenableScheme(const std::string& scheme) { openable_.erase(asciiLower(scheme)); }
    const std::vector<std::string>& openedURLs() const { return opened_; }

    // Local notifications (the system keeps them: services/LocalNotifications).
    void scheduleLocalNotification(const LocalNotification& n);
    void presentLocalNotificationNow(const LocalNotification& n);
    void cancelAllLocalNotifications();
    const std::vector<LocalNotification>& scheduledLocalNotifications() const;
    void setScheduledLocalNotifications(std::vector<LocalNotification> list);
    // Delivers the scheduled notifications whose fire date has passed.
    void deliverDueLocalNotifications();
    // The notices the system showed while the app was not in front, oldest first.
    const std::vector<LocalNotification>& shownLocalNotifications() const;
    // The user opens shown notice `index`: it leaves the list. A running app
    // in the background comes forward: its delegate hears that it enters the
    // foreground, then the notice (the app still inactive), then that it
    // became active, as on a device;
    // an app that is not running launches with the notice in its launch
    // options (kLaunchOptionsLocalNotificationKey), as on a device, where the
    // delegate's notice callback is not called for it. False when there is no
    // such notice.
    bool openShownLocalNotification(std::size_t index);

    // Notification settings and remote-notification registration (the push
    // service answers through the delegate).
    void registerUserNotificationSettings(unsigned types);
    unsigned currentUserNotificationTypes() const { return notificationTypes_; }
    void registerForRemoteNotifications();
    void registerForRemoteNotificationTypes(unsigned types);
    bool isRegisteredForRemoteNotifications() const { return remoteRegistered_; }
    // Called after each registration request (the push service has been told).
    std::function<void()> onRemoteRegistration;

    // Status bar.
    bool isStatusBarHidden() const { return statusBarHidden_; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    Orientation statusBarOrientation() const;

    // Background tasks. In the background they share one stretch of time,
    // counted from the moment the app left; when it runs out, the handler of
    // every task still running is called (a task its handler does not end is
    // ended all the same).
    using BackgroundTaskId = std::uint64_t;
    static constexpr BackgroundTaskId kInvalidBackgroundTask = 0;
    static constexpr double kBackgroundTaskSeconds = 180;
    BackgroundTaskId beginBackgroundTask(std::function<void()> expirationHandler);
    void endBackgroundTask(BackgroundTaskId id);
    std::size_t runningBackgroundTasks() const { return tasks_.size(); }
    // Seconds the background tasks have left (the whole stretch in the foreground).
    double backgroundTimeRemaining() const;

    // Suspension. In the background the app is suspended as soon as nothing
    // keeps it running: a background task with time left, or audio playing or
    // recording that the audio session allows in the background. While it is
    // suspended, what it scheduled on the run loop waits (the clock goes on);
    // when it comes back, the calls that fell due run in order. A lock-screen
    // button wakes a suspended app that receives remote-control events. Each
    // change is recorded ("awake" with what keeps it running, "suspend",
    // "resume", "expired" for a task whose time ran out).
    bool isSuspended() const;
    // What keeps the app running in the background now ("background task",
    // "audio playback", "recording"); nothing in the foreground.
    std::vector<std::string> backgroundActivity() const;

    // Remote-control events reach the first responder while the application
    // receives them: the screen that is first responder (ViewController), or
    // else the application object itself when it can be one.
    void beginReceivingRemoteControlEvents();
    void endReceivingRemoteControlEvents();
    bool receivingRemoteControlEvents() const { return remoteControl_; }
    virtual bool canBecomeFirstResponder() const { return false; }
    virtual void remoteControlReceivedWithEvent(const RemoteControlEvent& event) {}
    // The host or a test presses a lock-screen or headset button. Returns whether
    // the event was delivered.
    bool deliverRemoteControlEvent(int subtype);

    // Alerts and action sheets on screen, oldest first; the top one is the last.
    const std::vector<std::shared_ptr<AlertView>>& visibleAlerts() const { return alerts_; }
    std::shared_ptr<AlertView> topAlert() const { return alerts_.empty() ? nullptr : alerts_.back(); }
    const std::vector<std::shared_ptr<ActionSheet>>& visibleActionSheets() const { return sheets_; }
    // Called by alerts and sheets as they are shown and taken off the screen.
    void alertShown(std::shared_ptr<AlertView> alert);
    void alertHidden(const AlertView* alert);
    void actionSheetShown(std::shared_ptr<ActionSheet> sheet);
    void actionSheetHidden(const ActionSheet* sheet);

    // The idle timer dims and locks the screen when nobody touches it; a
    // player switches it off while it plays. Each change is recorded.
    bool isIdleTimerDisabled() const { return idleTimerDisabled_; }
    void setIdleTimerDisabled(bool disabled);
    bool networkActivityIndicatorVisible = false;

    // Now-playing information of the lock screen.
    Json nowPlayingInfo = nullptr;

private:
    friend struct InstalledApplication;
    // The system's notices; from the launch on, this app hears the due ones
    // while it is launched and active.
    LocalNotificationService& notices() const;
    // Both registration calls end here: the push service hears which one was used.
    void requestRemoteRegistration(bool legacy);
    // In the background: a check on the next turn whether the app is suspended.
    void scheduleSuspensionCheck();
    void suspendUnlessKeptRunning();
    void resume(const std::string& why);
    void expireBackgroundTasks();
    // Coming back from the background: inactive first (the app hears that it
    // enters the foreground), then active. Leaving answers whether the app was
    // in the background.
    bool leaveBackground();
    void becomeActive();
    // Lets go of windows, alerts and the delegate while the object is still whole,
    // so that their destructors may still reach Application::shared().
    void releaseEverything();

    std::shared_ptr<ApplicationDelegate> delegate_;
    std::vector<std::shared_ptr<Window>> windows_;
    Window* keyWindow_ = nullptr;
    std::weak_ptr<void> keyWindowAlive_;
    std::vector<std::shared_ptr<AlertView>> alerts_;
    std::vector<std::shared_ptr<ActionSheet>> sheets_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
    std::int64_t badge_ = 0;
    std::set<std::string> openable_;
    std::vector<std::string> opened_;
    unsigned notificationTypes_ = 0;
    bool remoteRegistered_ = false;
    bool statusBarHidden_ = false;
    std::vector<std::pair<BackgroundTaskId, std::function<void()>>> tasks_;
    BackgroundTaskId nextTask_ = 1;
    double backgroundSince_ = 0;
    ScopedTimer taskExpiry_;
    ScopedTimer suspensionCheck_;
    std::vector<std::string> lastAwake_;  // what kept the app running, as last recorded
    bool remoteControl_ = false;
    bool idleTimerDisabled_ = false;
    ApplicationState state_ = ApplicationState::Inactive;
    bool launched_ = false;
    bool terminated_ = false;
};

using ApplicationFactory = std::function<std::shared_ptr<Application>()>;
using DelegateFactory = std::function<std::shared_ptr<ApplicationDelegate>()>;

// What runs after launch: the host installs its scenario reader here. Without
// a driver, ApplicationMain runs the main run loop until it is stopped.
void setApplicationDriver(std::function<int(Application&)> driver);
// What runs after the application object and its delegate are made and before
// the launch: the host lets the user tap a notice the system shows, which
// launches the app with it (ApplicationMain then leaves the launched app as it is).
void setPreLaunchDriver(std::function<void(Application&)> driver);
// Makes the application object and its delegate, launches the app and hands over
// to the driver; returns the driver's exit code.
int ApplicationMain(int argc, char** argv, const ApplicationFactory& makeApplication,
                    const DelegateFactory& makeDelegate);

}  // namespace platform::ui
