// The card payment: amounts in minor units, the key service's reply, the
// verdicts, and the whole flow against a loopback builder: the key request's
// bytes, the notification's query, each verdict, the refusals, a key service
// that is silent (the app goes on under the overlay) or fails (the user is
// told), and card data kept out of the log and the transcript.

#include <gtest/gtest.h>

#include "payments/integrate/RWStripeViewController.h"
#include "payments/integrate/StripeRules.h"
#include "common/AppSettings.h"
#include "platform/core/Log.h"
#include "platform/net/Http.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/CardTokenizer.h"
#include "platform/services/KeepAlive.h"
#include "platform/ui/ProgressOverlay.h"
#include "support/LoopbackServer.h"
#include "PaymentTestSupport.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

TEST(StripeAmount, MinorUnitsAsExactDecimals) {
    struct Case {
        const char* amount;
        const char* currency;
        std::int32_t expected;
    };
    // "1.005" USD is read as an exact decimal, so it rounds up to 101 where a binary double would
    // fall short. KWD uses three decimals, so 12.345 gives 12345; lowercase "kwd" and an empty
    // currency fall back to two decimals, giving 150 and 250. Text after the number is ignored
    // ("2.5x" gives 250), unreadable text gives 0, and a value past the 32-bit range is clamped to
    // 2147483647.
    for (const auto& c : {Case{"19.99", "USD", 1999}, Case{"10", "EUR", 1000}, Case{"1.005", "USD", 101},
                          Case{"12.345", "KWD", 12345}, Case{"3.3", "MGA", 17}, Case{"100.7", "VUV", 100},
                          Case{"99999.99", "USD", 9999999}, Case{"1.5", "kwd", 150}, Case{"abc", "USD", 0},
                          Case{"", "USD", 0}, Case{"2.5x", "", 250}, Case{"-1.5", "USD", -149},
                          Case{"99999999999", "USD", 2147483647}, Case{"0.0049999", "USD", 0}})
        EXPECT_EQ(stripe::minorUnits(c.amount, c.currency), c.expected) << c.amount << " " << c.currency;
}

TEST(StripeKeyReply, KeyFromTheLastStringReturn) {
    // The key is the stripe_client_id in the JSON of the last xsd:string return. A return that
    // holds no JSON, or an id that is not a string, gives an empty string; a reply with no
    // complete typed return element gives no value at all.
    EXPECT_EQ(stripe::publishableKeyFromReply(
                  R"(<a xsi:type="xsd:string">x</a><return xsi:type="xsd:string">{"stripe_client_id":"pk_1"}</return>)"),
              "pk_1");
    EXPECT_EQ(stripe::publishableKeyFromReply(R"(<return xsi:type="xsd:string">not json</return>)"), "");
    EXPECT_EQ(stripe::publishableKeyFromReply(R"(<return xsi:type="xsd:string">{"stripe_client_id":5}</return>)"), "");
    EXPECT_FALSE(stripe::publishableKeyFromReply(R"(<return xsi:type="xsd:string">{"a":1})"));
    EXPECT_FALSE(stripe::publishableKeyFromReply("<return>{}</return>"));
    EXPECT_FALSE(stripe::publishableKeyFromReply(""));
}

TEST(StripeVerdict, StatusSelectsThePageCall) {
    struct Case {
        const char* reply;
        const char* outcome;
        const char* detail;
    };
    // Only "succeeded", spelled exactly so, gives Success, with transaction_id as the detail and a
    // numeric id turned into text. "fail" gives fail with the exception. Any other or missing
    // status, "Succeeded" included, gives Cancel with the exception or empty text, and a reply
    // that is not a JSON object gives Cancel with an empty detail.
    for (const auto& c : {Case{R"({"status":"succeeded","transaction_id":"ch_1"})", "Success", "ch_1"},
                          Case{R"({"status":"fail","exception":"no funds"})", "fail", "no funds"},
                          Case{R"({"status":"Succeeded","exception":"x"})", "Cancel", "x"},
                          Case{R"({"exception":"y"})", "Cancel", "y"}, Case{"not json", "Cancel", ""},
                          Case{"[1]", "Cancel", ""}, Case{R"({"status":"succeeded","transaction_id":7})", "Success", "7"}}) {
        auto v = stripe::verdictFromReply(c.reply);
        EXPECT_EQ(v.outcome, c.outcome) << c.reply;
        EXPECT_EQ(v.detail, c.detail) << c.reply;
    }
}

