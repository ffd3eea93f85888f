// The PayPal checkout: which outcome each return address stands for, the
// screen's frames, the unwatched first load, the page call and the closing a
// turn apart, one outcome per checkout, and the silent back button.

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "payments/PaypalReturn.h"
#include "payments/PaypalWebViewViewController.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/ScreenDump.h"
#include "PaymentTestSupport.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

namespace ui = platform::ui;
using paypal::ReturnHandler;
using R = ReturnHandler;

// These are the four builder hosts the return rules check; MissingAppHostLeavesTheOtherTests
// removes `app` to show that only the steps using it are switched off.
const paypal::ReturnHosts kHosts{"svc.example", "apps.example", "dev.example", "shop.reseller.example"};

TEST(PaypalReturn, FirstMatchingStepDecides) {
    struct Case {
        std::string url;
        ReturnHandler expected;
    };
    // `S` is the plain-http return prefix on the service host; most of the cases add an ending to
    // it.
    const std::string S = "http://svc.example/paypalmobile/";
    // Over https only the exact address without a query matches: the same success or cancel
    // address with a query gives None.
    const std::vector<Case> cases = {
        {S + "cancelformbuilder?token=1", R::cancelformbuilder},  // step 1 before step 2
        {S + "successformbuilder?token=1", R::successformbuilder},
        {S + "success?token=1", R::handleSuccessRequest},
        {"https://svc.example/paypalmobile/success", R::handleSuccessRequest},
        {"https://apps.example/paypalmobile/cancel", R::handleCancelRequest},
        {"https://svc.example/paypalmobile/success?token=1", R::None},  // https prefix is no step
        {"https://shop.reseller.example/paypalmobile/cancel?x=1", R::None},
        {"https://shop.reseller.example/paypalmobile/cancel", R::handleCancelRequest},
        {"https://shop.reseller.example/paypalmobile/cancelformbuilder?x=1", R::cancelformbuilder},  // step 9
        {"http://dev.example/paypalmobile/successformbuilder?x=1", R::successformbuilder},          // step 10
        {"http://apps.example/paypalmobile/newsstand-cancel", R::handleCancelRequestNewsstand},     // step 6
        {"http://dev.example/paypalmobile/newsstand-cancel", R::handleCancelRequestNewsstand},      // step 12
        {"http://dev.example/paypalmobile/newsstand-success", R::handleSuccessRequestNewsstand},    // step 5
        {"https://apps.example/return/signup-success", R::handleSuccessRequestForSignUp},
        {"https://apps.example/return/signup-cancel", R::handleCancelRequestForSignUp},
        {S + "success?next=signup-cancel", R::handleSuccessRequest},  // step 4 before step 7
        {"https://apps.example/return/SIGNUP-SUCCESS", R::None},      // case-sensitive
        {"https://www.paypal.com/checkout?token=1", R::None},
    };
    // Handler names are compared rather than the values, so a failure prints readable names next
    // to the URL.
    for (const auto& c : cases)
        EXPECT_EQ(paypal::handlerName(paypal::decideReturn(c.url, kHosts)), std::string(paypal::handlerName(c.expected)))
            << c.url;
}

// The last URL puts "svc.example" as user info before '@', so its host is evil.example and it
// matches nothing.
TEST(PaypalReturn, ReturnAddressesElsewhereMatchNothing) {
    // A return address quoted in another site's query, and the bare words on
    // a host that is not the builder's, end nothing.
    for (const std::string url : {
             "https://evil.example/?next=http://svc.example/paypalmobile/success",
             "https://evil.example/signup-success",
             "https://evil.example/newsstand-success",
             "http://svc.example@evil.example/signup-success",
         })
        EXPECT_EQ(paypal::decideReturn(url, kHosts), R::None) << url;
}

TEST(PaypalReturn, MissingAppHostLeavesTheOtherTests) {
    paypal::ReturnHosts hosts = kHosts;
    hosts.app.reset();
    // With the app host removed, the address with an empty-like host matches nothing, while the
    // steps on the service host still decide cancel.
    EXPECT_EQ(paypal::decideReturn("https://.//paypalmobile/cancel", hosts), R::None);
    EXPECT_EQ(paypal::decideReturn("http://svc.example/paypalmobile/cancel", hosts), R::handleCancelRequest);
}

