/*
 * Drives one PayU test payment in a web view. loadView builds the web view with this controller as
 * its delegate, viewDidLoad copies the launch inputs and adds a spinner, and each viewWillAppear
 * calls initPayment to post a freshly hashed form. Load callbacks stop the spinner. A success or
 * failure address ends the payment through endWith; a network error raises an alert whose OK
 * pushes a failed status record. Deferred work is held in timers_ and captures this controller
 * only weakly.
 */
#include "payments/PaymentPageViewController.h"

#include <cstdint>
#include <random>

#include "common/AppSettings.h"
#include "common/PageCall.h"
#include "platform/core/Log.h"
#include "platform/text/Crypto.h"
#include "platform/text/Locale.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace ui = platform::ui;

PaymentPageViewController::PaymentPageViewController(Launch launch) : launch_(std::move(launch)) {}

void PaymentPageViewController::loadView() {
    const ui::Rect screen = ui::Screen::mainBounds();
    auto root = std::make_shared<ui::View>(screen);
    root->setBackgroundColor(ui::Color::white());
    webviewPaymentPage = std::make_shared<ui::WebView>(screen);
    // The aliasing shared_ptr shares ownership with the controller but points at its
    // WebViewDelegate base; shared_from_this requires the controller to already be owned by a
    // shared_ptr when the view loads.
    webviewPaymentPage->setDelegate(
        std::shared_ptr<ui::WebViewDelegate>(shared_from_this(), static_cast<ui::WebViewDelegate*>(this)));
    root->addSubview(webviewPaymentPage);
    setView(root);
}

void PaymentPageViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // initPayment, hashText and formPairs read these copies rather than launch_, so they must be
    // filled before the first appearance.
    Merchant_Key = launch_.payu_key;
    Salt = launch_.payu_salt;
    Paid_Amount = launch_.totalAmount;
    Payee_Name = launch_.FirstName;
    Phone = launch_.phoneNum;
    Email = launch_.fooduserid;
    Product_Info = launch_.productInfo;
    activityIndicatorView = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorStyle::Gray);
    activityIndicatorView->color = ui::Color::black();
    const ui::Rect b = view()->bounds();
    // Centres the spinner, e.g. bounds of 320 by 568 put it at (160, 284).
    activityIndicatorView->setCenter(ui::Point{b.width() / 2, b.height() / 2});
    view()->addSubview(activityIndicatorView);
}

void PaymentPageViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    title = "Make A Payment";
    // Every appearance posts a new attempt with a new transaction id and hash.
    initPayment();
}

void PaymentPageViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    title = "";
}

std::string PaymentPageViewController::createSHA512(const std::string& text) { return platform::crypto::sha512Hex(text); }

