// Start-up and life cycle of the app: the start page, first and later
// launches, the deferred steps on the virtual clock, the one location fix,
// background, activation, termination, opening by URL and remote controls.

#include <algorithm>

#include <gtest/gtest.h>

#include "AppTestSupport.h"
#include "app/AppDelegate.h"
#include "app/GeofenceRegions.h"
#include "app/MainViewController.h"
#include "app/RCApplication.h"
#include "notifications/Fences.h"
#include "platform/core/Log.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Sandbox.h"
#include "platform/net/CookieStorage.h"
#include "platform/net/Reachability.h"
#include "platform/services/AudioSession.h"
#include "platform/services/BackupExclusion.h"
#include "platform/services/CrossAppIdentifier.h"
#include "platform/services/Device.h"
#include "platform/services/Keychain.h"
#include "platform/services/Location.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/ui/WebView.h"

namespace tovimar::test {
namespace {

using platform::ui::Application;

// A linear search for an exact match. It is used where only presence matters: log lines, page
// calls and social client calls.
bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// Counts exact matches, so tests can require a call to happen exactly once rather than at least
// once. The std::count result is cast to int for comparison with literals.
int countOf(const std::vector<std::string>& list, const std::string& item) {
    return static_cast<int>(std::count(list.begin(), list.end(), item));
}

// ---- the start page ----

struct StartPageCase {
    const char* lang;  // nullptr: no element
    // layout may also be nullptr, and it is handled the same way as lang.
    const char* layout;
    const char* page;
};

class StartPage : public ::testing::TestWithParam<StartPageCase> {};

TEST_P(StartPage, ComesFromLangAndLayoutComparedExactly) {
    const auto& c = GetParam();
    std::string elements;
    // An element is appended only when its field is given. A null field therefore tests the
    // missing-element path, not an empty value.
    if (c.lang) elements += std::string("<lang>") + c.lang + "</lang>";
    if (c.layout) elements += std::string("<layout>") + c.layout + "</layout>";
    // The config goes into the bundle copy only, so this launch reads it as a first launch would.
    TestApp t(withBundleConfig(configXml(elements)));
    EXPECT_EQ(t.mainScreen().startPage, c.page);
    EXPECT_EQ(t.mainScreen().wwwFolderName, "www");
    std::string loaded = t.pageWebView().currentUrl();
    // The test only requires that "/www/" followed by the page appears somewhere in the loaded
    // URL; what comes before it may vary.
    EXPECT_NE(loaded.find(std::string("/www/") + c.page), std::string::npos) << loaded;
}

// sa with slidemenu gives index4.html, sa with anything else index3.html, slidemenu without sa
// index2.html, and everything else index.html. "SA" and " sa" do not count as sa, so "SA" with
// slidemenu gives index2.html. "SlideMenu" does not count as slidemenu, so sa with "SlideMenu"
// gives index3.html.
INSTANTIATE_TEST_SUITE_P(
    LangAndLayout, StartPage,
    ::testing::Values(StartPageCase{"sa", "slidemenu", "index4.html"}, StartPageCase{"sa", "bottom", "index3.html"},
                      StartPageCase{"sa", nullptr, "index3.html"}, StartPageCase{"en", "slidemenu", "index2.html"},
                      StartPageCase{nullptr, "slidemenu", "index2.html"}, StartPageCase{"en", "bottom", "index.html"},
                      StartPageCase{nullptr, nullptr, "index.html"},
                      // Letter case and blanks count.
                      StartPageCase{"SA", "slidemenu", "index2.html"}, StartPageCase{"sa", "SlideMenu", "index3.html"},
                      StartPageCase{" sa", "slidemenu", "index2.html"}));

// After launch, the key window must belong to the delegate and hold the main screen as root. The
// status bar must be hidden, the view must fill the screen, and remote control events must be on.
TEST(Startup, WindowShowsTheMainScreenOverTheWholeScreen) {
    TestApp t;
    auto& app = t.application();
    EXPECT_EQ(app.className(), "RCApplication");
    auto* window = app.keyWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, t.appDelegate().window().get());
    EXPECT_EQ(window->rootViewController().get(), &t.mainScreen());
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(t.mainScreen().view()->frame(), platform::ui::Screen::mainBounds());
    EXPECT_TRUE(app.receivingRemoteControlEvents());
}

// Checks four launch-time effects on shared objects: the Playback audio category, cookies always
// accepted, Documents excluded from backup and a "launch" call to the social client.
TEST(Startup, SetsUpAudioCookiesBackupAndTheSocialClient) {
    TestApp t;
    EXPECT_EQ(platform::AudioSession::sharedInstance().category(), platform::AudioCategory::Playback);
    EXPECT_EQ(platform::CookieStorage::shared().cookieAcceptPolicy(), platform::CookieAcceptPolicy::Always);
    EXPECT_TRUE(platform::isExcludedFromBackup(platform::Sandbox::current().documents()));
    EXPECT_TRUE(contains(platform::SocialNetworkClient::shared().calls(), "launch"));
}

// Launch is held back so the audio session can refuse category changes first. Log capture wraps
// only the launch and is turned off before the assertions, and the app must still end up with a
// key window.
TEST(Startup, RefusedAudioCategoryIsLoggedAndLaunchGoesOn) {
    TestAppOptions o;
    o.launch = false;
    TestApp t(o);
    platform::AudioSession::sharedInstance().setRefusesCategoryChanges(true);
    platform::Log::capture(true);
    platform::Log::clearCaptured();
    t.launch();
    auto lines = platform::Log::captured();
    platform::Log::capture(false);
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                            [](const std::string& l) { return l.find("setCategoryError=") != std::string::npos; }));
    EXPECT_NE(t.application().keyWindow(), nullptr);
}

