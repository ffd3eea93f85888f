#pragma once
// The application delegate: sets the audio session up, reads the configuration
// file before anything is shown, creates the window and the main screen on the
// start page the configuration chooses, installs the crash report, takes one
// location fix and schedules the deferred start-up steps. It answers the life
// cycle (background, activation, termination, opening by URL), owns the token
// store, and gives the window, the main screen and the values its roles keep
// through read-only accessors.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/ConfigurationReader.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/services/Location.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace tovimar {

class MainViewController;
class SingletonClass;
class LaunchLocationFix;
class ManagedObjectModel;
class ManagedObjectContext;
class PersistentStoreCoordinator;
class PushAndBadge;
class PushHistory;
class LocalNotices;

class AppDelegate : public platform::ui::ApplicationDelegate, public std::enable_shared_from_this<AppDelegate> {
public:
    // The initialiser: audio session, cookies and the launch parse.
    AppDelegate();
    ~AppDelegate() override;
    AppDelegate(const AppDelegate&) = delete;
    AppDelegate& operator=(const AppDelegate&) = delete;

    // The app's delegate, when it is an AppDelegate.
    static AppDelegate* shared();

    // ---- life cycle ----
    bool didFinishLaunchingWithOptions(platform::ui::Application& app, const nlohmann::json& options) override;
    void applicationDidEnterBackground(platform::ui::Application& app) override;
    void applicationDidBecomeActive(platform::ui::Application& app) override;
    void applicationWillResignActive(platform::ui::Application& app) override;
    void applicationWillTerminate(platform::ui::Application& app) override;
    bool openURL(platform::ui::Application& app, const platform::Url& url, const std::string& sourceApplication,
                 const nlohmann::json& annotation) override;
    bool handleOpenURL(platform::ui::Application& app, const std::optional<platform::Url>& url) override;

    // ---- the one location fix (LaunchLocationFix answers the location manager) ----
    void didUpdateLocations(platform::LocationManager& manager, const std::vector<platform::Location>& locations);

    // ---- configuration (AppDelegateConfig.cpp) ----
    // The launch parse of the bundle copy (first launch).
    void loadDataFromXML();
    // The launch parse of the Documents copy (later launches).
    void loadDataFromXMLAfterFirstLaunch();
    // The copy step: writes the bundle copy to Documents when no copy is there.
    void updateXMLFileLocation();

    // ---- push and badge: the work is the push role's (src/notifications/PushAndBadge) ----
    // Asks the platform for remote-notification registration.
    void SetUpPushNotification();
    // Shows the icon badge number in the page when it is above 0.
    void showNotificationBadge();
    // The token callback: keeps the token text (user defaults, this object, the
    // token store), hands it to the page and reports it to the builder's server.
    void didRegisterForRemoteNotificationsWithDeviceToken(platform::ui::Application& app,
                                                          const std::string& tokenBytes) override;
    // A refused registration: nothing happens.
    void didFailToRegisterForRemoteNotificationsWithError(platform::ui::Application& app,
                                                          const platform::ui::Error& error) override {}
    // A push: badge reset, history, then the page or an alert shows it. Calls
    // `completion` with "new data" at the end.
    bool didReceiveRemoteNotificationWithCompletion(platform::ui::Application& app, const nlohmann::json& userInfo,
                                                    std::function<void(int)> completion) override;
    // Sends `addDeviceToken` (the device id argument is not used).
    void registerDeviceToken(const std::string& token, const std::string& deviceId, const std::string& appID,
                             const std::string& domenName);
    // Hides the page's loader and asks the page to open the internal page `page`.
    void getPage(const std::string& page);
    // Hides the page's loader and asks the page for its notification list.
    void openNotificationPage();

    // ---- local notifications (AppDelegateLocalNotices.cpp; the role: notifications/LocalNotices) ----
    // A geofence or beacon notice: the detail screen, the pop-up, a page or an alert.
    void didReceiveLocalNotification(platform::ui::Application& app,
                                     const platform::ui::LocalNotification& notification) override;
    // The link button and OK button of the pop-up panel in sight.
    void buttonAction();
    void removeSubview();
    // Hides the page's loader and asks the page to open `page`.
    void gotoPage(const std::string& page);

