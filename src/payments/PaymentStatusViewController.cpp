/*
 * Shows a status record in three read-only text fields. loadView stacks the fields, viewDidLoad
 * fills them from the launch record, and viewWillAppear hides the system back button;
 * popToPaymentPage returns to the stack's root.
 */
#include "payments/PaymentStatusViewController.h"

#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace ui = platform::ui;

PaymentStatusViewController::PaymentStatusViewController(Launch launch)
    : ui::ViewController(launch.nibName), launch_(std::move(launch)) {}

void PaymentStatusViewController::loadView() {
    const ui::Rect screen = ui::Screen::mainBounds();
    auto root = std::make_shared<ui::View>(screen);
    root->setBackgroundColor(ui::Color::white());
    double y = 100;
    // The fields are 50 points apart from y = 100: product at 100, status at 150 and id at 200,
    // each 30 tall and inset 20 on both sides.
    for (auto* field : {&txtFieldProductInfo, &txtFieldTransactionStatus, &txtFieldTransactionID}) {
        *field = std::make_shared<ui::TextField>(ui::Rect(20, y, screen.width() - 40, 30));
        (*field)->setEnabled(false);
        root->addSubview(*field);
        y += 50;
    }
    setView(root);
}

void PaymentStatusViewController::viewDidLoad() {
    ui::ViewController::viewDidLoad();
    // Relies on loadView having created the three fields before this runs.
    setUserDataToUI();
}

void PaymentStatusViewController::viewWillAppear(bool animated) {
    ui::ViewController::viewWillAppear(animated);
    title = "Payment Status";
    navigationItem().hidesBackButton = true;
}

void PaymentStatusViewController::viewWillDisappear(bool animated) {
    ui::ViewController::viewWillDisappear(animated);
    title = "";
}

void PaymentStatusViewController::setUserDataToUI() {
    const StatusRecord& record = launch_.mutDictTransactionDetails;
    auto value = [&record](const char* key) {
        auto it = record.find(key);
        // A missing key shows as empty text.
        return it == record.end() ? std::string() : it->second;
    };
    txtFieldProductInfo->text = value("Product_Info");
    txtFieldTransactionStatus->text = value("Transaction_Status");
    txtFieldTransactionID->text = value("Transaction_ID");
}

void PaymentStatusViewController::popToPaymentPage() {
    if (auto* nav = navigationController()) nav->popToRootViewControllerAnimated(false);
}

}  // namespace tovimar