// ---- first and later launches ----

// Launches the app by hand so the application object can carry a badge and
// scheduled notifications from before, as after an earlier run.
void launchWithBadgeAndNotification(TestApp& t) {
    // A fresh RCApplication is installed by hand, so badge 4 and one scheduled notification exist
    // before launch runs. The delegate is set before launch so it receives the launch.
    auto app = std::make_shared<RCApplication>();
    Application::install(app);
    app->setApplicationIconBadgeNumber(4);
    platform::ui::LocalNotification n;
    n.alertBody = "from an earlier run";
    n.fireDate = 3600;
    app->scheduleLocalNotification(n);
    app->setDelegate(std::make_shared<AppDelegate>());
    app->launch();
    // Runs the work queued by launch so the tests can read its results.
    t.runUntilIdle();
}

// On a first launch there is no Documents copy. The bundle config therefore gives index4.html and
// appId 77, both first-launch markers are written, and the badge and notifications are cleared.
TEST(FirstLaunch, ReadsTheBundleCopyClearsBadgeAndNotificationsAndMarksItself) {
    TestAppOptions o = withBundleConfig(configXml("<lang>sa</lang><layout>slidemenu</layout><appId>77</appId>"));
    o.launch = false;
    TestApp t(o);
    launchWithBadgeAndNotification(t);
    EXPECT_EQ(t.mainScreen().startPage, "index4.html");
    EXPECT_EQ(t.appDelegate().appID(), "77");
    EXPECT_TRUE(t.defaults().boolForKey("HasLaunchedOnce"));
    EXPECT_EQ(t.defaults().stringForKey("firsttime"), "defined");
    EXPECT_EQ(t.application().applicationIconBadgeNumber(), 0);
    EXPECT_TRUE(t.application().scheduledLocalNotifications().empty());
    // The Documents copy comes only from the copy step.
    EXPECT_FALSE(std::filesystem::exists(t.home() / "Documents" / "Tovimar.xml"));
}

