// The push service stand-in: registrations in both generations, the token or
// failure it answers with, payload delivery with a completion handler; and the
// region settings the push requests read (country, dates, calendar clock).

#include <gtest/gtest.h>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/services/Device.h"
#include "platform/services/PushService.h"
#include "platform/text/Json.h"
#include "platform/text/Locale.h"
#include "platform/ui/Application.h"
#include "support/TempFiles.h"

namespace {

using namespace platform;
using tovimar::test::TempDir;
using Log = std::vector<std::string>;

// Logs each delegate callback as a line, so tests can compare the exact sequence. takesCompletion
// decides whether the completion entry accepts a payload; returning false sends it to the older
// entry. completionCalls makes the handler call its completion several times.
struct PushDelegate : ui::ApplicationDelegate {
    Log log;
    bool takesCompletion = true;
    int completionCalls = 1;
    void didRegisterForRemoteNotificationsWithDeviceToken(ui::Application&, const std::string& bytes) override {
        // dataDescription shows the raw token bytes as lower-case hex between angle brackets,
        // grouped by four bytes, as in <0a1b2c3d 4e5f>.
        log.push_back("token " + dataDescription(bytes));
    }
    void didFailToRegisterForRemoteNotificationsWithError(ui::Application&, const ui::Error& e) override {
        log.push_back("failed " + std::to_string(e.code));
    }
    void didReceiveRemoteNotification(ui::Application&, const Json& payload) override {
        log.push_back("older " + payload.dump());
    }
    bool didReceiveRemoteNotificationWithCompletion(ui::Application&, const Json& payload,
                                                    std::function<void(int)> completion) override {
        if (!takesCompletion) return false;
        log.push_back("newer " + payload.dump());
        // Only the first completion call reports NewData and every later one reports Failed, so a
        // service that kept the last call instead of the first would be caught.
        for (int i = 0; i < completionCalls; ++i) completion(i == 0 ? fetch_result::NewData : fetch_result::Failed);
        return true;
    }
};

class PushServiceTest : public ::testing::Test {
protected:
    // Builds an environment on fresh home and bundle folders and installs the delegate on the
    // shared application, which the service reports to.
    PushServiceTest() {
        EnvironmentOptions o;
        o.home = home_.path();
        o.bundle = bundle_.path();
        env_ = std::make_unique<Environment>(o);
        delegate_ = std::make_shared<PushDelegate>();
        ui::Application::shared().setDelegate(delegate_);
    }
    ui::Application& app() { return ui::Application::shared(); }
    PushService& service() { return PushService::current(); }
    // Runs the loop until nothing is due, which is when answers scheduled for a later turn get
    // delivered.
    void idle() { env_->runLoop().runUntilIdle(); }

