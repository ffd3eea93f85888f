// Push registration: the token text, where it is kept, the page call, and the
// `addDeviceToken` request read back by a loopback server.

#include <gtest/gtest.h>

#include "PushTestSupport.h"
#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "common/CoreDataStack.h"
#include "notifications/PushRegistration.h"
#include "notifications/SaveDataInTable.h"
#include "platform/services/Device.h"
#include "platform/services/Keychain.h"

namespace tovimar::test {
namespace {

using Calls = std::vector<std::string>;

// 32 hex digits, that is 16 bytes. The same text appears literally in the expected
// `addDeviceToken` envelope below.
const char* kRegistrationToken = "0a1b2c3d4e5f60718293a4b5c6d7e8f9";

// Each byte becomes exactly two lower-case digits, leading zero included. So 0x0a gives "0a", the
// bytes 00 01 02 03 04 give "0001020304", and an empty input gives an empty text.
TEST(DeviceTokenText, IsTheLowerCaseHexOfEveryByte) {
    // 32 bytes of 0xFE give 64 characters, "fe" repeated 32 times.
    std::string thirtyTwo;
    for (int i = 0; i < 32; ++i) thirtyTwo += "fe";
    struct Case {
        std::string bytes;
        std::string text;
    } cases[] = {
        {"", ""},
        {"\x0a", "0a"},
        {std::string("\xAB\xCD\xEF\x01", 4), "abcdef01"},
        {std::string("\x00\x01\x02\x03\x04", 5), "0001020304"},  // a group of one after a group of four
        {std::string(32, '\xFE'), thirtyTwo},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(deviceTokenText(c.bytes), c.text);
    }
}

// Each test's apps point at this loopback server, which records what it receives so tests can read
// it back with `requestsTo`.
class Registration : public ::testing::Test {
protected:
    LoopbackServer server;
};

TEST_F(Registration, TokenIsKeptHandedToThePageAndReportedByteForByte) {
    TestApp t(pushApp(server));
    // The `es_MX` locale is what yields `México` and `MX` in the envelope. The floats come out
    // with six decimals, so 48.5 becomes 48.500000 and -3.25 becomes -3.250000.
    t.env().device().setLocaleIdentifier("es_MX");
    t.defaults().setFloat(48.5f, "latitude");
    t.defaults().setFloat(-3.25f, "longitude");
    // Clearing the earlier events and scripts leaves only those caused by the token to be checked.
    t.clearEvents();
    t.pageWebView().clearEvaluatedScripts();
    platform::PushService::current().setDeviceTokenHex(kRegistrationToken);
    // After 4.9 seconds of simulated time the push service has no registration yet. The extra 0.1
    // second reaches the five-second mark, after which the registration and its request follow.
    t.advance(4.9);
    EXPECT_TRUE(platform::PushService::current().registrations().empty());
    t.advance(0.1);
    // Lets the pending HTTP exchange with the loopback server finish before its result is read.
    settleFetches(t);

    EXPECT_EQ(t.defaults().stringForKey("savedDeviceTokenID"), kRegistrationToken);
    // The page gets the token; the record shows a mask in its place.
    EXPECT_EQ(t.pageWebView().evaluatedScripts(),
              Calls{std::string("setDeviceToken(\"") + kRegistrationToken + "\");"});
    // `pageCalls` is the record of page calls, in which the token is replaced by `<secret>`. The
    // web view itself gets the real token.
    EXPECT_EQ(t.pageCalls(), Calls{"setDeviceToken(\"<secret>\");"});
    EXPECT_EQ(t.appDelegate().token(), kRegistrationToken);
    EXPECT_EQ(tokenStore(t).fetchDeviceTokenText(), kRegistrationToken);

    auto requests = server.requestsTo("/services/angular-soap");
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    // The envelope holds the token, the app id, device type, the stored device id, badge 1, the
    // position and the country. The country name is written as UTF-8 bytes.
    std::string expected = expectedEnvelope(
        "<addDeviceToken xmlns=\"http://svc.example.test/services/soap#addDeviceToken/\">"
        "<deviceToken>0a1b2c3d4e5f60718293a4b5c6d7e8f9</deviceToken><appId>10452</appId><deviceType>iOS</deviceType>"
        "<deviceId>6D1A3F0C-2B4E-4F7A-9C1D-0E5B8A7C3D21</deviceId><badge>1</badge><latitude>48.500000</latitude>"
        "<longitude>-3.250000</longitude><country>M\xC3\xA9xico</country><countryCode>MX</countryCode>"
        "</addDeviceToken>");
    EXPECT_EQ(r.body, expected);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(r.header("Soapaction"), "http://svc.example.test/services/soap#addDeviceToken/");
    // "é" is two bytes: the length counts bytes, not characters.
    EXPECT_EQ(r.header("Content-Length"), std::to_string(expected.size()));
    // The header must also match the body the server actually read, not just the body the test
    // expects.
    EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
    // The app's own record keeps the `#addDeviceToken/` fragment, while the server sees only the
    // path: a URL fragment is not sent in an HTTP request.
    EXPECT_EQ(t.requests(), Calls{"POST " + server.url("/services/angular-soap#addDeviceToken/")});
}

// The host is `resellerInitial` followed by `reseller`, so "svc." + "example.test" gives
// svc.example.test. With no scheme given, the URL uses http. The timeout defaults to 5 seconds
// here.
TEST_F(Registration, RequestNamesTheConfiguredHostAndTheDefaultScheme) {
    DeviceTokenRegistration r;
    r.token = "ab";
    r.resellerInitial = "svc.";
    r.reseller = "example.test";
    TestApp t;  // no address override: the request goes to the configured host itself
    auto request = addDeviceTokenRequest(r);
    EXPECT_EQ(request.url, "http://svc.example.test/services/angular-soap#addDeviceToken/");
    EXPECT_DOUBLE_EQ(request.timeout, 5.0);
    platform::Headers expected{{"Content-Type", "text/xml; charset=utf-8"},
                               {"Soapaction", "http://svc.example.test/services/soap#addDeviceToken/"},
                               {"Content-Length", std::to_string(request.body.size())}};
    EXPECT_EQ(request.headers, expected);
}

TEST_F(Registration, ValuesAreEscapedAsXmlText) {
    // The config text decodes to `a<b&c"d`. The request must escape the value again as `&lt;`,
    // `&amp;` and `&quot;`, or the envelope would break.
    TestApp t(pushApp(server, pushConfig("a&lt;b&amp;c\"d")));
    registerWithToken(t, kRegistrationToken);
    auto requests = server.requestsTo("/services/angular-soap");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find("<appId>a&lt;b&amp;c&quot;d</appId>"), std::string::npos) << requests[0].body;
}

TEST_F(Registration, WithoutALocationFixThePositionIsZeroWithSixDecimals) {
    TestApp t(pushApp(server));
    registerWithToken(t, kRegistrationToken);
    auto requests = server.requestsTo("/services/angular-soap");
    ASSERT_EQ(requests.size(), 1u);
    // With no fix, latitude and longitude are 0 and are still printed with six decimals. The test
    // environment's default locale gives United States and US.
    EXPECT_NE(requests[0].body.find("<latitude>0.000000</latitude><longitude>0.000000</longitude>"), std::string::npos);
    EXPECT_NE(requests[0].body.find("<country>United States</country><countryCode>US</countryCode>"),
              std::string::npos);
}

// A second token must overwrite the first in user defaults, the page, the store and a new request,
// not sit next to it.
TEST_F(Registration, NewTokenReplacesTheKeptOneEverywhere) {
    TestApp t(pushApp(server));
    registerWithToken(t, kRegistrationToken);
    t.clearEvents();
    t.pageWebView().clearEvaluatedScripts();
    const std::string second = "ffeeddccbbaa99887766554433221100";
    platform::PushService::current().setDeviceTokenHex(second);
    settleFetches(t);

    EXPECT_EQ(t.defaults().stringForKey("savedDeviceTokenID"), second);
    EXPECT_EQ(t.pageWebView().evaluatedScripts(), Calls{"setDeviceToken(\"" + second + "\");"});
    EXPECT_EQ(t.pageCalls(), Calls{"setDeviceToken(\"<secret>\");"});
    // The store keeps one token, the latest, also after a relaunch.
    EXPECT_EQ(tokenStore(t).tableRecordCount("DeviceTokenID"), 1);
    EXPECT_EQ(tokenStore(t).fetchDeviceTokenText(), second);
    auto requests = server.requestsTo("/services/angular-soap");
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_NE(requests[1].body.find("<deviceToken>" + second + "</deviceToken>"), std::string::npos);
    // After a relaunch the store is read from disk again. It still holds one record, with the
    // latest token.
    t.relaunch();
    EXPECT_EQ(tokenStore(t).fetchDeviceTokenText(), second);
    EXPECT_EQ(tokenStore(t).tableRecordCount("DeviceTokenID"), 1);
}

// `iphone4` stands for an older system that takes the legacy registration call, and `iphone6` for
// a newer one that does not.
TEST_F(Registration, OlderSystemsUseTheOlderCallNewerOnesTheSettingsFirst) {
    struct Case {
        const char* device;
        bool legacy;
    } cases[] = {{"iphone4", true}, {"iphone6", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.device);
        TestApp t(pushApp(server, pushConfig(), c.device));
        t.advance(5);
        const auto& registrations = platform::PushService::current().registrations();
        ASSERT_EQ(registrations.size(), 1u);
        EXPECT_EQ(registrations[0].legacy, c.legacy);
        // The value 7 is the sum of the notification type bits badge (1), sound (2) and alert (4).
        EXPECT_EQ(registrations[0].types, 7u);  // badge, sound and alert
        EXPECT_EQ(t.application().currentUserNotificationTypes(), 7u);
    }
}

TEST_F(Registration, RefusedRegistrationChangesNothing) {
    TestApp t(pushApp(server));
    t.clearEvents();
    // The push service refuses with an error, so no token ever arrives. Ten seconds is well past
    // the five-second registration point.
    platform::PushService::current().setRegistrationFailure({"PushErrorDomain", 3000, "no entitlement", ""});
    t.advance(10);
    EXPECT_FALSE(t.defaults().hasKey("savedDeviceTokenID"));
    EXPECT_EQ(tokenStore(t).fetchDeviceToken(), nullptr);
    EXPECT_EQ(server.requestCount(), 0u);
    // Not even a `(null)` token may be handed to the page on a failed registration.
    for (const auto& call : t.pageCalls()) EXPECT_EQ(call.find("setDeviceToken"), std::string::npos) << call;
}

TEST_F(Registration, UnansweredRequestEndsAtTheTimeOutAndTheTokenIsKeptAllTheSame) {
    // The held path receives the request but gets no answer. With the SOAP timeout at 0.3 seconds,
    // the request ends by timing out.
    server.hold("/services/angular-soap");
    auto options = pushApp(server);
    options.settings[settings::kSoapTimeout] = "0.3";
    TestApp t(options);
    registerWithToken(t, kRegistrationToken);
    // Exactly one request arrived and stayed unanswered, yet the token was saved in both places
    // before the answer was due.
    EXPECT_EQ(server.heldCount("/services/angular-soap"), 1u);
    EXPECT_EQ(t.defaults().stringForKey("savedDeviceTokenID"), kRegistrationToken);
    EXPECT_EQ(tokenStore(t).fetchDeviceTokenText(), kRegistrationToken);
    server.release("/services/angular-soap");
}

// The builder's server keeps silent: the registration goes on beside the app,
// which it does not hold; the token is kept and handed to the page at once.
TEST_F(Registration, ASilentServerHoldsNothing) {
    // Here the timeout (10 seconds) is longer than the test waits, so the request is still open
    // while the checks run.
    server.hold("/services/angular-soap");
    auto options = pushApp(server);
    options.settings[settings::kSoapTimeout] = "10";
    TestApp t(options);
    t.clearEvents();
    platform::PushService::current().setDeviceTokenHex(kRegistrationToken);
    t.advance(5);
    ASSERT_TRUE(server.waitForHeld("/services/angular-soap", 1));
    // A request still in flight while the page already has the token shows that the registration
    // runs alongside the app and does not block it.
    EXPECT_GE(platform::HttpClient::inFlight(), 1u) << "the registration did not wait for the server";
    EXPECT_EQ(t.pageCalls(), Calls{"setDeviceToken(\"<secret>\");"});
    EXPECT_EQ(tokenStore(t).fetchDeviceTokenText(), kRegistrationToken);
    server.release("/services/angular-soap");
    settleFetches(t);
}

TEST_F(Registration, WithoutAConfiguredServiceHostTheTokenStaysOnTheDevice) {
    // One config lacks the host's first part and the other the reseller. Either one being empty is
    // enough to skip the request.
    for (const auto& config : {pushConfig("10452", "", "example.test"), pushConfig("10452", "svc", "")}) {
        TestApp t(pushApp(server, config));
        registerWithToken(t, kRegistrationToken);
        EXPECT_EQ(t.defaults().stringForKey("savedDeviceTokenID"), kRegistrationToken);
        EXPECT_TRUE(t.requests().empty());
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

// Before any token exists the page gets `(null)`. After registering, the page receives the token
// once from the registration itself and once more from the explicit `getSavedDeviceToken` call,
// three scripts in all.
TEST_F(Registration, SavedTokenGoesToThePageAndIsNullBeforeAnyRegistration) {
    TestApp t(pushApp(server));
    t.clearEvents();
    t.pageWebView().clearEvaluatedScripts();
    t.mainScreen().getSavedDeviceToken();
    registerWithToken(t, kRegistrationToken);
    t.mainScreen().getSavedDeviceToken();
    std::string withToken = std::string("setDeviceToken(\"") + kRegistrationToken + "\");";
    EXPECT_EQ(t.pageWebView().evaluatedScripts(), (Calls{"setDeviceToken(\"(null)\");", withToken, withToken}));
    // Only the token itself is a secret of the record.
    const std::string masked = "setDeviceToken(\"<secret>\");";
    EXPECT_EQ(t.pageCalls(), (Calls{"setDeviceToken(\"(null)\");", masked, masked}));
}

// `kDeviceId` is stored on first use. Changing the vendor identifier later does not change it for
// the delegate, the main screen or the registration request.
TEST_F(Registration, DeviceIdentifierIsStoredOnceAndKeptWhenTheVendorIdentifierChanges) {
    TestApp t(pushApp(server));
    EXPECT_EQ(t.appDelegate().getUniqueDeviceIdentifierAsString(), kDeviceId);
    t.env().device().setVendorIdentifier("11111111-2222-3333-4444-555555555555");
    EXPECT_EQ(t.appDelegate().getUniqueDeviceIdentifierAsString(), kDeviceId);
    EXPECT_EQ(t.mainScreen().getUniqueDeviceIdentifierAsString(), kDeviceId);
    registerWithToken(t, kRegistrationToken);
    auto requests = server.requestsTo("/services/angular-soap");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].body.find(std::string("<deviceId>") + kDeviceId + "</deviceId>"), std::string::npos);
}

// ---- the token store's access object ----

TEST(TokenStoreAccess, KeepsOneObjectWithTheLatestTokenAndReportsStoreFailures) {
    TestApp t;
    SaveDataInTable store = tokenStore(t);
    EXPECT_EQ(store.fetchDeviceToken(), nullptr);
    EXPECT_EQ(store.tableRecordCount("DeviceTokenID"), 0);
    EXPECT_TRUE(store.saveDeviceToken("aa"));
    // Saving the same token twice still succeeds, and saving a different one replaces it. The
    // count stays at 1 throughout.
    EXPECT_TRUE(store.saveDeviceToken("aa"));
    EXPECT_TRUE(store.saveDeviceToken("bb"));
    EXPECT_EQ(store.tableRecordCount("DeviceTokenID"), 1);
    EXPECT_EQ(tokenStore(t).fetchDeviceTokenText(), "bb");
    // An entity name the store does not know counts as zero records rather than an error.
    EXPECT_EQ(store.tableRecordCount("NoSuchEntity"), 0);

    // A store built with no context fails to save and finds nothing.
    SaveDataInTable detached(nullptr);
    EXPECT_FALSE(detached.saveDeviceToken("cc"));
    EXPECT_EQ(detached.fetchDeviceToken(), nullptr);
}

// A stored empty token is told apart from no token at all (the appointment
// sends "(null)" for the second only).
TEST(TokenStoreAccess, StoredTokenIsNoneOnlyWhenNothingIsStored) {
    TestApp t;
    SaveDataInTable store = tokenStore(t);
    EXPECT_EQ(store.storedDeviceToken(), std::nullopt);
    EXPECT_EQ(SaveDataInTable(nullptr).storedDeviceToken(), std::nullopt);
    // An empty token is still stored and comes back as an empty string, not as `nullopt`.
    ASSERT_TRUE(store.saveDeviceToken(""));
    EXPECT_EQ(store.storedDeviceToken(), std::optional<std::string>(""));
    ASSERT_TRUE(store.saveDeviceToken("dd"));
    EXPECT_EQ(store.storedDeviceToken(), std::optional<std::string>("dd"));
}

TEST(TokenStoreAccess, DamagedStoreFailsQuietly) {
    TestAppOptions o;
    // The database file is plain text, so every store operation fails. Saving returns false and
    // fetching gives null, an empty text or `nullopt`, without throwing.
    o.homeFiles["Documents/TovimarDataBase.sqlite"] = "this is not a database";
    TestApp t(o);
    SaveDataInTable store = tokenStore(t);
    EXPECT_FALSE(store.saveDeviceToken("aa"));
    EXPECT_EQ(store.fetchDeviceToken(), nullptr);
    EXPECT_EQ(store.fetchDeviceTokenText(), "");
    EXPECT_EQ(store.storedDeviceToken(), std::nullopt);
}

}  // namespace
}  // namespace tovimar::test
