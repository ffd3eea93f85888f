#pragma once
// The object the PayU result screen exports to the checkout page's script as
// the global `PayU`, with the methods `onPayuSuccess` and `onPayuFailure`,
// each taking the page's result text. Until the first result has reached its
// delegate, every load decision binds it into the page shown and evaluates
// "payu_js_callback();" there; afterwards it binds nothing.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/WebView.h"

namespace tovimar {

class PayUAppWebViewResponseDelegate {
public:
    virtual ~PayUAppWebViewResponseDelegate() = default;
    virtual void PayUSuccessResponse(const std::optional<std::string>& result) = 0;
    virtual void PayUFailureResponse(const std::optional<std::string>& result) = 0;
};

class PayUWebViewResponse : public std::enable_shared_from_this<PayUWebViewResponse> {
public:
    // The results go to `delegate`.
    explicit PayUWebViewResponse(std::weak_ptr<PayUAppWebViewResponseDelegate> delegate);

    // Whether a result has reached the delegate (never reset).
    bool delegateMethodCalled() const { return delegateMethodCalled_; }

    // Binds `PayU` into the page `webView` shows and evaluates
    // "payu_js_callback();" there; nothing once a result has been delivered.
    void initialSetupForWebView(const std::shared_ptr<platform::ui::WebView>& webView);

    // The exported methods.
    void onPayuSuccess(const std::optional<std::string>& result);
    void onPayuFailure(const std::optional<std::string>& result);

private:
    bool delegateMethodCalled_ = false;
    std::weak_ptr<PayUAppWebViewResponseDelegate> delegate_;
    // The web view in whose page the object was last bound.
    std::weak_ptr<platform::ui::WebView> js_;
};

}  // namespace tovimar