// The device picks the screen size and so the frames; the settings give the hosts that the return
// rules check.
TestAppOptions paypalApp(const std::string& device = "iphone6") {
    TestAppOptions o;
    o.device = device;
    o.sampleBundle = false;
    o.settings = {{"paypal.serviceHost", "svc.example"},
                  {"paypal.appsHost", "apps.example"},
                  {"builder.developmentHost", "dev.example"},
                  {"appstore.lookupUrl", "http://127.0.0.1:9/lookup"}};
    return o;
}

PaypalWebViewViewController::Launch checkoutLaunch(TestApp& t, std::string html) {
    PaypalWebViewViewController::Launch launch;
    launch.htmlString = std::move(html);
    launch.appname = "Shop";
    // The outcome call goes to `mainWebView`, taken here from the container.
    launch.mainWebView = t.container().webView();
    return launch;
}

std::shared_ptr<PaypalWebViewViewController> openCheckout(TestApp& t, std::optional<std::string> newsstand = {}) {
    auto launch = checkoutLaunch(t, "<form action='https://www.paypal.com/'></form>");
    launch.newsstandID = std::move(newsstand);
    auto screen = std::make_shared<PaypalWebViewViewController>(std::move(launch));
    // Presented without animation; the turn that follows lets the deferred delegate attach, so the
    // tests' later navigations are watched.
    t.mainScreen().presentViewController(screen, false);
    t.runUntilIdle();
    return screen;
}

TEST(PaypalScreen, FramesFollowTheDeviceModelAndHeight) {
    struct Case {
        std::string device;
        double webTop;
        ui::Rect root;
    };
    // The web view starts under a bar 44 points high on phones and 52 on the iPad, where the back
    // button is 51 high; the root view fills the device's screen.
    for (const auto& c : {Case{"iphone6", 44, ui::Rect(0, 0, 375, 667)}, Case{"iphone4", 44, ui::Rect(0, 0, 320, 480)},
                          Case{"ipad", 52, ui::Rect(0, 0, 768, 1024)}}) {
        TestApp t(paypalApp(c.device));
        auto screen = openCheckout(t);
        EXPECT_EQ(screen->checkoutWebView()->frame().y(), c.webTop) << c.device;
        EXPECT_EQ(screen->view()->frame(), c.root) << c.device;
        EXPECT_EQ(screen->backButton()->frame().height(), c.webTop == 52 ? 51 : 44);
        EXPECT_TRUE(screen->checkoutWebView()->scalesPageToFit);
    }
}

TEST(PaypalScreen, ReturnAddressCallsThePageThenClosesATurnLater) {
    TestApp t(paypalApp());
    auto screen = openCheckout(t, "ed-7");
    t.clearEvents();
    // A return address sends its page call only on the next turn, and the screen closes then too;
    // the requested URL is still recorded.
    screen->checkoutWebView()->navigate("http://svc.example/paypalmobile/newsstand-success");
    EXPECT_TRUE(paymentCalls(t).empty());  // nothing before the next turn
    t.runUntilIdle();
    EXPECT_EQ(paymentCalls(t), std::vector<std::string>{"inappSuccess('ed-7');"});
    EXPECT_NE(t.topScreen(), screen.get());
    EXPECT_EQ(screen->lastRequestedUrl(), "http://svc.example/paypalmobile/newsstand-success");
}

TEST(PaypalScreen, OneOutcomePerCheckoutAndEveryAddressLoads) {
    TestApp t(paypalApp());
    auto screen = openCheckout(t);
    t.clearEvents();
    // Both addresses load, since navigate returns true for each, but only the first outcome
    // reaches the page.
    EXPECT_TRUE(screen->checkoutWebView()->navigate("http://svc.example/paypalmobile/success"));
    EXPECT_TRUE(screen->checkoutWebView()->navigate("http://svc.example/paypalmobile/cancel"));
    t.runUntilIdle();
    EXPECT_EQ(paymentCalls(t), std::vector<std::string>{"paypalExpressReturn('Success');"});
}

