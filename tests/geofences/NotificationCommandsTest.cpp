// The notification and device-token commands: the badge in the page, the
// beacon list, and the stored push token handed to the page.

#include <gtest/gtest.h>

#include "GeofenceTestSupport.h"
#include "app/AppDelegate.h"
#include "app/GeofenceRegions.h"
#include "app/MainViewController.h"
#include "app/WebsiteViews.h"
#include "notifications/BeaconRanging.h"
#include "notifications/SaveDataInTable.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"

namespace tovimar::test {
namespace {

TEST(NotificationCommands, BadgeInThePageOnlyAboveZero) {
    const struct {
        std::int64_t badge;
        std::vector<std::string> calls;
    } table[] = {{0, {}},
                 {3, {"$('#supValueChange').empty();$('#supValueChange').show();$('#supValueChange').append('3');"}}};
    for (const auto& c : table) {
        TestApp t(locationApp());
        // The badge is set before the event record is cleared, so only the command's page calls
        // are recorded.
        t.application().setApplicationIconBadgeNumber(c.badge);
        t.clearEvents();
        EXPECT_FALSE(t.navigate("setnotificationbadgejs:"));
        EXPECT_EQ(t.pageCalls(), c.calls) << c.badge;
    }
}

// Saves the token through the delegate's managed object context. The ASSERT inside this void
// helper ends only the helper, and gtest still marks the test as failed.
void storeToken(TestApp& t, const std::string& token) {
    ASSERT_TRUE(SaveDataInTable(t.appDelegate().managedObjectContext()).saveDeviceToken(token));
}

TEST(NotificationCommands, TokenAnswersCarryTheStoredTokenAsText) {
    const struct {
        const char* command;
        const char* token;  // none: nothing stored
        const char* call;
    } table[] = {{"paypal:", nullptr, "checkLoyalty(\"\");"},
                 {"paypal:", "ab\"c", "checkLoyalty(\"ab\\\"c\");"},
                 {"devicetoken:", nullptr, "devicetokenwall(\"\");"},
                 {"devicetoken:", "0a1b", "devicetokenwall(\"0a1b\");"}};
    for (const auto& c : table) {
        TestApp t(locationApp());
        if (c.token) storeToken(t, c.token);
        t.clearEvents();
        EXPECT_FALSE(t.navigate(c.command));
        ASSERT_FALSE(t.pageWebView().evaluatedScripts().empty());
        // The script the web view actually ran carries the real token, while the event record's
        // copy does not.
        EXPECT_EQ(t.pageWebView().evaluatedScripts().back(), c.call) << c.command;
        // The record masks the token.
        ASSERT_EQ(t.pageCalls().size(), 1u);
        // With no token stored, a control character is searched for in the token's place.
        EXPECT_EQ(t.pageCalls()[0].find(c.token ? c.token : "\x01"), std::string::npos) << c.command;
    }
}

TEST(NotificationCommands, DeviceTokenClosesTheWebsiteFirst) {
    TestApp t;
    auto& main = t.mainScreen();
    // A website open with its title bar: the third page of the site shows it.
    main.website().stateForTesting().visitWebsite = 0;
    main.website().stateForTesting().websitePageClicked = false;
    main.website().stateForTesting().isWebsitePageClicked = false;
    main.website().stateForTesting().isNavigationNeeded = true;
    main.view()->addSubview(main.aWebView());
    main.setWebURL("http://site.test/");
    t.runUntilIdle();
    main.aWebView()->navigate("http://site.test/b");
    t.runUntilIdle();
    main.aWebView()->navigate("http://site.test/c");
    t.runUntilIdle();
    // The title bar and the back, reload and forward buttons, all shown before the command and all
    // hidden after it.
    const std::vector<platform::ui::View*> bar = {main.titlebar().get(), main.website().m_pGoBackButton().get(),
                                                  main.website().m_pGoReloadButton().get(), main.website().m_pGoForwardButton().get()};
    ASSERT_TRUE(main.website().state().websitePageClicked);
    ASSERT_TRUE(main.website().state().isWebsitePageClicked);
    for (auto* view : bar) ASSERT_TRUE(view && !view->hidden());
    // Set so the test can see the command clear it.
    main.website().stateForTesting().isCalender = true;

    // The devicetoken command first closes the website: its flags are reset and its bar is hidden.
    t.navigate("devicetoken:");
    EXPECT_FALSE(main.website().state().websitePageClicked);
    EXPECT_FALSE(main.website().state().isWebsitePageClicked);
    // The count starts again; the blank page that closes the site is its first load.
    EXPECT_EQ(main.website().state().visitWebsite, 1);
    EXPECT_TRUE(main.website().state().isNavigationNeeded);
    EXPECT_FALSE(main.website().state().isCalender);
    for (auto* view : bar) EXPECT_TRUE(view->hidden()) << view->identifier();
}

TEST(NotificationCommands, SetDeviceTokenAnswersTwoSecondsLater) {
    TestApp t(locationApp());
    t.defaults().setString("0a1b", "savedDeviceTokenID");
    t.clearEvents();
    t.navigate("setdevicetoken:");
    // Nothing reaches the page straight away.
    EXPECT_TRUE(t.pageCalls().empty());
    t.advance(2.0);
    // After two seconds, the record shows the call with the token masked, while the web view ran
    // it with the stored token.
    EXPECT_EQ(t.pageCalls(), (std::vector<std::string>{"setDeviceToken(\"<secret>\");"}));
    EXPECT_EQ(t.pageWebView().evaluatedScripts().back(), "setDeviceToken(\"0a1b\");");
}

TEST(NotificationCommands, BeaconCheckKeepsTheEntriesBeforeTheLastSeparatorAndTheFirstUuid) {
    TestApp t(locationApp());
    allowLocation();
    auto entry = [](const std::string& uuid, int minor) {
        return beaconEntry(uuid, 1, minor, "0", "Hi", "%20", "%20", "1");
    };
    // Entries are split on "$,$"; with a separator at the end, both entries are kept.
    t.navigate("beaconcheck:" + entry(kUuid, 1) + "$,$" + entry(kUuid, 2) + "$,$");
    EXPECT_EQ(t.mainScreen().beaconRanging().beaconarray().size(), 2u);
    t.navigate("beaconcheck:" + entry(kUuid, 1) + "$,$" + entry(kUuid, 2));
    // Without a separator at the end, the text after the last separator is dropped, leaving only
    // the first entry.
    EXPECT_EQ(t.mainScreen().beaconRanging().beaconarray(), (std::vector<std::string>{entry(kUuid, 1)}));
    const std::string other = "74278BDA-B644-4520-8F0C-720EAF059935";
    // A list whose entries have another UUID leaves the UUID taken from the first list in place.
    t.navigate("beaconcheck:" + entry(other, 1) + "$,$");
    EXPECT_EQ(t.mainScreen().beaconRanging().beaconUUID(), kUuid);
}

TEST(NotificationCommands, AnEmptyBeaconListMakesNoRegion) {
    TestApp t(locationApp());
    allowLocation();
    // The geofence switch is turned on first, so the empty list can be seen turning it off.
    t.mainScreen().geofenceRegions().geofenceSwitch();
    ASSERT_TRUE(t.mainScreen().geofenceRegions().geofenceFlag());
    EXPECT_FALSE(t.navigate("beaconcheck:"));
    EXPECT_FALSE(t.mainScreen().geofenceRegions().geofenceFlag());
    EXPECT_TRUE(t.mainScreen().beaconRanging().beaconarray().empty());
    // An empty list gives no entries and no beacon region.
    EXPECT_FALSE(t.mainScreen().beaconRegion());
}

}  // namespace
}  // namespace tovimar::test