TEST(LaterLaunch, ReadsTheDocumentsCopyAndLeavesBadgeAndNotificationsAlone) {
    TestAppOptions o = withDocumentsConfig(configXml("<lang>sa</lang><layout>bottom</layout>"));
    o.bundleFiles["www/tovimar.xml"] = configXml("<lang>en</lang><layout>slidemenu</layout>");
    o.launch = false;
    TestApp t(o);
    launchWithBadgeAndNotification(t);
    EXPECT_EQ(t.mainScreen().startPage, "index3.html");
    EXPECT_EQ(t.application().applicationIconBadgeNumber(), 4);
    EXPECT_EQ(t.application().scheduledLocalNotifications().size(), 1u);
}

// The clock stops at 7.9 s, before the 8 s copy step, so the relaunch still finds no Documents
// copy and reads the bundle again. The reseller prefix comes back as the servernamekulo value with
// a dot added: "svc" becomes "svc.".
TEST(LaterLaunch, AfterAFirstLaunchShorterThanEightSecondsUsesTheBundleCopy) {
    TestApp t(
        withBundleConfig(configXml("<lang>en</lang><layout>slidemenu</layout><servernamekulo>svc</servernamekulo>"
                                   "<reseller>example.net</reseller>")));
    t.advance(7.9);
    ASSERT_FALSE(std::filesystem::exists(t.home() / "Documents" / "Tovimar.xml"));
    t.relaunch();
    EXPECT_EQ(t.mainScreen().startPage, "index2.html");
    EXPECT_EQ(t.appDelegate().resellerInitialValue(), "svc.");
    EXPECT_EQ(t.appDelegate().resellerValue(), "example.net");
    // This launch makes the copy; the next one reads it.
    t.advance(8);
    EXPECT_TRUE(std::filesystem::exists(t.home() / "Documents" / "Tovimar.xml"));
    // The bundle is changed to sa only after the copy exists. The relaunch still gives
    // index2.html, read from the Documents copy.
    t.writeBundleFile("www/tovimar.xml", configXml("<lang>sa</lang>"));
    t.relaunch();
    EXPECT_EQ(t.mainScreen().startPage, "index2.html");
}

// ---- the copy step ----

TEST(CopyStep, WritesTheBundleCopyToDocumentsAfterEightSeconds) {
    // The app name holds a two-byte UTF-8 sequence, so the copy is compared byte for byte with the
    // bundle text, including non-ASCII bytes.
    std::string xml = configXml("<appName>Caf\xC3\xA9</appName>");
    TestApp t(withBundleConfig(xml));
    auto copy = t.home() / "Documents" / "Tovimar.xml";
    // Advancing 7.99 s and then 0.01 s pins the write to exactly 8 s.
    t.advance(7.99);
    EXPECT_FALSE(std::filesystem::exists(copy));
    t.advance(0.01);
    EXPECT_EQ(readFileOrEmpty(copy), xml);
}

// An existing Documents file survives both the timed step and a direct call to
// updateXMLFileLocation.
TEST(CopyStep, NeverReplacesAnExistingCopy) {
    TestAppOptions o = withDocumentsConfig("<app><lang>owner</lang></app>");
    o.bundleFiles["www/tovimar.xml"] = configXml("<lang>sa</lang>");
    TestApp t(o);
    t.advance(8);
    EXPECT_EQ(readFileOrEmpty(t.home() / "Documents" / "Tovimar.xml"), "<app><lang>owner</lang></app>");
    t.appDelegate().updateXMLFileLocation();
    EXPECT_EQ(readFileOrEmpty(t.home() / "Documents" / "Tovimar.xml"), "<app><lang>owner</lang></app>");
}

TEST(CopyStep, BundleCopyThatIsNotUtf8IsLoggedAndNotCopied) {
    // The bundle copy holds bytes that are not valid UTF-8. No file is written, and the failure
    // must show up in the captured log.
    TestApp t(withBundleConfig("<app><appName>\xFF\xFE</appName></app>"));
    platform::Log::capture(true);
    platform::Log::clearCaptured();
    t.advance(8);
    auto lines = platform::Log::captured();
    platform::Log::capture(false);
    EXPECT_FALSE(std::filesystem::exists(t.home() / "Documents" / "Tovimar.xml"));
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) {
        return l.find("Failed to write atomically to path") != std::string::npos;
    }));
}

