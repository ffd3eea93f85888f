/*
 * Bridges the checkout page's script to a delegate. initialSetupForWebView exports two callbacks
 * under the name PayU, and they forward to onPayuSuccess or onPayuFailure through a weak
 * self-reference. The first result delivered sets a flag that stops later setups.
 */
#include "payments/PayUWebViewResponse.h"

namespace tovimar {

PayUWebViewResponse::PayUWebViewResponse(std::weak_ptr<PayUAppWebViewResponseDelegate> delegate)
    : delegate_(std::move(delegate)) {}

void PayUWebViewResponse::initialSetupForWebView(const std::shared_ptr<platform::ui::WebView>& webView) {
    // A null web view is ignored, just like a setup after a result has been delivered.
    if (delegateMethodCalled_ || !webView) return;
    js_ = webView;
    // weak_from_this is empty unless this object is owned by a shared_ptr, and then the exported
    // callbacks do nothing; otherwise they stop once this object is destroyed.
    std::weak_ptr<PayUWebViewResponse> weak = weak_from_this();
    webView->setScriptObject(
        "PayU", {{"onPayuSuccess",
                  [weak](const std::optional<std::string>& r) {
                      if (auto self = weak.lock()) self->onPayuSuccess(r);
                  }},
                 {"onPayuFailure", [weak](const std::optional<std::string>& r) {
                      if (auto self = weak.lock()) self->onPayuFailure(r);
                  }}});
    // Evaluated only after binding, so the page's function runs with PayU already present.
    webView->stringByEvaluatingJavaScriptFromString("payu_js_callback();");
}

void PayUWebViewResponse::onPayuSuccess(const std::optional<std::string>& result) {
    // If the delegate is gone, the result is dropped and the flag stays false, so a later setup
    // binds the page again.
    if (auto d = delegate_.lock()) {
        d->PayUSuccessResponse(result);
        delegateMethodCalled_ = true;
    }
}

void PayUWebViewResponse::onPayuFailure(const std::optional<std::string>& result) {
    if (auto d = delegate_.lock()) {
        d->PayUFailureResponse(result);
        delegateMethodCalled_ = true;
    }
}

}  // namespace tovimar