    // ---- the push history (the push role keeps it, one record per push) ----
    const PushHistory& pushHistory() const;
    // One field of every entry, oldest first: alert texts, receive dates,
    // image URLs, web links and internal pages.
    std::vector<std::string> text() const;
    std::vector<std::string> date() const;
    std::vector<std::string> imageLink() const;
    std::vector<std::string> webLink() const;
    std::vector<std::string> internalLink() const;

    // ---- helpers other screens use ----
    // The device identifier kept in the keychain (service: the bundle name,
    // account "incoding"); the vendor identifier the first time.
    std::string getUniqueDeviceIdentifierAsString();
    // True unless the reachability check says the internet is not reachable.
    bool connectedToInternet();

    // ---- the token store (the SQLite stack, made on first use) ----
    ManagedObjectContext* managedObjectContext();
    std::shared_ptr<ManagedObjectModel> managedObjectModel();
    std::shared_ptr<PersistentStoreCoordinator> persistentStoreCoordinator();
    std::filesystem::path applicationDocumentsDirectory() const;

    // ---- shared properties ----
    // The app's only window and the main screen, made at launch.
    const std::shared_ptr<platform::ui::Window>& window() const { return window_; }
    const std::shared_ptr<MainViewController>& viewController() const { return viewController_; }
    // The configuration's `appId` (the launch parse).
    const std::string& appID() const { return appID_; }
    // The configuration file the launch parse read and the error it stopped
    // on; none when it found no file to read. The host names a fault from it.
    const std::optional<ConfigurationRead>& launchConfigurationRead() const { return launchRead_; }
    // The push token text of this run (kept by the push role).
    const std::string& token() const;
    // The local notices' pop-up panel in sight (the newest up), its message and
    // its link button (the local-notice role keeps them); none while no panel is up.
    std::shared_ptr<platform::ui::View> subView() const;
    std::shared_ptr<platform::ui::TextView> notificationText() const;
    std::shared_ptr<platform::ui::Button> urlButton() const;

    // ---- internal state, readable by tests ----
    const std::string& langValue() const { return lang; }
    const std::string& appLayoutValue() const { return appLayout; }
    const std::string& resellerValue() const { return reseller; }
    const std::string& resellerInitialValue() const { return resellerInitial; }
    const std::shared_ptr<platform::LocationManager>& locationManager() const { return _locationManager; }
    const std::optional<platform::Location>& currentLocationValue() const { return currentLocation; }

private:
    // The launch parse of `file` (LaunchParse fills the fields below).
    bool parseConfiguration(const std::filesystem::path& file);
    // The page calls of this object and its roles: evaluated in the main
    // screen's page (nothing before the launch made it).
    void evaluatePageCall(const platform::MarkedText& script);

    std::shared_ptr<platform::ui::Window> window_;
    std::shared_ptr<MainViewController> viewController_;
    std::string appID_;
    std::optional<ConfigurationRead> launchRead_;
    std::string lang;
    std::string appLayout;
    std::string reseller;
    std::string resellerInitial;
    SingletonClass* singletonObj = nullptr;
    std::shared_ptr<platform::LocationManager> _locationManager;
    std::optional<platform::Location> currentLocation;
    std::shared_ptr<LaunchLocationFix> locationFix_;
    platform::ui::Application::BackgroundTaskId bgTask = platform::ui::Application::kInvalidBackgroundTask;

    std::shared_ptr<ManagedObjectModel> managedObjectModel_;
    std::shared_ptr<PersistentStoreCoordinator> persistentStoreCoordinator_;
    std::unique_ptr<ManagedObjectContext> managedObjectContext_;

    std::unique_ptr<PushAndBadge> push_;
    // The local-notification role, made on first use.
    LocalNotices& localNotices();
    std::shared_ptr<LocalNotices> localNotices_;

    // Delayed calls of this object; cancelled when it goes.
    platform::TimerGroup timers_;
};

}  // namespace tovimar
