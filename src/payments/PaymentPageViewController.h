#pragma once
// The PayU test form: a hashed payment form posted to the gateway's test host
// in a web view, on a navigation stack. Each appearance starts a new attempt
// (a new transaction id, hash and POST). A finished load whose address holds
// the success address (or else the failure address) ends the payment with a
// page call in `tempWebview` and closes the form a turn later; a network
// failure shows an alert whose "OK" pushes the status screen with "Failed".
// No code of the app opens it; whoever does gives it the seven inputs.

#include <memory>
#include <optional>
#include <string>

#include "payments/PaymentStatusViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/net/FormBody.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Controls.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class PaymentPageViewController : public platform::ui::ViewController,
                                  public platform::ui::WebViewDelegate,
                                  public platform::ui::AlertViewDelegate {
public:
    static constexpr int kNetworkAlertTag = 1;

    // What the opener gives the form: the seven inputs (the key and salt sign
    // the form), three that take no part, and the web view that hears the
    // ending.
    struct Launch {
        std::string payu_key, payu_salt, totalAmount, FirstName, phoneNum, fooduserid, productInfo;
        std::string foodRandomId, applicationID, LastName;  // take no part
        std::weak_ptr<platform::ui::WebView> tempWebview;
    };

    explicit PaymentPageViewController(Launch launch);
    std::string className() const override { return "PaymentPageViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;

    void initPayment();
    // 128 lower-case hex digits of the SHA-512 of the text's UTF-8 bytes.
    static std::string createSHA512(const std::string& text);
    static bool containsString(const std::string& text, const std::string& part);
    // The hash text: key|txnid|amount|productinfo|firstname|email, ten empty fields, salt.
    std::string hashText() const;
    // The form's pairs in their order (hash included).
    platform::FormPairs formPairs(const std::string& hash) const;

    void navigateToPaymentStatusScreen(const StatusRecord& record);
    void handleSuccessRequest();
    void handleCancelRequest();
    void backBtnClk();

    void webViewDidFinishLoad(platform::ui::WebView& webView) override;
    void webViewDidFailLoadWithError(platform::ui::WebView& webView, const platform::ui::Error& error) override;
    void alertViewClickedButtonAtIndex(platform::ui::AlertView& alert, int index) override;

    // The web view the gateway's pages run in, and the current attempt's
    // transaction id.
    const std::shared_ptr<platform::ui::WebView>& checkoutWebView() const { return webviewPaymentPage; }
    const std::string& transactionId() const { return strMIHPayID; }

private:
    void endWith(const char* pageCallText);
    Launch launch_;
    // ---- copied at load ----
    std::string Merchant_Key, Salt, Paid_Amount, Payee_Name, Phone, Email, Product_Info;
    std::string strMIHPayID;  // the current attempt's transaction id
    std::shared_ptr<platform::ui::WebView> webviewPaymentPage;
    std::shared_ptr<platform::ui::ActivityIndicatorView> activityIndicatorView;
    std::shared_ptr<platform::ui::AlertView> networkAlert_;
    platform::TimerGroup timers_;
};

}  // namespace tovimar
