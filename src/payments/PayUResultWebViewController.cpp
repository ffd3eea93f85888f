/*
 * Runs the PayU checkout in a web view of its own and turns the first result into a call on the
 * main page. loadView builds the back button and web view. viewDidLoad subscribes dataReceived to
 * both result notifications and then loads the checkout request. viewWillAppear attaches the
 * message bridge and shouldStartLoadWithRequest binds the PayU response object, both gated by
 * onCheckoutPage. dataReceived accepts the first result only, dismisses the screen and schedules
 * successViewEcom, which picks the page function from the stored orderfrom and passes outcomeOf's
 * word.
 */
#include "payments/PayUResultWebViewController.h"

#include <any>

#include <nlohmann/json.hpp>

#include "common/AppSettings.h"
#include "common/PageCall.h"
#include "payments/PaypalReturn.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Json.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace ui = platform::ui;

PayUResultWebViewController::PayUResultWebViewController(Launch launch)
    : ui::ViewController(launch.nibName), launch_(std::move(launch)) {}

unsigned PayUResultWebViewController::supportedInterfaceOrientations() const {
    return ui::orientation_mask::Portrait;
}

void PayUResultWebViewController::loadView() {
    const ui::Rect screen = ui::Screen::mainBounds();
    auto root = std::make_shared<ui::View>(screen);
    root->setBackgroundColor(ui::Color::white());
    backButton = ui::Button::withType(ui::ButtonType::System);
    // The button sits below the 20-point status bar, and the web view starts at 64 and takes the
    // remaining screen height.
    backButton->setFrame(ui::Rect(0, 20, 60, 44));
    backButton->setTitle("Back", ui::ControlState::Normal);
    // The target holds a weak reference, so the button never keeps the controller alive; a tap
    // after release does nothing.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    backButton->addTarget("backClkPayU:", [weak] {
        if (auto self = std::static_pointer_cast<PayUResultWebViewController>(weak.lock())) self->backClkPayU();
    });
    resultWebView = std::make_shared<ui::WebView>(ui::Rect(0, 64, screen.width(), screen.height() - 64));
    root->addSubview(backButton);
    root->addSubview(resultWebView);
    setView(root);
}

void PayUResultWebViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    auto handler = [weak](const platform::Notification& n) {
        if (auto self = std::static_pointer_cast<PayUResultWebViewController>(weak.lock())) self->dataReceived(n);
    };
    auto& center = platform::NotificationCenter::defaultCenter();
    // Both channels land in dataReceived, and the observers exist before the request loads, so a
    // result from the first page is not missed.
    passData_ = center.addObserver("passData", handler);
    paymentResponse_ = center.addObserver("paymentResponse", handler);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false);
    configurePayUResponse();
    // The delegate is set before loadRequest, so the first load decision already reaches
    // shouldStartLoadWithRequest.
    resultWebView->setDelegate(as<ui::WebViewDelegate>());
    resultWebView->loadRequest(launch_.requestResultWebView);
    handleBackButton();
}

void PayUResultWebViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    if (auto* nav = navigationController()) nav->setNavigationBarHidden(false);
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Each appearance replaces the previous bridge with a new one.
    PayU = ui::WebViewMessageBridge::bridgeForWebView(
        resultWebView, as<ui::WebViewDelegate>(),
        [weak](const std::optional<std::string>& message, const ui::WebViewMessageBridge::Reply& reply) {
            auto self = std::static_pointer_cast<PayUResultWebViewController>(weak.lock());
            // A message is dropped unless a checkout host is showing and nothing is loading; a
            // dropped message gets no reply.
            if (!self || !message || !self->onCheckoutPage()) return;
            platform::NotificationCenter::defaultCenter().post("passData", *message);
            // The acknowledgement follows the post; a message that comes without a reply handler
            // is still posted.
            if (reply) reply(kAcknowledgement);
        });
}

void PayUResultWebViewController::configurePayUResponse() {
    webViewResponse = std::make_shared<PayUWebViewResponse>(as<PayUAppWebViewResponseDelegate>());
}

void PayUResultWebViewController::handleBackButton() {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    navigationItem().leftBarButtonItem = std::make_shared<ui::BarButtonItem>(
        "Back",
        [weak] {
            if (auto self = std::static_pointer_cast<PayUResultWebViewController>(weak.lock())) self->goBack();
        },
        "goBack:");
}

bool PayUResultWebViewController::onCheckoutPage() const {
    // While another page loads, the page that speaks may already be that one.
    if (!resultWebView || resultWebView->isLoading()) return false;
    // A page on the checkout URL's host, or on the builder service host compared in lower case,
    // passes; an empty host fails.
    const std::string host = paypal::hostOf(resultWebView->currentUrl());
    if (host.empty()) return false;
    return host == paypal::hostOf(settings::payuCheckoutUrl()) ||
           host == platform::asciiLower(settings::builderServiceHost());
}

