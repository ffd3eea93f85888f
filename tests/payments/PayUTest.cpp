// The PayU checkout: the transaction id and the signed form of
// `callpayumoney`, the result screen's two channels (the `PayU` object and the
// message bridge) and where they are taken, the page calls by the order's
// origin, leaving without a result; and the test form with its status screen.

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "payments/PayUResultWebViewController.h"
#include "payments/PaymentPageViewController.h"
#include "platform/net/FormBody.h"
#include "platform/text/Crypto.h"
#include "platform/text/Locale.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ScreenDump.h"
#include "PaymentTestSupport.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

namespace ui = platform::ui;
using Strings = std::vector<std::string>;

// The PayU tests run without the sample bundle, so every setting the checkout and the test form
// read is given here: the live and test gateway addresses, the merchant key and salt that sign the
// form, the builder's service host, and the test form's success and failure addresses.
TestAppOptions payuApp() {
    TestAppOptions o;
    o.sampleBundle = false;
    o.settings = {{"payu.checkoutUrl", "https://gateway.example"},
                  {"payu.merchantKey", "Kq7Zp2"},
                  {"payu.salt", "s4LtS4lt"},
                  {"builder.serviceHost", "svc.example"},
                  {"payu.testCheckoutUrl", "https://test.gateway.example"},
                  {"payu.testSuccessUrl", "https://pages.example/ok"},
                  {"payu.testFailureUrl", "https://pages.example/no"}};
    return o;
}

std::string payuUrl(const std::string& origin, const std::string& firstName = "Ann") {
    // amount $ order $ app $ first name $ - $ - $ phone $ - $ - $ - $ e-mail $ origin
    return "callpayumoney:12.50$o77$app1$" + firstName + "$x$x$9876543210$x$x$x$a@b.c$" + origin;
}

// Pins the digest helper to a fixed answer, so the hash checks below rest on a SHA-512 hex encoder
// that gives 128 lowercase hex digits for the 64-byte digest.
TEST(PayUCheckout, Sha512KnownAnswer) {
    EXPECT_EQ(platform::crypto::sha512Hex("abc"),
              "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a2192992a274fc1a836ba3c23a3feebbd454d44"
              "23643ce80e2a9ac94fa54ca49f");
}

TEST(PayUCheckout, TransactionIdsOnTheTwentyFourHourClockAndNeverTwice) {
    TestApp t(payuApp());
    platform::setCurrentDate(1433171045);  // 2015-06-01 15:04:05 UTC
    auto& main = t.mainScreen();
    const std::string first = main.getTransactionID();
    // The id is the set time written as fourteen digits, from year to second, with the hour taken
    // from the 24-hour clock.
    EXPECT_EQ(first, "20150601150405");
    EXPECT_EQ(main.getTransactionID(), "20150601150406");  // same second: the next free one
    // On a 12-hour clock, twelve hours back would give the same hour digits, and an earlier time
    // would give a smaller id; the test expects the id after the last one handed out instead.
    platform::setCurrentDate(1433171045 - 12 * 3600);
    EXPECT_EQ(main.getTransactionID(), "20150601150407");  // twelve hours earlier still differs
}

// The handler takes the transaction id from the main screen, stores the order's
// origin and opens the result screen on the signed request, with the loader
// left as it is; the screen loads the request.
TEST(PayUCheckout, CommandStoresTheOriginAndOpensTheSignedCheckout) {
    TestApp t(payuApp());
    platform::setCurrentDate(1433171045);
    // The app takes the command itself, so navigate returns false and the web view loads nothing
    // for the command address.
    EXPECT_FALSE(t.navigate(payuUrl("foodorder")));
    auto* screen = dynamic_cast<PayUResultWebViewController*>(t.topScreen());
    ASSERT_NE(screen, nullptr);
    const auto& request = screen->checkoutWebView()->request();
    // The form is posted to the live checkout address from the settings, with "/_payment" added to
    // it.
    EXPECT_EQ(request.urlString, "https://gateway.example/_payment");
    EXPECT_EQ(request.method, "POST");
    auto pairs = platform::formDecode(request.body);
    ASSERT_TRUE(pairs) << request.body;
    std::map<std::string, std::string> v(pairs->begin(), pairs->end());
    EXPECT_EQ(v["txnid"], "20150601150405");
    // Only the length is checked here: 128 hex digits, the size of a SHA-512 digest.
    EXPECT_EQ(v["hash"].size(), 128u);
    // The order's origin is kept in the user defaults under "orderfrom", so it outlives the
    // command that brought it.
    EXPECT_EQ(t.defaults().stringForKey("orderfrom"), "foodorder");
    EXPECT_TRUE(paymentCalls(t).empty());  // the loader is not hidden
}

