#pragma once
// The newsstand purchase bridge as the router makes it: never shown; it takes
// the store product, the edition id and the main web view, and `myTask` starts
// the purchase. The work is NewsstandPurchase's, which holds itself alive until
// the purchase has ended, so the caller may drop this object at once.

#include <memory>
#include <string>
#include <vector>

#include "platform/services/Store.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "reading/NewsstandPurchase.h"

namespace tovimar {

class NewstandViewController : public platform::ui::ViewController {
public:
    NewstandViewController() : purchase_(std::make_shared<NewsstandPurchase>()) {}
    std::string className() const override { return "NewstandViewController"; }

    void setGlobalProductid(const std::string& id) { purchase_->setGlobalProductid(id); }
    void setNewsstandEditionId(const std::string& id) { purchase_->setNewsstandEditionId(id); }
    void setNewsstandWebView(std::weak_ptr<platform::ui::WebView> webView) {
        purchase_->setNewsstandWebView(std::move(webView));
    }

    // Observes the payment queue and asks the store for the product.
    void myTask() { purchase_->myTask(); }
    bool canMakePurchases() const { return purchase_->canMakePurchases(); }
    void purchaseMyProduct(const platform::StoreProduct& product) { purchase_->purchaseMyProduct(product); }

    const std::string& GlobalProductid() const { return purchase_->GlobalProductid; }
    const std::string& newsstandEditionId() const { return purchase_->newsstandEditionId; }
    // The bridge's logic, which the store calls back.
    const std::shared_ptr<NewsstandPurchase>& purchase() const { return purchase_; }

private:
    std::shared_ptr<NewsstandPurchase> purchase_;
};

}  // namespace tovimar