const std::string kCard = "4242424242424242";
const std::string kCvc = "987";
// The reply also carries a secret key; only the stripe_client_id reaches the tokenizer, as the
// requestedKeys check below shows.
const std::string kKeyReply =
    R"(<SOAP-ENV:Envelope><return xsi:type="xsd:string">{"stripe_client_id":"pk_test_1","stripe_secret_key":"sk_x"}</return></SOAP-ENV:Envelope>)";

// The defaults make up a payment that passes every check; each test changes only the field it is
// about.
struct Payment {
    std::string name = "Ann%20Lee";
    std::string amount = "19.99";
    std::string currency = "USD";
    std::string product = "";
    std::string host = "shop.example";
    std::string email = "a@b.c";
    std::string number = kCard;

    std::string url() const {
        // Twenty fields in the order the command reads them: card number, expiry, CVC, name,
        // amount, order id, currency at index 9, e-mail, app id, product at index 12, address
        // fields, and the reseller host last, which appears in the key request's namespace.
        std::vector<std::string> f = {number, "12",   "2030",   kCvc,       name,    amount,  "o1",
                                      "cid",  "key8", currency, email,      "app1",  product, "x",
                                      "Pune", "MH",   "IN",     "411001",   "1%20Road", host};
        std::string text = "callstripe:";
        // A '$' goes between fields only, so the text is "callstripe:" followed by twenty fields
        // and 19 separators.
        for (std::size_t i = 0; i < f.size(); ++i) text += (i ? "$" : "") + f[i];
        return text;
    }
};

ServerReply answer(std::string body, std::string contentType = "text/plain") {
    ServerReply r;
    r.body = std::move(body);
    r.contentType = std::move(contentType);
    return r;
}

// When the last window has no overlay, the overlay counts as not shown.
bool overlayShown() {
    auto overlay = platform::ui::ProgressOverlay::overlayFor(*platform::ui::ProgressOverlay::lastWindow());
    return overlay && overlay->isShown();
}

// Waits (in real time, for the loopback server) for the payment under way to
// end, then runs what its end left due.
bool waitForPaymentEnd(TestApp& t) {
    // A KeepAlive count of 0 is taken as the end of the payment; the wait gives up after 10
    // seconds and returns false, and the idle run then delivers the page calls the end left
    // queued.
    const bool ended = t.env().runLoop().runUntil([] { return platform::KeepAlive::current().count() == 0; }, 10);
    t.runUntilIdle();
    return ended;
}

struct StripeFixture : ::testing::Test {
    LoopbackServer server;
    std::unique_ptr<TestApp> app;

    void SetUp() override {
        TestAppOptions o;
        o.sampleBundle = false;
        // The app sends its service requests to the loopback server, and the key service answers
        // every test with kKeyReply unless a test replaces that reply.
        o.settings = {{"builder.resellerServiceAddress", server.url("")}};
        app = std::make_unique<TestApp>(o);
        server.reply("/services/food-soap", answer(kKeyReply, "text/xml"));
    }

    std::vector<std::string> stripeCalls() {
        std::vector<std::string> out;
        for (const auto& c : paymentCalls(*app))
            if (c.rfind("successFormStripe", 0) == 0) out.push_back(c);
        return out;
    }

    // Runs the payment and waits (in real time, for the loopback server) for its end.
    void pay(const Payment& p) {
        app->navigate(p.url());
        EXPECT_TRUE(waitForPaymentEnd(*app)) << "the payment did not end";
    }
};