// The result screen open on the gateway's page.
PayUResultWebViewController& openResult(TestApp& t, const std::string& origin) {
    // Opens the checkout and checks that the view sits on the gateway's payment address before any
    // result; clearEvents drops the calls and events of opening, so each test counts only what
    // follows.
    t.navigate(payuUrl(origin));
    auto* screen = dynamic_cast<PayUResultWebViewController*>(t.topScreen());
    EXPECT_NE(screen, nullptr);
    EXPECT_EQ(screen->checkoutWebView()->currentUrl(), "https://gateway.example/_payment");
    t.clearEvents();
    return *screen;
}

// The gateway's page asks for the next page: `PayU` is bound in it and
// "payu_js_callback();" runs there; its callback calls `method` with `result`.
void pageReports(PayUResultWebViewController& screen, const std::string& method, const std::string& result) {
    // The page loaded is the builder's success page on the service host from the settings; the
    // ASSERT returns from this helper before the call is made when `PayU` was not bound.
    ui::WebView& view = *screen.checkoutWebView();
    view.navigate("https://svc.example/services/payu-success/orderId/o77/appId/app1");
    ASSERT_TRUE(view.hasScriptObject("PayU"));
    EXPECT_TRUE(view.callScriptObject("PayU", method, result));
}

TEST(PayUResult, PageCallsByOrderOrigin) {
    struct Case {
        std::string method, result, origin;
        Strings calls;
    };
    // Every answered result first hides the page's loader, so this call leads each expected list.
    const std::string hide = "$('.tovimar-loader').hide();";
    // The callback's method does not pick the outcome; the status does. Text that is no JSON, or
    // that has no "status", counts as failure, as does exactly "failure"; any other status,
    // "Failure" included, counts as success. "foodorder" is answered with successView, "ecomorder"
    // with successViewEcom, and "shoporder" with no call at all.
    for (const auto& c : std::vector<Case>{
             {"onPayuSuccess", R"({"status":"failure"})", "foodorder", {hide, "successView('failure,Payu');"}},
             {"onPayuSuccess", R"({"status":"success"})", "ecomorder", {hide, "successViewEcom('Success,payu');"}},
             {"onPayuSuccess", R"({"status":"Failure"})", "ecomorder", {hide, "successViewEcom('Success,payu');"}},
             {"onPayuFailure", R"({"status":"success"})", "foodorder", {hide, "successView('Success,payu');"}},
             {"onPayuSuccess", "not json", "foodorder", {hide, "successView('failure,Payu');"}},
             {"onPayuSuccess", R"({"id":1})", "foodorder", {hide, "successView('failure,Payu');"}},
             {"onPayuSuccess", R"({"status":"success"})", "shoporder", {}},
         }) {
        // A fresh app for each case, so neither the page calls nor the stored origin of one case
        // can reach the next.
        TestApp t(payuApp());
        auto& screen = openResult(t, c.origin);
        // Holds the screen alive after it closes, so `screen` stays usable for the report and for
        // the comparison below.
        auto keep = screen.shared_from_this();
        pageReports(screen, c.method, c.result);
        t.runUntilIdle();
        EXPECT_EQ(paymentCalls(t), c.calls) << c.result << " " << c.origin;
        // The result screen closes in every case, even the one that sends no page call.
        EXPECT_NE(t.topScreen(), &screen);
    }
}