    TempDir home_{"tovimar-home"};
    TempDir bundle_{"tovimar-bundle"};
    std::unique_ptr<Environment> env_;
    std::shared_ptr<PushDelegate> delegate_;
};

TEST(DataDescription, GroupsFourBytesBetweenAngleBrackets) {
    EXPECT_EQ(dataDescription(""), "<>");
    EXPECT_EQ(dataDescription("\x0a"), "<0a>");
    EXPECT_EQ(dataDescription(std::string("\x0a\x1b\x2c\x3d", 4)), "<0a1b2c3d>");
    // Six bytes put a space after the fourth, and the empty string still prints its brackets.
    EXPECT_EQ(dataDescription(std::string("\x0a\x1b\x2c\x3d\xff\x00", 6)), "<0a1b2c3d ff00>");
}

TEST_F(PushServiceTest, RegistrationWaitsUntilTheServiceAnswersThenGetsTheToken) {
    app().registerUserNotificationSettings(7);
    app().registerForRemoteNotifications();
    idle();
    EXPECT_EQ(delegate_->log, Log{});  // settings answer only; no token chosen yet
    // The token text may carry brackets, spaces and upper-case digits, and the report shows it
    // normalised to lower case.
    ASSERT_TRUE(service().setDeviceTokenHex("<0A1B2C3D 4e5f>"));
    EXPECT_EQ(delegate_->log, Log{});  // answers come on a later turn
    idle();
    EXPECT_EQ(delegate_->log, Log{"token <0a1b2c3d 4e5f>"});
    ASSERT_EQ(service().registrations().size(), 1u);
    // The newer registration takes its types, 7, from the earlier registerUserNotificationSettings
    // call.
    EXPECT_FALSE(service().registrations()[0].legacy);
    EXPECT_EQ(service().registrations()[0].types, 7u);
}

TEST_F(PushServiceTest, OlderRegistrationCallIsRecordedWithItsTypes) {
    ASSERT_TRUE(service().setDeviceTokenHex("aabb"));
    // The token is set before registering, so this older call is answered on the first idle.
    app().registerForRemoteNotificationTypes(7);
    idle();
    EXPECT_EQ(delegate_->log, Log{"token <aabb>"});
    ASSERT_EQ(service().registrations().size(), 1u);
    EXPECT_TRUE(service().registrations()[0].legacy);
    EXPECT_EQ(service().registrations()[0].types, 7u);
    EXPECT_TRUE(app().isRegisteredForRemoteNotifications());
}

TEST_F(PushServiceTest, ChangedTokenReachesARegisteredAppAndFailureIsReported) {
    service().setDeviceTokenHex("01");
    app().registerForRemoteNotifications();
    idle();
    // Once the app has registered, a changed token reaches the delegate again without another
    // registration call.
    service().setDeviceTokenHex("0203");
    idle();
    // A failure set after a token has been delivered is reported through the failure callback with
    // its code, 3000.
    service().setRegistrationFailure({"PushErrorDomain", 3000, "no entitlement", ""});
    idle();
    EXPECT_EQ(delegate_->log, (Log{"token <01>", "token <0203>", "failed 3000"}));
}

TEST_F(PushServiceTest, TokenTextThatIsNotWholeBytesOfHexIsRefused) {
    // Refused are empty text, an odd digit count, a non-hex digit, brackets with nothing inside, a
    // group split in the middle of a byte, and a 0x prefix.
    for (const char* bad : {"", "abc", "0g", "<>", "12 3", "0x12"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(service().setDeviceTokenHex(bad));
    }
    // None of the refused texts leaves a token behind.
    EXPECT_FALSE(service().deviceToken());
}

TEST_F(PushServiceTest, PayloadGoesToTheNewerEntryWhoseCompletionCountsOnce) {
    // The delegate calls its completion twice. Only the first result, NewData, is kept, listed by
    // completionResults and returned by deliver.
    delegate_->completionCalls = 2;
    Json payload = Json::parse(R"({"aps":{"alert":"Hi"},"acme3":null})");
    EXPECT_EQ(service().deliver(payload), fetch_result::NewData);
    EXPECT_EQ(delegate_->log, Log{"newer " + payload.dump()});
    EXPECT_EQ(service().completionResults(), std::vector<int>{fetch_result::NewData});
    // Each delivered payload is also recorded as text under the "push" kind.
    EXPECT_EQ(env_->recorder().texts("push"), Log{payload.dump()});
}

TEST_F(PushServiceTest, PayloadGoesToTheOlderEntryWhenTheNewerIsNotTaken) {
    delegate_->takesCompletion = false;
    Json payload = {{"aps", {{"alert", "Hi"}}}};
    // When the newer entry declines, the payload goes to the older one and deliver's result
    // converts to false.
    EXPECT_FALSE(service().deliver(payload));
    EXPECT_EQ(delegate_->log, Log{"older " + payload.dump()});
}

// ---- region settings ----

TEST_F(PushServiceTest, CountryComesFromTheLocaleAndIsNamedInItsLanguage) {
    struct Case {
        const char* locale;
        const char* code;
        const char* name;
    } cases[] = {{"en_US", "US", "United States"},
                 {"es_MX", "MX", "M\xC3\xA9xico"},
                 {"de_AT", "AT", "\xC3\x96sterreich"},
                 {"fr", "", ""}};
    // Country names are expected in the locale's own language as UTF-8. "fr" names a language with
    // no region, so both the code and its display name are empty.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale);
        Device::current().setLocaleIdentifier(c.locale);
        EXPECT_EQ(currentCountryCode(), c.code);
        EXPECT_EQ(displayNameForCountryCode(currentCountryCode()), c.name);
    }
}

TEST_F(PushServiceTest, CalendarClockMovesWithTheVirtualClockFromAFixedStart) {
    EXPECT_DOUBLE_EQ(currentDate(), 1433160000.0);  // 2015-06-01 12:00:00 UTC
    env_->runLoop().advance(90);
    EXPECT_DOUBLE_EQ(currentDate(), 1433160090.0);
    // setCurrentDate sets a new start for the calendar clock, and the virtual clock keeps counting
    // from it, so 5 seconds later it reads 1005.
    setCurrentDate(1000.0);
    env_->runLoop().advance(5);
    EXPECT_DOUBLE_EQ(currentDate(), 1005.0);
}

TEST_F(PushServiceTest, MediumDatesFollowTheLocaleAndTheDevicesTimeZone) {
    Device::current().setTimeZone("UTC");
    EXPECT_EQ(formatDate(1433160000.0, DateStyle::Medium, DateStyle::Medium), "Jun 1, 2015, 12:00:00 PM");
    // In Asia/Tokyo the same instant is nine hours later. The de_DE locale then switches to
    // day.month.year order and a 24-hour clock, while the Tokyo time zone stays.
    Device::current().setTimeZone("Asia/Tokyo");
    EXPECT_EQ(formatDate(1433160000.0, DateStyle::Medium, DateStyle::Medium), "Jun 1, 2015, 9:00:00 PM");
    Device::current().setLocaleIdentifier("de_DE");
    EXPECT_EQ(formatDate(1433160000.0, DateStyle::Medium, DateStyle::Medium), "01.06.2015, 21:00:00");
    // With both styles None, nothing is shown.
    EXPECT_EQ(formatDate(1433160000.0, DateStyle::None, DateStyle::None), "");
}

}  // namespace