TEST_F(StripeFixture, KeyRequestAndNotificationCarryTheExpectedBytes) {
    server.reply("/notify/paymentbystripe/", answer(R"({"status":"succeeded","transaction_id":"ch_9"})"));
    pay(Payment{});
    auto requests = server.requests();
    // Exactly two requests: the key request first, then the notification.
    ASSERT_EQ(requests.size(), 2u);
    const auto& key = requests[0];
    EXPECT_EQ(key.method, "POST");
    EXPECT_EQ(key.path, "/services/food-soap");
    EXPECT_EQ(key.header("Content-Type"), "text/xml; charset=utf-8");
    // The key request carries no SOAPAction header, and its Content-Length matches the body's
    // bytes.
    EXPECT_FALSE(key.header("Soapaction"));
    EXPECT_EQ(key.header("Content-Length"), std::to_string(key.body.size()));
    EXPECT_NE(key.body.find("<SOAP-ENV:Body> \n<getstipeclientid xmlns=\"http://shop.example/services/ecomm-soap"
                            "#getstipeclientid/\"><appId>app1</appId>" +
                            std::string(29, ' ') + "</getstipeclientid>  \n</SOAP-ENV:Body> \n"),
              std::string::npos)
        << key.body;
    const auto& notify = requests[1];
    EXPECT_EQ(notify.method, "GET");
    // The '@' of the e-mail is percent-encoded, the amount is 1999 from "19.99" USD, and the token
    // comes from the tokenizer; the card number, CVC and name are not in the query.
    EXPECT_EQ(notify.query,
              "appId=app1&tokenId=tok_1&orderId=o1&email=a%40b.c&description=abcd&currency=USD&amount=1999");
    // Only the publishable key reaches the tokenizer, never the secret one.
    EXPECT_EQ(platform::CardTokenizer::current().requestedKeys(), std::vector<std::string>{"pk_test_1"});
    EXPECT_EQ(stripeCalls(), std::vector<std::string>{"successFormStripe('Success','ch_9')"});
    EXPECT_FALSE(overlayShown());
}

TEST_F(StripeFixture, EachVerdictGivesOnePageCall) {
    struct Case {
        ServerReply reply;
        const char* expected;
    };
    // The chunked reply must be read whole and give the same verdict as one sent at once.
    ServerReply split = answer(R"({"status":"fail","exception":"declined by bank"})");
    split.ranges = false;  // sent chunked
    for (const auto& c : std::vector<Case>{{answer(R"({"status":"fail","exception":"no funds"})"), "successFormStripe('fail','no funds')"},
                                           {answer(R"({"status":"Succeeded"})"), "successFormStripe('Cancel','')"},
                                           {answer("<html>"), "successFormStripe('Cancel','')"},
                                           {split, "successFormStripe('fail','declined by bank')"}}) {
        // The fixture's server and app are shared across cases, so events are cleared so that each
        // payment's call is counted alone.
        app->clearEvents();
        server.reply("/notify/paymentbystripe/", c.reply);
        pay(Payment{});
        EXPECT_EQ(stripeCalls(), std::vector<std::string>{c.expected});
    }
}

TEST(StripeNotification, RefusedConnectionSendsCancel) {
    std::string closed;
    {
        LoopbackServer gone;
        closed = gone.url("");
    }
    TestAppOptions o;
    o.sampleBundle = false;
    o.settings = {{"builder.resellerServiceAddress", closed}};
    TestApp t(o);
    RWStripeViewController::Launch launch;
    launch.reseller = "shop.example";
    // The payment screen is given the page's web view, so its call shows up in paymentCalls.
    launch.stripeWebView = std::static_pointer_cast<platform::ui::WebView>(t.pageWebView().self());
    auto payment = std::make_shared<RWStripeViewController>(std::move(launch));
    // Starts at the notification step with a ready token, skipping the key and card steps.
    payment->postStripeToken("tok_x");
    t.env().runLoop().runUntil([&] { return !paymentCalls(t).empty(); }, 10);
    // A refused notification gives the one-argument 'cancel', unlike the verdict's 'Cancel'.
    EXPECT_EQ(paymentCalls(t), std::vector<std::string>{"successFormStripe('cancel')"});
}

