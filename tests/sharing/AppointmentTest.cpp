// The appointment request: a SOAP call to the host the page names, its body
// with the page's values escaped and the stored push token, and the alert the
// server's reply leads to; a request that failed (no answer within the
// deadline, no connection, an error status, a reply too long to take) is told
// as a refused one is. The exchange goes on while the user does, within the
// uploads' whole deadline.

#include <gtest/gtest.h>

#include "UploadParts.h"
#include "app/AppDelegate.h"
#include "common/AppSettings.h"
#include "notifications/SaveDataInTable.h"
#include "platform/core/NumberSettings.h"
#include "platform/net/Http.h"
#include "router/AppointmentCommands.h"
#include "support/AppWaits.h"
#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

constexpr const char* kPath = "/services/soap";

// The page's appointment with `host` as the service host and `name` as the
// user's name; the page escapes the "<param>" separators.
std::string appointmentUrl(const std::string& host = "shop.test", const std::string& name = "Ann") {
    std::vector<std::string> fields = {"x",        "app7",          "2024-05-01", "10:00", name, "ann@example.com",
                                       "555-0100", "Window%20seat", "new",        "-",     host};
    return "apointment:" + joined(fields, "%3Cparam%3E");
}

// The page sends its appointment, and the exchange ends (it goes on while the
// user does; its alert comes when the server has answered).
void sendAppointment(TestApp& t, const std::string& url) {
    EXPECT_FALSE(t.navigate(url));
    ASSERT_TRUE(platform::HttpClient::waitForAll(30));
    t.runUntilIdle();
}

class Appointment : public ::testing::Test {
protected:
    TestAppOptions options() {
        TestAppOptions o;
        o.settings[settings::kResellerServiceAddress] = server.url("");
        return o;
    }
    std::string sentBody() {
        auto requests = server.requestsTo(kPath);
        return requests.size() == 1 ? requests[0].body : "<" + std::to_string(requests.size()) + " requests>";
    }
    LoopbackServer server;
};

TEST_F(Appointment, IsASoapCallToTheHostThePageNames) {
    TestApp t(options());
    sendAppointment(t, appointmentUrl());
    auto requests = server.requestsTo(kPath);
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.header("Content-Type"), "text/xml; charset=utf-8");
    EXPECT_EQ(r.header("Soapaction"), "http://shop.test/services/soap#appXml/");
    EXPECT_EQ(r.header("Content-Length"), std::to_string(r.body.size()));
    EXPECT_NE(r.body.find("<sendAppointment xmlns=\"http://shop.test/services/soap#sendAppointment/\">"
                          "<appId>app7</appId><appointmentDate>2024-05-01</appointmentDate>"
                          "<appointmentTime>10:00</appointmentTime><userName>Ann</userName>"
                          "<userEmail>ann@example.com</userEmail><userPhone>555-0100</userPhone>"
                          "<userRemark>Window seat</userRemark><status>new</status>"
                          "<userDeviceType>iOS</userDeviceType><userDeviceId></userDeviceId>"
                          "<userDeviceToken>(null)</userDeviceToken></sendAppointment>"),
              std::string::npos)
        << r.body;
    EXPECT_TRUE(r.body.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"));
}

TEST_F(Appointment, CarriesTheStoredPushToken) {
    TestApp t(options());
    ASSERT_TRUE(SaveDataInTable(t.appDelegate().managedObjectContext()).saveDeviceToken("a1b2c3"));
    sendAppointment(t, appointmentUrl());
    EXPECT_NE(sentBody().find("<userDeviceToken>a1b2c3</userDeviceToken>"), std::string::npos);
}

TEST_F(Appointment, ValuesAreEscapedAsXmlText) {
    TestApp t(options());
    sendAppointment(t, appointmentUrl("shop.test", "Ann%20%26%20Bob%20%3Cadmin%3E"));
    std::string body = sentBody();
    EXPECT_NE(body.find("<userName>Ann &amp; Bob &lt;admin&gt;</userName>"), std::string::npos) << body;
    EXPECT_EQ(server.requestsTo(kPath)[0].header("Content-Length"), std::to_string(body.size()));
}