// ---- deferred steps ----

TEST(DeferredSteps, FireAtTheirTimes) {
    // The badge is set to 2 before the 1 s step, so the badge script must contain '2'.
    TestApp t;  // the sample bundle: appTheme "blue", a Documents copy only after 8 s
    auto& app = t.application();
    app.setApplicationIconBadgeNumber(2);
    const std::string badgeCall =
        "$('#supValueChange').empty();$('#supValueChange').show();$('#supValueChange').append('2');";
    const std::string tokenCall = "uniqueToken(\"" + platform::CrossAppIdentifier::shared().value() + "\");";

    // Each step is checked just before and exactly at its time. The advances add up to 1, 5, 6, 8
    // and 20 s, so in this app activation, view load and first appearance all count from the
    // clock's start.
    t.advance(0.99);
    EXPECT_FALSE(contains(t.pageCalls(), badgeCall));
    t.advance(0.01);  // 1 s after the activation
    EXPECT_EQ(countOf(t.pageCalls(), badgeCall), 1);

    t.advance(3.99);
    EXPECT_FALSE(app.isRegisteredForRemoteNotifications());
    t.advance(0.01);  // 5 s: push registration
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());

    t.advance(0.99);
    EXPECT_FALSE(contains(t.pageCalls(), tokenCall));
    t.advance(0.01);  // 6 s after the view loaded
    EXPECT_EQ(countOf(t.pageCalls(), tokenCall), 1);

    t.advance(1.99);
    EXPECT_FALSE(std::filesystem::exists(t.home() / "Documents" / "Tovimar.xml"));
    t.advance(0.01);  // 8 s: the copy step
    EXPECT_TRUE(std::filesystem::exists(t.home() / "Documents" / "Tovimar.xml"));

    t.advance(11.99);
    // themecolor does not exist until the screen parse at 20 s, which stores the sample bundle's
    // appTheme.
    EXPECT_FALSE(t.defaults().hasKey("themecolor"));
    t.advance(0.01);  // 20 s after the first appearance: the screen parse
    EXPECT_EQ(t.defaults().stringForKey("themecolor"), "blue");
}

TEST(DeferredSteps, BadgeIsShownOnlyWhenAboveZero) {
    TestApp t;
    // The badge is never set here, so no page call may mention supValueChange even after the 1 s
    // step has passed.
    t.advance(2);
    for (const auto& call : t.pageCalls()) EXPECT_EQ(call.find("supValueChange"), std::string::npos) << call;
}

TEST(DeferredSteps, EveryAppearanceAsksForTheOrientationCallAndEmptiesTheFenceLists) {
    TestApp t;
    auto& screen = t.mainScreen();
    // Launch's first appearance makes exactly one callOnOrientation call, and each later
    // viewDidAppear adds one.
    EXPECT_EQ(countOf(t.pageCalls(), "callOnOrientation()"), 1);
    t.writeHomeFile("Documents/Tovimar.xml",
                    configXml("<latitudeFence>1</latitudeFence><longitudeFence>2</longitudeFence>"
                              "<distanceType>km</distanceType><fenceRadius>1</fenceRadius><fenceMessage>Hi</fenceMessage>"
                              "<scheduleType>anyTime</scheduleType><fenceMsgInternalUrl></fenceMsgInternalUrl>"
                              "<fenceMsgUrl></fenceMsgUrl><fenceMsgImage></fenceMsgImage><fenceMsgSound></fenceMsgSound>"));
    // loadDataFromXML parses the one fence from the Documents copy just written. The next
    // appearance then empties the region list.
    screen.loadDataFromXML();
    ASSERT_EQ(screen.geofenceRegions().fences().size(), 1u);
    screen.viewDidAppear(false);
    EXPECT_TRUE(screen.geofenceRegions().fences().empty());
    EXPECT_EQ(countOf(t.pageCalls(), "callOnOrientation()"), 2);
}

