#include "app/AppDelegate.h"

#include "app/CrashReport.h"
#include "app/LaunchLocationFix.h"
#include "app/MainViewController.h"
#include "common/CoreDataStack.h"
#include "common/DeviceIdentifier.h"
#include "common/PageCall.h"
#include "common/SingletonClass.h"
#include "media/VideoRecorder/VideoTakes.h"
#include "notifications/PushAndBadge.h"
#include "notifications/PushHistory.h"
#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/Reachability.h"
#include "platform/services/AudioSession.h"
#include "platform/services/BackupExclusion.h"
#include "platform/services/Device.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/ui/WebContainer.h"
#include "platform/ui/WebView.h"

namespace tovimar {

namespace {

platform::UserDefaults& defaults() { return platform::UserDefaults::standard(); }

void setPlaybackCategory(const char* where) {
    std::string error;
    if (!platform::AudioSession::sharedInstance().setCategory(platform::AudioCategory::Playback, &error))
        platform::debugLog("%s setCategoryError=%s", where, error.c_str());
}

}  // namespace

AppDelegate::AppDelegate()
    : locationFix_(std::make_shared<LaunchLocationFix>(_locationManager, currentLocation)),
      push_(std::make_unique<PushAndBadge>(
          PushAndBadge::Owner{[this](const platform::MarkedText& script) { evaluatePageCall(script); },
                              [this] { return managedObjectContext(); }, appID_, reseller, resellerInitial})) {
    setPlaybackCategory("AppDelegate::AppDelegate");
    platform::CookieStorage::shared().setCookieAcceptPolicy(platform::CookieAcceptPolicy::Always);
    if (defaults().boolForKey("HasLaunchedOnce")) {
        loadDataFromXMLAfterFirstLaunch();
    } else {
        loadDataFromXML();
        // Written with the parse's keys at the end of this turn, without waiting
        // for the disk: a kill before then only makes the next launch read the
        // bundle copy again, as this one did.
        defaults().setBool(true, "HasLaunchedOnce");
    }
}

AppDelegate::~AppDelegate() = default;

AppDelegate* AppDelegate::shared() {
    if (!platform::Environment::hasCurrent()) return nullptr;
    return dynamic_cast<AppDelegate*>(platform::ui::Application::shared().delegate().get());
}

bool AppDelegate::didFinishLaunchingWithOptions(platform::ui::Application& app, const nlohmann::json& options) {
    auto& env = platform::Environment::current();
    // 1. The process-wide object.
    singletonObj = &SingletonClass::singleton();
    // The stored push history, so the inbox has it before the first push of this run.
    push_->loadPushHistory();
    push_->repairTokenStore();
    // Video takes that waited for the videos folder are stored now when it
    // takes them, so the next launch lists them wherever the user looks.
    video_takes::storeWaitingTakes();

    // 2. Documents stays out of backups.
    auto documents = env.sandbox().documents();
    std::string error;
    if (!platform::setExcludedFromBackup(documents, true, &error))
        platform::debugLog("Error in disabling %s from backup %s", documents.filename().c_str(), error.c_str());
    else
        platform::debugLog("success in disabling from backup ");

    // 3. The crash report.
    installUncaughtExceptionHandler();

    // 4.-5.
    app.setStatusBarHidden(true);
    resellerInitial = defaults().stringForKey("servernamekulo").value_or("") + ".";

    // 6.-7. The window over the whole screen.
    window_ = std::make_shared<platform::ui::Window>(platform::ui::Screen::mainBounds());
    window_->autoresizesSubviews = true;
    auto frame = platform::ui::Screen::applicationFrame();

    // 8.-10. The main screen on the start page the configuration chooses.
    viewController_ = std::make_shared<MainViewController>();
    viewController_->wwwFolderName = "www";
    if (lang == "sa")
        viewController_->startPage = appLayout == "slidemenu" ? "index4.html" : "index3.html";
    else
        viewController_->startPage = appLayout == "slidemenu" ? "index2.html" : "index.html";
    viewController_->view()->setFrame(frame);

    // 11. The copy of the configuration file into Documents.
    timers_.add(env.runLoop().after(8.0, [this] { updateXMLFileLocation(); }));

    // 12.
    app.addWindow(window_);
    window_->setRootViewController(viewController_);
    window_->makeKeyAndVisible();

    // 13. Push registration.
    timers_.add(env.runLoop().after(5.0, [this] { SetUpPushNotification(); }));

    // 14. First-run clean-up.
    if (defaults().stringForKey("firsttime").value_or("") != "defined") {
        app.setApplicationIconBadgeNumber(0);
        app.cancelAllLocalNotifications();
        defaults().setString("defined", "firsttime");
    }

    // 15. One location fix.
    locationFix_->start();

    // 16. Playback and remote-control events.
    platform::AudioSession::sharedInstance().setCategory(platform::AudioCategory::Playback);
    app.beginReceivingRemoteControlEvents();

    // The user launched the app by tapping a notice: it opens as a tap on the
    // running app opens it (the platform does not call the notice callback then).
    if (auto notice = platform::ui::launchLocalNotification(options)) didReceiveLocalNotification(app, *notice);

    // 17. The social-network client's launch hook.
    return platform::SocialNetworkClient::shared().applicationDidFinishLaunching(options);
}

void AppDelegate::didUpdateLocations(platform::LocationManager& manager,
                                     const std::vector<platform::Location>& locations) {
    locationFix_->didUpdateLocations(manager, locations);
}

void AppDelegate::applicationDidEnterBackground(platform::ui::Application& app) {
    if (defaults().stringForKey("codepage").value_or("") == "codepage")
        app.nowPlayingInfo = nlohmann::json{{"title", " "}};
    auto& device = platform::Device::current();
    if (device.multitaskingSupported()) {
        std::weak_ptr<AppDelegate> weak = weak_from_this();
        bgTask = app.beginBackgroundTask([weak] {
            if (auto self = weak.lock()) {
                platform::ui::Application::shared().endBackgroundTask(self->bgTask);
                self->bgTask = platform::ui::Application::kInvalidBackgroundTask;
            }
        });
        // The task ends at once. The application object belongs to the main
        // thread, so the end is handed to the main run loop's next turn.
        auto task = bgTask;
        platform::RunLoop::main().post([weak, task] {
            platform::ui::Application::shared().endBackgroundTask(task);
            if (auto self = weak.lock())
                if (self->bgTask == task) self->bgTask = platform::ui::Application::kInvalidBackgroundTask;
        });
    }
    auto& session = platform::AudioSession::sharedInstance();
    session.setActive(true);
    app.beginReceivingRemoteControlEvents();
    // A take under way (the sound recorder's or the camera's) keeps the record
    // category it runs under: playback would leave nothing that keeps the app
    // running, it would be suspended at once and the take would stop capturing.
    if (!session.inUse(platform::AudioUse::Recording))
        setPlaybackCategory("AppDelegate::applicationDidEnterBackground");
    if (viewController_) viewController_->torchtest();
}

void AppDelegate::applicationDidBecomeActive(platform::ui::Application& app) {
    timers_.add(platform::RunLoop::main().after(1.0, [this] { showNotificationBadge(); }));
    platform::SocialNetworkClient::shared().activateApp();
    if (viewController_) viewController_->torchtest();
    if (connectedToInternet() && defaults().boolForKey("AudioFromOffline")) {
        defaults().setBool(false, "AudioFromOffline");
        platform::NotificationCenter::defaultCenter().post("TestNotification", std::any(this));
    }
}

void AppDelegate::applicationWillResignActive(platform::ui::Application&) {}

void AppDelegate::applicationWillTerminate(platform::ui::Application& app) {
    app.endReceivingRemoteControlEvents();
    platform::SocialNetworkClient::shared().closeActiveSession();
}

bool AppDelegate::openURL(platform::ui::Application&, const platform::Url& url, const std::string& sourceApplication,
                          const nlohmann::json& annotation) {
    return platform::SocialNetworkClient::shared().openURL(url, sourceApplication, annotation);
}

bool AppDelegate::handleOpenURL(platform::ui::Application&, const std::optional<platform::Url>& url) {
    if (!url || url->absoluteString().empty()) return false;
    evaluatePageCall(pageCall("handleOpenURL(\"%@\");", url->absoluteString()));
    platform::NotificationCenter::defaultCenter().post(platform::ui::kPluginHandleOpenURLNotification, std::any(*url));
    return true;
}

void AppDelegate::evaluatePageCall(const platform::MarkedText& script) {
    if (viewController_) viewController_->evaluatePageCall(script);
}

// ---- push and badge ----

void AppDelegate::SetUpPushNotification() { push_->SetUpPushNotification(); }

void AppDelegate::showNotificationBadge() { push_->showNotificationBadge(); }

void AppDelegate::didRegisterForRemoteNotificationsWithDeviceToken(platform::ui::Application&,
                                                                   const std::string& tokenBytes) {
    push_->didRegisterForRemoteNotificationsWithDeviceToken(tokenBytes);
}

bool AppDelegate::didReceiveRemoteNotificationWithCompletion(platform::ui::Application&, const nlohmann::json& userInfo,
                                                             std::function<void(int)> completion) {
    push_->didReceiveRemoteNotification(userInfo, completion);
    return true;
}

const std::string& AppDelegate::token() const { return push_->token(); }

void AppDelegate::registerDeviceToken(const std::string& token, const std::string& deviceId, const std::string& appId,
                                      const std::string& domenName) {
    push_->registerDeviceToken(token, deviceId, appId, domenName);
}

void AppDelegate::getPage(const std::string& page) { push_->getPage(page); }

void AppDelegate::openNotificationPage() { push_->openNotificationPage(); }

std::string AppDelegate::getUniqueDeviceIdentifierAsString() { return keychainDeviceIdentifier(); }

bool AppDelegate::connectedToInternet() {
    return platform::Reachability::reachabilityForInternetConnection().currentReachabilityStatus() !=
           platform::NetworkStatus::NotReachable;
}

// ---- the token store ----

std::filesystem::path AppDelegate::applicationDocumentsDirectory() const {
    return platform::Sandbox::current().documents();
}

std::shared_ptr<ManagedObjectModel> AppDelegate::managedObjectModel() {
    if (!managedObjectModel_) managedObjectModel_ = ManagedObjectModel::tovimarDataBase();
    return managedObjectModel_;
}

std::shared_ptr<PersistentStoreCoordinator> AppDelegate::persistentStoreCoordinator() {
    if (persistentStoreCoordinator_) return persistentStoreCoordinator_;
    auto model = managedObjectModel();
    if (!model) return nullptr;
    auto storeUrl = applicationDocumentsDirectory() / "TovimarDataBase.sqlite";
    persistentStoreCoordinator_ = std::make_shared<PersistentStoreCoordinator>(model);
    std::string error;
    // A store that cannot be added is logged; the app goes on and later saves
    // and fetches report failure to their callers.
    if (!persistentStoreCoordinator_->addSQLiteStore(storeUrl, &error))
        platform::debugLog("Unresolved error %s, {store: %s}", error.c_str(), storeUrl.filename().c_str());
    return persistentStoreCoordinator_;
}

ManagedObjectContext* AppDelegate::managedObjectContext() {
    if (managedObjectContext_) return managedObjectContext_.get();
    auto coordinator = persistentStoreCoordinator();
    if (coordinator) managedObjectContext_ = std::make_unique<ManagedObjectContext>(coordinator);
    return managedObjectContext_.get();
}

// ---- the push history ----

const PushHistory& AppDelegate::pushHistory() const { return push_->history(); }

std::vector<std::string> AppDelegate::text() const { return pushHistory().column(&PushEntry::text); }

std::vector<std::string> AppDelegate::date() const { return pushHistory().column(&PushEntry::date); }

std::vector<std::string> AppDelegate::imageLink() const { return pushHistory().column(&PushEntry::image); }

std::vector<std::string> AppDelegate::webLink() const { return pushHistory().column(&PushEntry::web); }

std::vector<std::string> AppDelegate::internalLink() const { return pushHistory().column(&PushEntry::local); }

}  // namespace tovimar