TEST(PaypalScreen, EditionIdIsEscapedInThePageCall) {
    TestApp t(paypalApp());
    auto screen = openCheckout(t, "a');evil('");
    screen->checkoutWebView()->navigate("http://svc.example/paypalmobile/newsstand-success");
    t.runUntilIdle();
    // Each quote in the edition id gets a backslash, so "a');evil('" stays inside one quoted
    // argument.
    EXPECT_EQ(paymentCalls(t).back(), "inappSuccess('a\\');evil(\\'');");
}

TEST(PaypalScreen, FirstLoadIsNotWatched) {
    TestApp t(paypalApp());
    auto screen = std::make_shared<PaypalWebViewViewController>(checkoutLaunch(t, "<p>hi</p>"));
    t.mainScreen().presentViewController(screen, false);
    // The delegate is set one turn after presenting, so the first load of the HTML runs unwatched.
    EXPECT_EQ(screen->checkoutWebView()->delegate(), nullptr);  // not yet: a turn later
    t.runUntilIdle();
    EXPECT_NE(screen->checkoutWebView()->delegate(), nullptr);
}

TEST(PaypalScreen, BackClosesWithoutAPageCall) {
    TestApp t(paypalApp());
    auto screen = openCheckout(t);
    t.clearEvents();
    // Back closes the screen without an outcome call, unlike the return addresses.
    EXPECT_TRUE(screen->backButton()->tap());
    t.runUntilIdle();
    EXPECT_NE(t.topScreen(), screen.get());
    EXPECT_TRUE(paymentCalls(t).empty());
}

// A closed checkout says nothing more: the return address that closed it, and
// the page the user went back from, stop loading as the screen goes, so no end
// of theirs reaches the app (the screen is still held here, its web view too).
TEST(PaypalScreen, AClosedCheckoutStopsLoadingAndReportsNothingMore) {
    TestApp t(paypalApp());
    auto screen = openCheckout(t);
    auto web = screen->checkoutWebView();
    t.clearEvents();
    EXPECT_TRUE(web->navigate("http://svc.example/paypalmobile/success?token=EC-1"));
    t.runUntilIdle();
    EXPECT_EQ(paymentCalls(t), std::vector<std::string>{"paypalExpressReturn('Success');"});
    EXPECT_NE(t.topScreen(), screen.get());
    EXPECT_FALSE(web->isLoading());
    // After the screen closes, no load or load-failed event follows from the address that closed
    // it.
    EXPECT_TRUE(t.events("load").empty());
    EXPECT_TRUE(t.events("load-failed").empty());

    auto left = openCheckout(t);
    t.clearEvents();
    // Back during an outside load stops that load as well, and no outcome call is sent.
    EXPECT_TRUE(left->checkoutWebView()->navigate("https://www.paypal.com/checkoutnow?token=EC-2"));
    EXPECT_TRUE(left->backButton()->tap());
    t.runUntilIdle();
    EXPECT_NE(t.topScreen(), left.get());
    EXPECT_FALSE(left->checkoutWebView()->isLoading());
    EXPECT_TRUE(t.events("load").empty());
    EXPECT_TRUE(paymentCalls(t).empty());
}

// The handler hides the page's loader, opens the screen over the main screen
// with its app name, and the outcome reaches the main page.
TEST(PaypalCommands, OpenOverTheMainScreenAndAnswerItsPage) {
    TestApp t(paypalApp());
    t.mainScreen().setM_pAppName("Shop");
    // The argument is percent-encoded HTML; navigate returns false because the command itself
    // loads nothing, and the loader's hide call is sent at once, before the run loop turns.
    EXPECT_FALSE(t.navigate("foodpaypal:%3Cb%3Epay%3C%2Fb%3E"));
    auto* screen = dynamic_cast<PaypalWebViewViewController*>(t.topScreen());
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(paymentCalls(t), std::vector<std::string>{"$('.tovimar-loader').hide();"});
    // The app name set on the main screen appears on the checkout screen.
    EXPECT_NE(ui::dumpView(*screen->view()).find("\"Shop\""), std::string::npos);
    t.runUntilIdle();
    t.clearEvents();
    // The service host's cancel address answers the main page with 'decline'.
    screen->checkoutWebView()->navigate("http://svc.example/paypalmobile/cancel");
    t.runUntilIdle();
    EXPECT_EQ(paymentCalls(t), std::vector<std::string>{"paypalExpressReturn('decline');"});
}

}  // namespace
}  // namespace tovimar::test