// ---- the one location fix ----

TEST(LocationFix, FirstFixIsStoredAndUpdatesStop) {
    TestApp t;
    auto& sim = platform::LocationSimulator::current();
    // The manager must be updating, at best accuracy, without automatic pausing, and with exactly
    // one whenInUse authorization request.
    auto manager = t.appDelegate().locationManager();
    ASSERT_NE(manager, nullptr);
    EXPECT_TRUE(manager->updatingLocation());
    EXPECT_EQ(manager->desiredAccuracy, platform::kLocationAccuracyBest);
    EXPECT_FALSE(manager->pausesLocationUpdatesAutomatically);
    EXPECT_EQ(manager->authorizationRequests(), std::vector<std::string>{"whenInUse"});

    // The first fix is stored as floats and stops updates, so the second fix leaves latitude
    // unchanged. EXPECT_FLOAT_EQ matches the float storage.
    sim.deliverFix(48.8584, 2.2945);
    EXPECT_FLOAT_EQ(t.defaults().floatForKey("latitude"), 48.8584f);
    EXPECT_FLOAT_EQ(t.defaults().floatForKey("longitude"), 2.2945f);
    EXPECT_FALSE(manager->updatingLocation());
    sim.deliverFix(1, 1);
    EXPECT_FLOAT_EQ(t.defaults().floatForKey("latitude"), 48.8584f);
}

TEST(LocationFix, OlderSystemAsksNoAuthorisation) {
    // On the iphone4 device no authorization is requested, yet fixes are still stored.
    TestApp t(onDevice("iphone4"));
    EXPECT_TRUE(t.appDelegate().locationManager()->authorizationRequests().empty());
    platform::LocationSimulator::current().deliverFix(10, 20);
    EXPECT_FLOAT_EQ(t.defaults().floatForKey("latitude"), 10.0f);
}

TEST(LocationFix, RefusedLocationKeepsEarlierValues) {
    TestAppOptions o;
    o.launch = false;
    // Latitude is preset to 5.5 and the location answer is set to Denied before launch. The later
    // fix must change nothing, and longitude must never be written.
    o.defaults["latitude"] = 5.5;
    TestApp t(o);
    platform::LocationSimulator::current().setAnswer(platform::AuthorizationStatus::Denied);
    t.launch();
    platform::LocationSimulator::current().deliverFix(10, 20);
    EXPECT_FLOAT_EQ(t.defaults().floatForKey("latitude"), 5.5f);
    EXPECT_FALSE(t.defaults().hasKey("longitude"));
}

// ---- background, activation, termination ----

TEST(Background, CodePageBlanksTheNowPlayingTitle) {
    TestApp t;
    auto& app = t.application();
    app.nowPlayingInfo = {{"title", "Song"}};
    t.defaults().setString("website", "codepage");  // another key holding the word changes nothing
    app.enterBackground();
    t.runUntilIdle();
    EXPECT_EQ(app.nowPlayingInfo, (nlohmann::json{{"title", "Song"}}));
    app.enterForeground();
    t.runUntilIdle();
    // The title then becomes a single space, not an empty string.
    t.defaults().setString("codepage", "codepage");
    app.enterBackground();
    t.runUntilIdle();
    EXPECT_EQ(app.nowPlayingInfo, (nlohmann::json{{"title", " "}}));
}

TEST(Background, BackgroundTaskEndsAtOnceAndPlaybackStaysOn) {
    TestApp t;
    auto& app = t.application();
    // Events are cleared first, so the TorchONOFF check sees only calls made by going to the
    // background.
    t.clearEvents();
    app.enterBackground();
    // Entering the background begins one task, and draining the queue ends it. Audio playback and
    // remote controls stay on throughout.
    EXPECT_EQ(app.runningBackgroundTasks(), 1u);
    t.runUntilIdle();
    EXPECT_EQ(app.runningBackgroundTasks(), 0u);
    EXPECT_TRUE(platform::AudioSession::sharedInstance().active());
    EXPECT_EQ(platform::AudioSession::sharedInstance().category(), platform::AudioCategory::Playback);
    EXPECT_TRUE(app.receivingRemoteControlEvents());
    EXPECT_TRUE(contains(t.pageCalls(), "TorchONOFF()"));
}