TEST(PayUResult, BindingStopsAfterTheFirstResultAndASecondResultIsIgnored) {
    TestApp t(payuApp());
    auto& screen = openResult(t, "foodorder");
    auto keep = screen.shared_from_this();
    pageReports(screen, "onPayuSuccess", R"({"status":"success"})");
    EXPECT_TRUE(screen.resultCallbackCalled());
    t.runUntilIdle();
    // Counts the scripts injected so far; a later load on the service host must add none to them
    // and must not bind `PayU` again.
    const auto scripts = screen.checkoutWebView()->evaluatedScripts().size();
    screen.checkoutWebView()->navigate("https://svc.example/next");
    EXPECT_EQ(screen.checkoutWebView()->evaluatedScripts().size(), scripts);
    EXPECT_FALSE(screen.checkoutWebView()->hasScriptObject("PayU"));
    // A bridge message after a result is ignored too, so only the hide call and the first result's
    // page call are counted.
    screen.checkoutWebView()->sendBridgeMessage(R"({"status":"failure"})");
    t.runUntilIdle();
    EXPECT_EQ(paymentCalls(t).size(), 2u);  // the first result's two calls only
}

TEST(PayUResult, OtherSitesGetNoObjectAndTheirMessagesAreDropped) {
    TestApp t(payuApp());
    auto& screen = openResult(t, "foodorder");
    // An outside page loads in full first, so the counts taken after it measure only the second
    // outside navigation.
    screen.checkoutWebView()->navigate("https://evil.example/");
    t.runUntilIdle();
    const auto scripts = screen.checkoutWebView()->evaluatedScripts().size();
    screen.checkoutWebView()->navigate("https://evil.example/more");
    EXPECT_FALSE(screen.checkoutWebView()->hasScriptObject("PayU"));
    EXPECT_EQ(screen.checkoutWebView()->evaluatedScripts().size(), scripts);
    t.runUntilIdle();
    // The view accepts the message, but the screen neither replies "Received", nor answers the
    // page, nor closes.
    EXPECT_TRUE(screen.checkoutWebView()->sendBridgeMessage(R"({"status":"success"})"));
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &screen);
    EXPECT_TRUE(paymentCalls(t).empty());
    EXPECT_TRUE(t.events("bridge-reply").empty());
}

// While the view loads another page, the page that speaks may be either: a
// decision binds nothing and a bridge message is dropped, even when the page
// that loads is the gateway's.
TEST(PayUResult, WhileAPageLoadsNothingIsBoundAndNoMessageIsTaken) {
    TestApp t(payuApp());
    auto& screen = openResult(t, "foodorder");
    screen.checkoutWebView()->navigate("https://evil.example/");
    t.runUntilIdle();
    screen.checkoutWebView()->navigate("https://gateway.example/retry");  // still showing the outside page
    ASSERT_TRUE(screen.checkoutWebView()->isLoading());
    const auto scripts = screen.checkoutWebView()->evaluatedScripts().size();
    // A same-document navigation while the load is still running asks for a decision, and at that
    // point nothing is bound or injected.
    screen.checkoutWebView()->navigate("https://gateway.example/retry#frame");
    EXPECT_FALSE(screen.checkoutWebView()->hasScriptObject("PayU"));
    EXPECT_EQ(screen.checkoutWebView()->evaluatedScripts().size(), scripts);
    EXPECT_TRUE(screen.checkoutWebView()->sendBridgeMessage(R"({"status":"success"})"));
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &screen);
    EXPECT_TRUE(paymentCalls(t).empty());
    EXPECT_TRUE(t.events("bridge-reply").empty());
}