bool PayUResultWebViewController::shouldStartLoadWithRequest(ui::WebView&, const ui::URLRequest&,
                                                             ui::NavigationType) {
    // The load is never blocked; the only effect is binding the PayU object while a checkout page
    // is current.
    if (webViewResponse && onCheckoutPage()) webViewResponse->initialSetupForWebView(resultWebView);
    return true;
}

void PayUResultWebViewController::webViewDidFinishLoad(ui::WebView& webView) {
    ui::ScrollView& scroll = webView.scrollView();
    scroll.delegate = as<ui::ScrollViewDelegate>();
    scroll.maximumZoomScale = 20.0;
    scroll.minimumZoomScale = 1.0;
    // The zoom limits are 1 to 20, and the view is zoomed to 2 and back to 1, which leaves the
    // page at scale 1.
    scroll.setZoomScale(2.0);
    scroll.setZoomScale(1.0);
}

void PayUResultWebViewController::scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View*, double) {
    // The maximum is set again each time a zoom ends, keeping it at 20.
    scrollView.maximumZoomScale = 20.0;
}

void PayUResultWebViewController::PayUSuccessResponse(const std::optional<std::string>& result) {
    // An absent result posts an empty object, which dataReceived reads as no text and therefore as
    // failure.
    platform::NotificationCenter::defaultCenter().post("paymentResponse",
                                                       result ? std::any(*result) : std::any());
}

void PayUResultWebViewController::PayUFailureResponse(const std::optional<std::string>& result) {
    PayUSuccessResponse(result);  // the outcome rests on the result text alone
}

std::string PayUResultWebViewController::outcomeOf(const std::optional<std::string>& result) {
    // Examples: {"status":"success"} gives "Success,payu", while {"status":"failure"},
    // {"status":1}, text that is not JSON, or no result at all give "failure,Payu". Any status
    // string other than "failure" counts as success.
    if (!result) return "failure,Payu";
    auto parsed = platform::parseJsonOrNull(*result);
    if (!parsed.is_object()) return "failure,Payu";
    auto status = parsed.find("status");
    if (status == parsed.end() || !status->is_string()) return "failure,Payu";
    return status->get<std::string>() == "failure" ? "failure,Payu" : "Success,payu";
}

void PayUResultWebViewController::dataReceived(const platform::Notification& notification) {
    if (resultHandled_) return;  // one outcome per checkout
    // This is set before anything else, so the other channel's copy of the same result, or any
    // later one, returns at the check above.
    resultHandled_ = true;
    // The result may come while a screen covers this one (a notice's detail
    // screen): this screen closes once that one has gone; the page hears the
    // outcome at once.
    dismissWhenInFront(true);
    std::optional<std::string> text;
    // A notification object that is not a string leaves text empty, which outcomeOf turns into
    // failure.
    if (const auto* s = std::any_cast<std::string>(&notification.object)) text = *s;
    auto self = std::static_pointer_cast<PayUResultWebViewController>(shared_from_this());
    // The outcome is computed now. The strong self keeps the controller alive past its dismissal
    // until the call runs on a later turn.
    platform::RunLoop::main().after(0, [self, outcome = outcomeOf(text)] { self->successViewEcom(outcome); });
}

void PayUResultWebViewController::successViewEcom(const std::string& outcome) {
    // The main page is held weakly, so if it is gone the outcome is dropped.
    auto page = launch_.mywebview.lock();
    if (!page) return;
    auto orderfrom = platform::UserDefaults::standard().stringForKey("orderfrom");
    // Any other orderfrom value, or none, sends nothing to the page; in both branches the loader
    // is hidden first.
    if (orderfrom == "foodorder") {
        page->stringByEvaluatingJavaScriptFromString(pageCall("$('.tovimar-loader').hide();"));
        // pageCall puts the outcome word in place of %@, giving for example
        // successView('Success,payu');
        page->stringByEvaluatingJavaScriptFromString(pageCall("successView('%@');", outcome));
    } else if (orderfrom == "ecomorder") {
        page->stringByEvaluatingJavaScriptFromString(pageCall("$('.tovimar-loader').hide();"));
        page->stringByEvaluatingJavaScriptFromString(pageCall("successViewEcom('%@');", outcome));
    }
}

void PayUResultWebViewController::goBack() {
    // The cancel button "No" takes index 0 and "Yes" takes index 1, the index
    // alertViewClickedButtonAtIndex checks.
    cancelAlert_ = ui::AlertView::make("Cancel", "Do you want to cancel the transaction?",
                                       as<ui::AlertViewDelegate>(), "No", {"Yes"});
    cancelAlert_->show();
}

void PayUResultWebViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // Only Yes on this screen's own cancel alert dismisses it; No, or any other alert, leaves the
    // checkout open.
    if (&alert == cancelAlert_.get() && index == 1) dismissViewController(true);
}

// The navigation bar's Back asks first through goBack, while this button dismisses at once.
void PayUResultWebViewController::backClkPayU() { dismissViewController(true); }

}  // namespace tovimar
