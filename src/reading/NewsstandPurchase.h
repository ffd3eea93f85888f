#pragma once
// The newsstand purchase bridge without its screen: asks the store for one
// product, buys it, and tells the page how it went. `NewstandViewController`
// (never shown) forwards `myTask`, the store's callbacks and
// `purchaseMyProduct` to it.
//
// It acts only on transactions of its own product: those of other products
// stay for whoever started them. Whenever it ends without buying (the store
// knows no such product, the store answers with another product, or payments
// are not allowed), the page's loader is hidden so the page never waits for
// nothing. From `myTask` until it is done the keep-alive registry holds it;
// then it stops observing the payment queue, lets go and calls `onFinished`.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/KeepAlive.h"
#include "platform/services/Store.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class NewsstandPurchase : public platform::ProductsRequestDelegate,
                          public platform::PaymentTransactionObserver,
                          public std::enable_shared_from_this<NewsstandPurchase> {
public:
    void setGlobalProductid(const std::string& id) { GlobalProductid = id; }
    void setNewsstandEditionId(const std::string& id) { newsstandEditionId = id; }
    void setNewsstandWebView(std::weak_ptr<platform::ui::WebView> webView) { newsstandWebView = std::move(webView); }

    // Observes the payment queue and asks the store for the product. The object
    // must be held by a shared_ptr.
    void myTask();
    // Whether the device allows payments.
    bool canMakePurchases() const;
    // Buys the product, or says that purchases are disabled.
    void purchaseMyProduct(const platform::StoreProduct& product);

    void productsRequestDidReceiveResponse(platform::ProductsRequest& request,
                                           const platform::ProductsResponse& response) override;
    void updatedTransactions(platform::PaymentQueue& queue,
                             const std::vector<std::shared_ptr<platform::PaymentTransaction>>& transactions) override;

    // True once the bridge has nothing more to wait for.
    bool finished() const { return finished_; }
    // Called once when done (the bridge may be gone by then: capture nothing of it).
    std::function<void()> onFinished;

    // ---- fields ----
    std::string GlobalProductid;
    std::string newsstandEditionId;  // "inAppSignup" marks the paid sign-up
    std::weak_ptr<platform::ui::WebView> newsstandWebView;
    std::vector<platform::StoreProduct> validProducts;
    std::shared_ptr<platform::ProductsRequest> productsRequest;

private:
    void pageCall(const platform::MarkedText& script);
    void hideLoader();
    void finish();
    bool finished_ = false;
    // Held while the store works (from myTask until finish).
    platform::KeepAlive::Hold hold_;
};

}  // namespace tovimar