TEST(PayUResult, BridgeMessageIsAResultAndAnEmptyOneIsDropped) {
    TestApp t(payuApp());
    auto& screen = openResult(t, "ecomorder");
    auto keep = screen.shared_from_this();
    // A message with no body is dropped: there is no reply, and the screen stays open.
    EXPECT_TRUE(screen.checkoutWebView()->sendBridgeMessage(std::nullopt));
    EXPECT_TRUE(t.events("bridge-reply").empty());
    EXPECT_EQ(t.topScreen(), &screen);
    EXPECT_TRUE(screen.checkoutWebView()->sendBridgeMessage(R"({"status":"failure"})"));
    // "Received" is replied at once, before the run loop turns; the page call comes only once it
    // has turned.
    EXPECT_EQ(t.events("bridge-reply"), Strings{"Received"});
    t.runUntilIdle();
    // An "ecomorder" origin with status "failure" gives successViewEcom('failure,Payu').
    EXPECT_EQ(paymentCalls(t), (Strings{"$('.tovimar-loader').hide();", "successViewEcom('failure,Payu');"}));
    EXPECT_FALSE(screen.resultCallbackCalled());  // a bridge message sets no flag
}

TEST(PayUResult, BackAsksAndOnlyYesLeavesWithoutAPageCall) {
    TestApp t(payuApp());
    auto& screen = openResult(t, "foodorder");
    ASSERT_TRUE(screen.navigationItem().leftBarButtonItem);
    // The left bar button takes the place of the default back button, and tapping it asks before
    // leaving.
    screen.navigationItem().leftBarButtonItem->tap();
    ASSERT_NE(t.topAlert(), nullptr);
    EXPECT_EQ(t.topAlert()->message, "Do you want to cancel the transaction?");
    t.topAlert()->tapButton("No");
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &screen);
    // goBack takes the same path as the button and raises the same question again.
    screen.goBack();
    t.topAlert()->tapButton("Yes");
    t.runUntilIdle();
    EXPECT_NE(t.topScreen(), &screen);
    // Leaving with "Yes" sends the page no call at all, not even the loader's hide.
    EXPECT_TRUE(paymentCalls(t).empty());
}

TEST(PayUResult, ZoomAfterEachFinishedLoad) {
    TestApp t(payuApp());
    auto& screen = openResult(t, "foodorder");
    auto& scroll = screen.checkoutWebView()->scrollView();
    // Once the gateway's page has finished loading, the scroll view allows zoom from 1 to 20 and
    // rests at 1.
    EXPECT_EQ(scroll.maximumZoomScale, 20.0);
    EXPECT_EQ(scroll.minimumZoomScale, 1.0);
    EXPECT_EQ(scroll.zoomScale(), 1.0);
}

// ---- the test form ----

PaymentPageViewController::Launch formLaunch(const std::shared_ptr<ui::WebView>& page) {
    // The first name holds "ë" as two UTF-8 bytes, so the form and its hash are tested with a name
    // that is not plain ASCII; `fooduserid` fills the e-mail field of the signed text, and
    // `tempWebview` is the page that receives the form's ending scripts.
    PaymentPageViewController::Launch launch;
    launch.payu_key = "Kq7Zp2";
    launch.payu_salt = "s4LtS4lt";
    launch.totalAmount = "5.00";
    launch.FirstName = "Zo\xC3\xAB";
    launch.phoneNum = "123";
    launch.fooduserid = "z@e.x";
    launch.productInfo = "Tea";
    launch.tempWebview = page;
    return launch;
}

// Members are built in declaration order, so `page` already exists when `form` takes it in its
// launch values.
struct FormApp {
    TestApp t{payuApp()};
    std::shared_ptr<ui::WebView> page = std::make_shared<ui::WebView>();
    std::shared_ptr<PaymentPageViewController> form = std::make_shared<PaymentPageViewController>(formLaunch(page));

    FormApp() {
        // The form is shown inside a navigation controller so that it has one to push the status
        // screen onto later.
        auto nav = std::make_shared<ui::NavigationController>(form);
        t.mainScreen().presentViewController(nav, false);
        t.runUntilIdle();
    }
};