TEST(Background, WithoutMultitaskingNoTaskIsBegun) {
    TestApp t;
    // With multitasking off, no task is begun, but the audio session still stays active.
    t.env().device().setMultitaskingSupported(false);
    t.application().enterBackground();
    EXPECT_EQ(t.application().runningBackgroundTasks(), 0u);
    EXPECT_TRUE(platform::AudioSession::sharedInstance().active());
}

TEST(Activation, ReportsToTheSocialClientAndChecksTheTorch) {
    TestApp t;
    auto& app = t.application();
    app.enterBackground();
    t.runUntilIdle();
    t.clearEvents();
    app.enterForeground();
    t.runUntilIdle();
    // After this single return to the foreground, the social client's list holds two activateApp
    // calls in total.
    EXPECT_EQ(countOf(platform::SocialNetworkClient::shared().calls(), "activateApp"), 2);
    EXPECT_TRUE(contains(t.pageCalls(), "TorchONOFF()"));
}

TEST(Activation, AudioFromOfflineRestartsTheStreamOnceTheNetworkIsBack) {
    TestApp t;
    auto& app = t.application();
    // posted counts TestNotification posts. sender is recorded only when the object is an
    // AppDelegate pointer.
    int posted = 0;
    const void* sender = nullptr;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        "TestNotification", [&](const platform::Notification& n) {
            ++posted;
            if (auto p = std::any_cast<AppDelegate*>(&n.object)) sender = *p;
        });
    auto& reach = platform::Reachability::reachabilityForInternetConnection();

    // Offline, nothing is posted and the flag is kept. Once the network is reachable, the delegate
    // posts once and clears the flag. The third cycle posts nothing because the flag is now false.
    t.defaults().setBool(true, "AudioFromOffline");
    reach.setStatus(platform::NetworkStatus::NotReachable);
    app.enterBackground();
    app.enterForeground();
    t.runUntilIdle();
    EXPECT_EQ(posted, 0);
    EXPECT_TRUE(t.defaults().boolForKey("AudioFromOffline"));

    reach.setStatus(platform::NetworkStatus::ReachableViaWWAN);
    app.enterBackground();
    app.enterForeground();
    t.runUntilIdle();
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(sender, &t.appDelegate());
    EXPECT_FALSE(t.defaults().boolForKey("AudioFromOffline"));

    app.enterBackground();
    app.enterForeground();
    t.runUntilIdle();
    EXPECT_EQ(posted, 1);
}

TEST(Termination, StopsRemoteControlsAndClosesTheSocialSession) {
    TestApp t;
    t.application().terminate();
    t.runUntilIdle();
    EXPECT_FALSE(t.application().receivingRemoteControlEvents());
    EXPECT_TRUE(contains(platform::SocialNetworkClient::shared().calls(), "closeActiveSession"));
}

// ---- opening by URL ----

TEST(OpenUrl, NewerEntryGoesToTheSocialClient) {
    TestApp t;
    // A URL with a "fb"-prefixed scheme, given through openURL with a source application, reaches
    // the social client whole.
    auto url = platform::Url::parse("fb12345://authorize?token=abc");
    ASSERT_TRUE(url);
    EXPECT_TRUE(t.appDelegate().openURL(t.application(), *url, "com.example.other", nullptr));
    EXPECT_TRUE(contains(platform::SocialNetworkClient::shared().calls(), "openURL fb12345://authorize?token=abc"));
}