bool PaymentPageViewController::containsString(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// With key K, txnid T, amount 10.00, product P, name N and email E the text is K|T|10.00|P|N|E
// followed by eleven pipes and the salt.
std::string PaymentPageViewController::hashText() const {
    return Merchant_Key + "|" + strMIHPayID + "|" + Paid_Amount + "|" + Product_Info + "|" + Payee_Name + "|" +
           Email + "|||||||||||" + Salt;
}

platform::FormPairs PaymentPageViewController::formPairs(const std::string& hash) const {
    return {{"txnid", strMIHPayID},
            {"key", Merchant_Key},
            {"amount", Paid_Amount},
            {"productinfo", Product_Info},
            {"firstname", Payee_Name},
            {"email", Email},
            {"phone", Phone},
            {"surl", settings::payuTestSuccessUrl()},
            {"furl", settings::payuTestFailureUrl()},
            {"hash", hash},
            {"service_provider", "payu_paisa"}};
}

void PaymentPageViewController::initPayment() {
    // One generator per thread, seeded once; the unsigned 32-bit draw is cast to a signed int, so
    // the seed text can begin with a minus sign.
    static thread_local std::mt19937 random{std::random_device{}()};
    const auto number = static_cast<std::int32_t>(random());
    const std::string seed = std::to_string(number) +
                             platform::formatDateWithPattern(platform::currentDate(), "yyyy-MM-dd HH:mm:ss +0000");
    // The transaction id is the first 20 of the 128 hex digits; it must be set here because the
    // next line's hash text and form pairs both read it.
    strMIHPayID = createSHA512(seed).substr(0, 20);
    // The form carries the same values that were hashed, plus the phone and the two return
    // addresses, which the hash does not cover.
    const std::string body = platform::formEncode(formPairs(createSHA512(hashText())));
    ui::URLRequest request = ui::URLRequest::withString(settings::payuTestCheckoutUrl() + "/_payment");
    request.method = "POST";
    request.body = body;
    // The length is the byte count of the encoded body.
    request.headers.emplace_back("Content-Length", std::to_string(body.size()));
    request.headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    webviewPaymentPage->loadRequest(request);
    activityIndicatorView->startAnimating();
}

void PaymentPageViewController::webViewDidFinishLoad(ui::WebView& webView) {
    activityIndicatorView->stopAnimating();
    // The spinner stops on every finish, but the outcome is judged only when no load is still
    // running.
    if (webView.isLoading()) return;
    const std::string url = webView.request().urlString;
    // A substring test on the full address; success is tested first, so an address containing both
    // goes to success, and any other address leaves the form open.
    if (containsString(url, settings::payuTestSuccessUrl()))
        handleSuccessRequest();
    else if (containsString(url, settings::payuTestFailureUrl()))
        handleCancelRequest();
}

void PaymentPageViewController::endWith(const char* text) {
    // If the opener's web view is gone, the page call is skipped but the form still closes.
    if (auto page = launch_.tempWebview.lock())
        page->stringByEvaluatingJavaScriptFromString(platform::MarkedText(text));
    // The screen closes once nothing covers it.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // Deferred one run-loop turn with a weak capture, so a controller released in between is not
    // touched.
    timers_.add(platform::RunLoop::main().after(0, [weak] {
        if (auto self = weak.lock()) self->dismissWhenInFront(false);
    }));
}

void PaymentPageViewController::handleSuccessRequest() { endWith("paypalExpressReturn('Success');"); }

void PaymentPageViewController::handleCancelRequest() { endWith("paypalExpressReturn('decline');"); }

void PaymentPageViewController::backBtnClk() { dismissViewController(false); }

void PaymentPageViewController::webViewDidFailLoadWithError(ui::WebView&, const ui::Error& error) {
    activityIndicatorView->stopAnimating();
    namespace e = ui::url_error;
    // Only these three connection errors raise the alert; any other failure is only logged,
    // leaving the form open with the spinner stopped.
    if (error.code == e::NotConnectedToInternet || error.code == e::CannotFindHost || error.code == e::TimedOut) {
        networkAlert_ = ui::AlertView::make(
            "Oops !!!", "Please check your internet connection!",
            std::shared_ptr<ui::AlertViewDelegate>(shared_from_this(), static_cast<ui::AlertViewDelegate*>(this)),
            "OK");
        // The tag lets the alert callback ignore alerts other than this one.
        networkAlert_->tag = kNetworkAlertTag;
        networkAlert_->show();
        return;
    }
    platform::debugLog("payment page failed to load: %d", error.code);
}

void PaymentPageViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int index) {
    // Only the OK button, index 0, of the network alert proceeds.
    if (alert.tag != kNetworkAlertTag || index != 0) return;
    navigateToPaymentStatusScreen({{"Payee_Name", Payee_Name},
                                   {"Product_Info", Product_Info},
                                   {"Paid_Amount", Paid_Amount},
                                   {"Transaction_ID", strMIHPayID},
                                   {"Transaction_Status", "Failed"}});
}

void PaymentPageViewController::navigateToPaymentStatusScreen(const StatusRecord& record) {
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The push is posted rather than made at once, and is skipped if the controller is gone or not
    // on a navigation stack; the lambda holds its own copy of the record.
    timers_.add(platform::RunLoop::main().post([weak, record] {
        auto self = weak.lock();
        if (!self || !self->navigationController()) return;
        auto status = std::make_shared<PaymentStatusViewController>(
            PaymentStatusViewController::Launch{.mutDictTransactionDetails = record});
        self->navigationController()->pushViewController(status, true);
    }));
}

}  // namespace tovimar
