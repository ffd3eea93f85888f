// The badge count: the page's badge element and the `updateBadgeNumber`
// request read back by a loopback server.

#include <gtest/gtest.h>

#include "PushTestSupport.h"
#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "notifications/BadgeCount.h"

namespace tovimar::test {
namespace {

using Calls = std::vector<std::string>;

// The device token; the reset test expects it verbatim in the request body.
const char* kToken = "00112233445566778899aabbccddeeff";

// The page script expected when the badge is shown: it empties #supValueChange, shows it, then
// appends the number. For example, showCall(3) ends in append('3');.
std::string showCall(long n) {
    return "$('#supValueChange').empty();$('#supValueChange').show();$('#supValueChange').append('" +
           std::to_string(n) + "');";
}
// The same three steps as showCall, but hiding the element; resets expect hideCall(0).
std::string hideCall(long n) {
    return "$('#supValueChange').empty();$('#supValueChange').hide();$('#supValueChange').append('" +
           std::to_string(n) + "');";
}

class Badge : public ::testing::Test {
protected:
    LoopbackServer server;
};

TEST_F(Badge, ShownInThePageOnlyWhenAboveZero) {
    TestApp t(pushApp(server));
    t.clearEvents();
    // With the badge at 0 this first call sends nothing. After the badge is set to 3, the second
    // call sends showCall(3), and that is the only call.
    t.appDelegate().showNotificationBadge();
    t.application().setApplicationIconBadgeNumber(3);
    t.appDelegate().showNotificationBadge();
    EXPECT_EQ(t.pageCalls(), Calls{showCall(3)});
}

TEST_F(Badge, ShownOneSecondAfterEachActivation) {
    TestApp t(pushApp(server));
    t.advance(2);  // past the launch's own activation
    t.application().setApplicationIconBadgeNumber(2);
    // Going to the background and back counts as an activation. Events are cleared in between, so
    // only the activation's calls remain.
    t.application().enterBackground();
    t.clearEvents();
    t.application().enterForeground();
    t.advance(0.9);
    // At 0.9 s only TorchONOFF() has been sent; the badge call follows at 1.0 s.
    EXPECT_EQ(t.pageCalls(), Calls{"TorchONOFF()"});
    t.advance(0.1);
    EXPECT_EQ(t.pageCalls(), (Calls{"TorchONOFF()", showCall(2)}));
}

TEST_F(Badge, ResetClearsTheBadgeHidesTheElementAndTellsTheServerByteForByte) {
    TestApp t(pushApp(server));
    // Stores kToken, so the reset has a token to send.
    registerWithToken(t, kToken);
    t.application().setApplicationIconBadgeNumber(5);
    t.clearEvents();
    // Sets the badge to 0, sends hideCall(0) to the page, and sends one SOAP request.
    t.mainScreen().setnotificationbadgemain();
    // Lets the request reach the server before it is inspected.
    settleFetches(t);

    EXPECT_EQ(t.application().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(t.pageCalls(), Calls{hideCall(0)});
    auto requests = server.requestsTo("/services/soap");
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    // The body is compared byte for byte: badge number 0, appId 10452, device type iOS and the
    // token, inside the envelope that expectedEnvelope adds.
    std::string expected = expectedEnvelope(
        "<updateBadgeNumber xmlns=\"http://svc.example.test/services/soap#updateBadgeNumber/\">"
        "<badgeNumber>0</badgeNumber><appId>10452</appId><deviceType>iOS</deviceType>"
        "<deviceToken>00112233445566778899aabbccddeeff</deviceToken></updateBadgeNumber>");
    EXPECT_EQ(r.body, expected);
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Content-Type"), "text/xml; charset=utf-8");
    // The server receives this request with the registration's action name.
    EXPECT_EQ(r.header("Soapaction"), "http://svc.example.test/services/soap#addDeviceToken/");
    // Content-Length must equal the byte length of the expected envelope.
    EXPECT_EQ(r.header("Content-Length"), std::to_string(expected.size()));
    // The app's own log records the full URL with its #updateBadgeNumber/ fragment. A fragment is
    // not sent over HTTP, which is why the server files the request under /services/soap.
    EXPECT_EQ(t.requests(), Calls{"POST " + server.url("/services/soap#updateBadgeNumber/")});
}

TEST_F(Badge, NoRequestWithoutAStoredTokenButTheBadgeAndPageAreStillReset) {
    TestApp t(pushApp(server));
    t.application().setApplicationIconBadgeNumber(4);
    t.clearEvents();
    t.mainScreen().setnotificationbadgemain();
    EXPECT_EQ(t.application().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(t.pageCalls(), Calls{hideCall(0)});
    EXPECT_TRUE(t.requests().empty());
    EXPECT_EQ(server.requestCount(), 0u);
    // With no token stored, sendBadgeReset returns false.
    EXPECT_FALSE(sendBadgeReset(tokenStore(t)));
}

TEST_F(Badge, ResetCarriesTheLatestTokenAndEscapedValues) {
    // The app id is configured as 7&amp;7; the body must contain it exactly as written.
    TestApp t(pushApp(server, pushConfig("7&amp;7")));
    registerWithToken(t, kToken);
    // A newer token after registration; the reset must carry abcd, not kToken.
    platform::PushService::current().setDeviceTokenHex("abcd");
    t.runUntilIdle();
    // A stored token makes sendBadgeReset return true and send one request.
    EXPECT_TRUE(sendBadgeReset(tokenStore(t)));
    settleFetches(t);
    auto requests = server.requestsTo("/services/soap");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(
        requests[0].body.find("<appId>7&amp;7</appId><deviceType>iOS</deviceType><deviceToken>abcd</deviceToken>"),
        std::string::npos)
        << requests[0].body;
}

TEST_F(Badge, RegistrationAndBadgeReachTheSameHostByTheirOwnForms) {
    // The host is built from servernamekulo and reseller: "svc" and "example.test" give
    // svc.example.test. The path is /services/soap#updateBadgeNumber/, and the time-out is 5 s.
    BadgeReset b;
    b.token = "ab";
    b.servernamekulo = "svc";
    b.reseller = "example.test";
    TestApp t;  // no address override
    EXPECT_EQ(updateBadgeNumberRequest(b).url, "http://svc.example.test/services/soap#updateBadgeNumber/");
    EXPECT_DOUBLE_EQ(updateBadgeNumberRequest(b).timeout, 5.0);
}

}  // namespace
}  // namespace tovimar::test