TEST(PayUTestForm, HashAndFormOverTheSameValues) {
    FormApp f;
    EXPECT_EQ(f.form->title, "Make A Payment");
    // The test form's own transaction id is 20 characters long, unlike the main screen's 14
    // digits.
    EXPECT_EQ(f.form->transactionId().size(), 20u);
    const auto& request = f.form->checkoutWebView()->request();
    EXPECT_EQ(request.urlString, "https://test.gateway.example/_payment");
    auto pairs = platform::formDecode(request.body);
    ASSERT_TRUE(pairs);
    std::map<std::string, std::string> v(pairs->begin(), pairs->end());
    // The form's fields begin with txnid and end with service_provider=payu_paisa.
    EXPECT_EQ(pairs->front().first, "txnid");
    EXPECT_EQ(pairs->back(), (std::pair<std::string, std::string>{"service_provider", "payu_paisa"}));
    EXPECT_EQ(v["firstname"], "Zo\xC3\xAB");  // no letter lost
    // The signed text is the key, txnid, amount, product, first name, e-mail, ten empty fields and
    // the salt: 17 fields joined by 16 bars. The form's hash must equal createSHA512 of exactly
    // this text.
    const std::string text = "Kq7Zp2|" + v["txnid"] + "|5.00|Tea|Zo\xC3\xAB|z@e.x|||||||||||s4LtS4lt";
    EXPECT_EQ(std::count(text.begin(), text.end(), '|'), 16);
    EXPECT_EQ(v["hash"], PaymentPageViewController::createSHA512(text));
    EXPECT_EQ(v["hash"].size(), 128u);
    // The success address comes from the "payu.testSuccessUrl" setting.
    EXPECT_EQ(v["surl"], "https://pages.example/ok");
}

TEST(PayUTestForm, EndingsBySuccessThenFailureAddress) {
    struct Case {
        std::string url;
        Strings scripts;
    };
    // A failure address that carries the success address in its query ends as 'Success'; an
    // address that matches neither gives no script. The scripts run on `page`, the web view from
    // the launch values, not on the form's own view.
    for (const auto& c : std::vector<Case>{{"https://pages.example/no?x=https://pages.example/ok",
                                            {"paypalExpressReturn('Success');"}},
                                           {"https://pages.example/no", {"paypalExpressReturn('decline');"}},
                                           {"https://pages.example/other", {}}}) {
        // A new FormApp for each case, so each one starts with no scripts on `page`.
        FormApp f;
        f.form->checkoutWebView()->navigate(c.url);
        f.t.runUntilIdle();
        EXPECT_EQ(f.page->evaluatedScripts(), c.scripts) << c.url;
    }
}

TEST(PayUTestForm, NetworkFailureShowsFailedStatus) {
    FormApp f;
    // While offline, the form's next load fails and raises the alert; its OK then pushes the
    // status screen.
    ui::NetworkConditions::current().offline = true;
    f.form->checkoutWebView()->navigate("https://test.gateway.example/next");
    f.t.runUntilIdle();
    auto* alert = f.t.topAlert();
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title, "Oops !!!");
    alert->tapButton("OK");
    f.t.runUntilIdle();
    auto* nav = f.form->navigationController();
    ASSERT_NE(nav, nullptr);
    // The status screen is pushed onto the form's own navigation controller.
    auto* status = dynamic_cast<PaymentStatusViewController*>(nav->topViewController());
    ASSERT_NE(status, nullptr);
    // The product, the status and the transaction id, one field each, in that order.
    const std::string shown = ui::dumpView(*status->view());
    const auto product = shown.find("\"Tea\""), failed = shown.find("\"Failed\""),
               id = shown.find("\"" + f.form->transactionId() + "\"");
    ASSERT_NE(id, std::string::npos) << shown;
    EXPECT_LT(product, failed) << shown;
    EXPECT_LT(failed, id) << shown;
    EXPECT_EQ(status->title, "Payment Status");
    const std::string previous = f.form->transactionId();
    // Back online before returning, so that returning to the form starts a new attempt under a new
    // id.
    ui::NetworkConditions::current().offline = false;
    status->popToPaymentPage();
    f.t.runUntilIdle();
    EXPECT_NE(f.form->transactionId(), previous);  // a new attempt
}

}  // namespace
}  // namespace tovimar::test