TEST_F(Appointment, AnEscapeThatIsNotAsciiSendsNothing) {
    TestApp t(options());
    sendAppointment(t, appointmentUrl("shop.test", "Ren%C3%A9e"));
    EXPECT_EQ(server.requestCount(), 0u);
    EXPECT_FALSE(t.topAlert());
}

TEST_F(Appointment, AHostThatIsNoBareHostNameSendsNothing) {
    TestApp t(options());
    for (const char* host :
         {"shop.test/path", "user@shop.test", "shop.test?q=1", "shop%20test", "", "shop.test:80x", "shop.test#f"}) {
        SCOPED_TRACE(host);
        sendAppointment(t, appointmentUrl(host));
    }
    EXPECT_EQ(server.requestCount(), 0u);
    sendAppointment(t, appointmentUrl("shop-1.test:8080"));
    EXPECT_EQ(server.requestCount(), 1u);
}

struct AppointmentReply {
    std::string reply;
    const char* alert;  // "": none
};

class AppointmentAlert : public ::testing::TestWithParam<AppointmentReply> {};

TEST_P(AppointmentAlert, FollowsTheWordsInTheReply) {
    const auto& c = GetParam();
    LoopbackServer server;
    server.reply(kPath, {200, c.reply, "text/xml", {}});
    TestAppOptions o;
    o.settings[settings::kResellerServiceAddress] = server.url("");
    TestApp t(o);
    t.clearEvents();
    sendAppointment(t, appointmentUrl());
    if (*c.alert) {
        ASSERT_TRUE(t.topAlert());
        EXPECT_EQ(t.topAlert()->describe(), std::string(R"("Appointment Request" | ")") + c.alert + R"(" | ["ok"])");
    } else {
        EXPECT_FALSE(t.topAlert());
    }
    EXPECT_TRUE(t.pageCalls().empty());
}

INSTANTIATE_TEST_SUITE_P(Replies, AppointmentAlert,
                         ::testing::Values(AppointmentReply{"<return>successfully booked</return>",
                                                            "Appointment request sent successfully"},
                                           AppointmentReply{"fail", "Appointment request fail "},
                                           AppointmentReply{"<error>failed</error>", "Appointment request fail "},
                                           AppointmentReply{"SUCCESS", ""}, AppointmentReply{"", ""},
                                           // A reply past the client's cap is no reply, whatever it says:
                                           // the request failed.
                                           AppointmentReply{"<return>successfully booked</return>" +
                                                                std::string(platform::kDefaultMaxBodyBytes, ' '),
                                                            "Appointment request fail "}));

// The app with the builder's hosts served by `server`, line waits that never
// give up, and a whole deadline of 30 s for the exchange.
TestAppOptions servedUntilTheDeadline(const LoopbackServer& server) {
    TestAppOptions o;
    o.settings[settings::kResellerServiceAddress] = server.url("");
    o.settings[std::string(platform::kSettleLimitSetting)] = "86400";
    o.settings[settings::kUploadDeadline] = "30";
    return o;
}

// A request that failed is told, once, as a refused one is: the user waits
// for the answer, and would otherwise take a failed request for one still on
// its way. Whatever the failure: nothing listens, the server answers an error
// status (whatever its page says), keeps silent until the deadline, or
// answers only after it.
TEST(AppointmentFailure, IsToldAsARefusalWhateverTheFailure) {
    enum class Server { Refused, Answers, Silent, AnswersLate };
    struct Case {
        const char* name;
        Server server;
        ServerReply reply;
    };
    const Case cases[] = {
        {"nothing listens", Server::Refused, {}},
        {"an error status", Server::Answers, {500, "Internal Server Error", "text/plain", {}}},
        {"an error status whose page says success", Server::Answers, {503, "success", "text/plain", {}}},
        {"silent until the deadline", Server::Silent, {200, "success", "text/xml", {}}},
        {"an answer after the deadline", Server::AnswersLate, {200, "success", "text/xml", {}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer server;
        server.reply(kPath, c.reply);
        if (c.server == Server::Silent || c.server == Server::AnswersLate) server.hold(kPath);
        TestAppOptions o = servedUntilTheDeadline(server);
        if (c.server == Server::Refused) o.settings[settings::kResellerServiceAddress] = LoopbackServer::refusedUrl();
        TestApp t(o);
        EXPECT_FALSE(t.navigate(appointmentUrl()));
        if (c.server == Server::Silent || c.server == Server::AnswersLate) {
            ASSERT_TRUE(server.waitForHeld(kPath, 1, 30));
            t.runUntilIdle();
            EXPECT_FALSE(t.topAlert()) << "nothing is said while the request is on its way";
            t.advance(30);
            if (c.server == Server::AnswersLate) server.release(kPath);
        }
        ASSERT_TRUE(platform::HttpClient::waitForAll(30));
        t.runUntilIdle();
        EXPECT_EQ(alertTitles(t), std::vector<std::string>{"Appointment Request"});
        ASSERT_TRUE(t.topAlert());
        EXPECT_EQ(t.topAlert()->describe(), R"("Appointment Request" | "Appointment request fail " | ["ok"])");
        t.advance(60);
        EXPECT_EQ(alertTitles(t), std::vector<std::string>{"Appointment Request"}) << "told once";
        EXPECT_TRUE(callsStartingWith(t, "appointement").empty());
        if (c.server == Server::Silent) server.release(kPath);
    }
}

// ---- an appointment never holds the app ----

// A server that never answers: the command returns at once and does not hold
// the app while the exchange is under way; the exchange is abandoned
// once its whole deadline has passed on the app's clock, and the user is told
// that the request failed.
TEST(AppointmentToASilentServer, NeverHoldsTheAppAndEndsAtItsDeadline) {
    LoopbackServer server;
    server.hold(kPath);
    TestApp t(servedUntilTheDeadline(server));
    t.clearEvents();

    EXPECT_FALSE(t.navigate(appointmentUrl()));
    ASSERT_TRUE(server.waitForHeld(kPath, 1, 30));
    EXPECT_EQ(platform::HttpClient::inFlight(), 1u) << "the command did not wait for the server";

    t.advance(29.9);
    EXPECT_EQ(platform::HttpClient::inFlight(), 1u);
    t.advance(0.1);
    EXPECT_TRUE(platform::HttpClient::waitForAll(30)) << "the exchange was abandoned at its deadline";
    t.runUntilIdle();
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->describe(), R"("Appointment Request" | "Appointment request fail " | ["ok"])");
    EXPECT_TRUE(callsStartingWith(t, "appointement").empty());
    server.release(kPath);
}

// A server that answers late: the alert its reply leads to comes then, once.
TEST(AppointmentToASlowServer, ItsAlertComesWhenTheServerAnswers) {
    LoopbackServer server;
    server.reply(kPath, {200, "<return>successfully booked</return>", "text/xml", {}});
    server.hold(kPath);
    TestApp t(servedUntilTheDeadline(server));

    EXPECT_FALSE(t.navigate(appointmentUrl()));
    ASSERT_TRUE(server.waitForHeld(kPath, 1, 30));
    t.runUntilIdle();
    EXPECT_FALSE(t.topAlert());
    server.release(kPath);
    ASSERT_TRUE(waitFor(
        t, [&] { return t.topAlert() != nullptr; }, 30));
    EXPECT_EQ(t.topAlert()->describe(), R"("Appointment Request" | "Appointment request sent successfully" | ["ok"])");
    t.advance(60);
    EXPECT_EQ(alertTitles(t), std::vector<std::string>{"Appointment Request"}) << "shown once";
}

struct HostCase {
    const char* host;
    bool bare;
};

class BareHost : public ::testing::TestWithParam<HostCase> {};

TEST_P(BareHost, IsANameWithAtMostAPort) {
    EXPECT_EQ(router::appointments::isBareHost(GetParam().host), GetParam().bare) << GetParam().host;
}

INSTANTIATE_TEST_SUITE_P(Hosts, BareHost,
                         ::testing::Values(HostCase{"shop.test", true}, HostCase{"127.0.0.1:8080", true},
                                           HostCase{"a-b.c", true}, HostCase{"", false}, HostCase{":80", false},
                                           HostCase{"shop.test:", false}, HostCase{"-x.test", false},
                                           HostCase{"a b", false}, HostCase{"a/b", false}, HostCase{"u@h", false},
                                           HostCase{"h:123456", false}, HostCase{"[::1]", false}));

}  // namespace
}  // namespace tovimar::test
