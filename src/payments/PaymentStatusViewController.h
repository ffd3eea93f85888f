#pragma once
// The status screen of the PayU test form: the product, the status and the
// transaction id of a payment that could not be made, on the form's
// navigation stack; its action returns to the form, which starts a new attempt.

#include <map>
#include <memory>
#include <string>

#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

// A status record: "Payee_Name", "Product_Info", "Paid_Amount", "Transaction_ID",
// "Transaction_Status".
using StatusRecord = std::map<std::string, std::string>;

class PaymentStatusViewController : public platform::ui::ViewController {
public:
    // What the opener gives the screen: its layout (the storyboard "Main"'s
    // identifier) and the status record it shows.
    struct Launch {
        std::string nibName = "PaymentStatusScreenID";
        StatusRecord mutDictTransactionDetails;
    };

    explicit PaymentStatusViewController(Launch launch);
    std::string className() const override { return "PaymentStatusViewController"; }

    void loadView() override;
    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void setUserDataToUI();
    // Back to the root of the stack, not animated.
    void popToPaymentPage();

private:
    Launch launch_;
    std::shared_ptr<platform::ui::TextField> txtFieldProductInfo, txtFieldTransactionStatus, txtFieldTransactionID;
};

}  // namespace tovimar