TEST(OpenUrl, OlderEntryHandsTheUrlToThePageEscaped) {
    TestApp t;
    std::vector<std::string> opened;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        platform::ui::kPluginHandleOpenURLNotification, [&](const platform::Notification& n) {
            if (auto u = std::any_cast<platform::Url>(&n.object)) opened.push_back(u->absoluteString());
        });
    // The URL keeps %22 percent-encoded. The page call must embed the same text inside double
    // quotes, and the plugin notification must carry the URL as its object.
    auto url = platform::Url::parse("myapp://open?page=a%22);alert(1);//");
    ASSERT_TRUE(url);
    EXPECT_TRUE(t.appDelegate().handleOpenURL(t.application(), url));
    EXPECT_TRUE(contains(t.pageCalls(), "handleOpenURL(\"myapp://open?page=a%22);alert(1);//\");"));
    EXPECT_EQ(opened, std::vector<std::string>{"myapp://open?page=a%22);alert(1);//"});
}

TEST(OpenUrl, OlderEntryRefusesAnEmptyUrl) {
    TestApp t;
    t.clearEvents();
    // Both an absent URL and the result of parsing "" are refused, and neither may produce a
    // handleOpenURL page call.
    EXPECT_FALSE(t.appDelegate().handleOpenURL(t.application(), std::nullopt));
    EXPECT_FALSE(t.appDelegate().handleOpenURL(t.application(), platform::Url::parse("")));
    for (const auto& call : t.pageCalls()) EXPECT_EQ(call.find("handleOpenURL"), std::string::npos);
}

// ---- remote controls ----

TEST(RemoteControl, EachSubtypePostsOneNotification) {
    TestApp t;
    std::vector<std::string> seen;
    // The observer is registered under an empty name and keeps only names containing " pressed",
    // so other posts are ignored.
    auto token = platform::NotificationCenter::defaultCenter().addObserver("", [&](const platform::Notification& n) {
        if (n.name.find(" pressed") != std::string::npos) seen.push_back(n.name);
    });
    // Subtypes 100 to 105 map to play, pause, stop, other, forward and backward. 99 and 106 are
    // outside that range and also give "other pressed". Each event must be accepted and post
    // exactly one name.
    const std::vector<std::pair<int, std::string>> table = {
        {100, "play pressed"},    {101, "pause pressed"},    {102, "stop pressed"}, {103, "other pressed"},
        {104, "forward pressed"}, {105, "backward pressed"}, {99, "other pressed"}, {106, "other pressed"}};
    for (const auto& [subtype, name] : table) {
        seen.clear();
        EXPECT_TRUE(t.application().deliverRemoteControlEvent(subtype));
        t.runUntilIdle();
        EXPECT_EQ(seen, std::vector<std::string>{name}) << "subtype " << subtype;
    }
}

// ---- the device identifier ----

TEST(DeviceIdentifier, KeychainKeepsTheFirstVendorIdentifier) {
    TestApp t;
    auto& device = t.env().device();
    // The first vendor identifier is stored in the keychain, and later ones are ignored by both
    // the delegate and the main screen. It survives relaunch and can be read back under
    // "TovimarSample" and "incoding".
    device.setVendorIdentifier("11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(t.appDelegate().getUniqueDeviceIdentifierAsString(), "11111111-2222-3333-4444-555555555555");
    device.setVendorIdentifier("AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE");
    EXPECT_EQ(t.appDelegate().getUniqueDeviceIdentifierAsString(), "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(t.mainScreen().getUniqueDeviceIdentifierAsString(), "11111111-2222-3333-4444-555555555555");
    // Kept across launches, under the bundle name and the account "incoding".
    t.relaunch();
    t.env().device().setVendorIdentifier("FFFFFFFF-0000-0000-0000-000000000000");
    EXPECT_EQ(t.appDelegate().getUniqueDeviceIdentifierAsString(), "11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(platform::Keychain::shared().passwordForService("TovimarSample", "incoding"),
              "11111111-2222-3333-4444-555555555555");
}

}  // namespace
}  // namespace tovimar::test