TEST_F(StripeFixture, MissingKeyOrBadHostCancelsAndRemovesTheOverlay) {
    // An empty JSON return gives no key, and a host with a path and a query is refused before any
    // request is made. Both cancel, and both remove the overlay, so overlayFor returns null.
    for (const auto& [reply, host] : std::vector<std::pair<std::string, std::string>>{
             {"<return>{}</return>", "shop.example"}, {kKeyReply, "evil.example/x?y="}}) {
        app->clearEvents();
        server.reply("/services/food-soap", answer(reply, "text/xml"));
        Payment p;
        p.host = host;
        pay(p);
        EXPECT_EQ(stripeCalls(), std::vector<std::string>{"successFormStripe('cancel')"}) << host;
        EXPECT_EQ(platform::ui::ProgressOverlay::overlayFor(*platform::ui::ProgressOverlay::lastWindow()), nullptr);
    }
}

// The key service keeps silent: the overlay stays up and the app answers the
// page meanwhile; the payment goes on once the key has come.
TEST_F(StripeFixture, TheKeyIsAwaitedWithoutHoldingTheApp) {
    server.reply("/notify/paymentbystripe/", answer(R"({"status":"succeeded","transaction_id":"ch_9"})"));
    // The key request is held unanswered; the ten-second time-out keeps the wait from ending while
    // the test runs.
    server.hold("/services/food-soap");
    app->settings().set(settings::kSoapTimeout, "10");
    app->navigate(Payment{}.url());
    ASSERT_TRUE(server.waitForHeld("/services/food-soap", 1));
    EXPECT_GE(platform::HttpClient::inFlight(), 1u) << "the payment did not wait for the key service";
    EXPECT_TRUE(overlayShown());
    // The coupan command, handled while the key is awaited, puts its text on the pasteboard, which
    // shows that the run loop keeps serving the page.
    EXPECT_FALSE(app->navigate("coupan:meanwhile"));
    EXPECT_EQ(platform::Pasteboard::general().string(), "meanwhile") << "the app answers the page meanwhile";
    EXPECT_TRUE(stripeCalls().empty());
    server.release("/services/food-soap");
    ASSERT_TRUE(waitForPaymentEnd(*app));
    EXPECT_EQ(stripeCalls(), std::vector<std::string>{"successFormStripe('Success','ch_9')"});
    EXPECT_FALSE(overlayShown());
}

// A key that cannot be had, whatever kept it (nothing listens, the service
// keeps silent until the time-out, answers an error status, or answers
// without a key), is said to the user who waited for the payment; the page
// hears that the payment was cancelled, and the overlay goes.
TEST(StripeKeyService, AKeyThatCannotBeHadIsSaid) {
    enum class Service { Refused, Silent, Answers };
    struct Case {
        const char* name;
        Service service;
        ServerReply reply;
    };
    // Four ways of getting no key, and each must end in the same alert, page call and removed
    // overlay.
    const Case cases[] = {
        {"nothing listens", Service::Refused, {}},
        {"silent until the time-out", Service::Silent, answer(kKeyReply, "text/xml")},
        {"an error status", Service::Answers, {500, "Internal Server Error", "text/plain", {}}},
        {"no key in the reply", Service::Answers, answer("<return>{}</return>", "text/xml")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackServer keys;
        keys.reply("/services/food-soap", c.reply);
        if (c.service == Service::Silent) keys.hold("/services/food-soap");
        TestAppOptions o;
        o.sampleBundle = false;
        // "nothing listens" uses an address that refuses connections, and the half-second time-out
        // ends the silent case quickly.
        o.settings = {{"builder.resellerServiceAddress",
                       c.service == Service::Refused ? LoopbackServer::refusedUrl() : keys.url("")},
                      {settings::kSoapTimeout, "0.5"}};
        TestApp t(o);
        t.navigate(Payment{}.url());
        ASSERT_TRUE(waitForPaymentEnd(t));
        ASSERT_TRUE(t.topAlert());
        EXPECT_EQ(t.topAlert()->describe(), R"("Error" | "Please try again" | ["OK"])");
        EXPECT_EQ(paymentCalls(t), std::vector<std::string>{"successFormStripe('cancel')"});
        EXPECT_EQ(platform::ui::ProgressOverlay::overlayFor(*platform::ui::ProgressOverlay::lastWindow()), nullptr);
        // Without a key, the tokenizer is never asked for a token.
        EXPECT_TRUE(platform::CardTokenizer::current().requestedKeys().empty()) << "no token without a key";
        // The held request is let go before `keys` is destroyed at the end of the iteration.
        if (c.service == Service::Silent) keys.release("/services/food-soap");
    }
}

// A server field that is no bare host name asks nothing, and is said as a key
// that cannot be had: the user waited under the same overlay.
TEST_F(StripeFixture, AHostThatCannotBeAskedIsSaid) {
    Payment p;
    p.host = "evil.example/x?y=";
    pay(p);
    // No request reaches the server, not even the key request.
    EXPECT_TRUE(server.requests().empty());
    ASSERT_TRUE(app->topAlert());
    EXPECT_EQ(app->topAlert()->describe(), R"("Error" | "Please try again" | ["OK"])");
}

TEST_F(StripeFixture, CardErrorsAlertAndAnswerAfterOk) {
    Payment p;
    p.number = "4242424242424241";  // fails the Luhn check
    app->navigate(p.url());
    auto* alert = app->topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Please try again");
    // A card error raises an alert tagged 10, and no request is sent; the 'invalidcard' page call
    // waits for its OK.
    EXPECT_EQ(alert->tag, 10);
    EXPECT_TRUE(stripeCalls().empty());
    EXPECT_TRUE(server.requests().empty());
    alert->tapButton("OK");
    app->runUntilIdle();
    EXPECT_EQ(stripeCalls(), std::vector<std::string>{"successFormStripe('invalidcard')"});
    // The payment leaves no KeepAlive behind once the alert is answered.
    EXPECT_EQ(platform::KeepAlive::current().count(), 0u);
}

TEST_F(StripeFixture, EmptyNameStopsBeforeTheCardWithNoPageCall) {
    Payment p;
    // An empty name fails before the card is checked, and unlike a card error, its OK sends no
    // page call.
    p.name = "";
    app->navigate(p.url());
    auto* alert = app->topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message, "Please enter all required information");
    alert->tapButton("OK");
    app->runUntilIdle();
    EXPECT_TRUE(stripeCalls().empty());
}

TEST_F(StripeFixture, TokenFailuresAlertWithoutAPageCall) {
    for (auto [outcome, message] : {std::pair{platform::CardTokenizer::Outcome::Declined, "Your card was declined"},
                                    std::pair{platform::CardTokenizer::Outcome::Offline, "Please try again"}}) {
        app->clearEvents();
        // The tokenizer is set to fail; a declined card and an offline device give different
        // messages under "Error", and neither sends a page call.
        platform::CardTokenizer::current().setOutcome(outcome);
        pay(Payment{});
        auto* alert = app->topAlert();
        ASSERT_NE(alert, nullptr);
        EXPECT_EQ(alert->title, "Error");
        EXPECT_EQ(alert->message, message);
        alert->tapButton("OK");
        EXPECT_TRUE(stripeCalls().empty());
    }
}

TEST_F(StripeFixture, CardDataNeverReachesTheLogOrTheTranscript) {
    // Captures log lines so that the log can be searched together with the transcript.
    platform::Log::capture(true);
    platform::Log::clearCaptured();
    server.reply("/notify/paymentbystripe/", answer(R"({"status":"succeeded","transaction_id":"ch_1"})"));
    pay(Payment{});
    std::string all;
    for (const auto& e : app->env().recorder().events()) all += platform::transcriptLine(e) + "\n";
    for (const auto& line : platform::Log::captured()) all += line + "\n";
    platform::Log::capture(false);
    // The card number, name, token and publishable key must appear in neither the log nor the
    // transcript.
    EXPECT_EQ(all.find(kCard), std::string::npos) << all;
    EXPECT_EQ(all.find("Ann%20Lee"), std::string::npos) << all;
    EXPECT_EQ(all.find("tok_1"), std::string::npos) << all;
    EXPECT_EQ(all.find("pk_test_1"), std::string::npos) << all;
    EXPECT_NE(all.find("paymentbystripe"), std::string::npos) << all;  // the request is recorded, without its query
}

}  // namespace
}  // namespace tovimar::test
