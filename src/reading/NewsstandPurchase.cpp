/*
 * Runs one in-app purchase on behalf of a web page. myTask keeps the object alive, registers it as
 * a payment-queue observer and starts a products request. The response leads to purchaseMyProduct,
 * which queues the payment, and updatedTransactions reports the settled transaction to the page
 * through JavaScript. Each ending path calls finish, which stops observing, ends the hold and runs
 * onFinished. weak_from_this is used throughout, so the object must already be owned by a
 * shared_ptr before myTask.
 */
#include "reading/NewsstandPurchase.h"

#include "common/AppStoreLookup.h"
#include "common/PageCall.h"
#include "platform/services/KeepAlive.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"

namespace tovimar {

using platform::PaymentQueue;
using platform::TransactionState;

void NewsstandPurchase::myTask() {
    // Nobody holds the bridge while the store works: it holds itself until done.
    hold_ = platform::KeepAlive::current().keep(shared_from_this(), "NewsstandPurchase");
    PaymentQueue::defaultQueue().addTransactionObserver(weak_from_this());
    // Kept in a field so the request outlives this call.
    productsRequest = platform::ProductsRequest::make({GlobalProductid});
    productsRequest->delegate = weak_from_this();
    productsRequest->start();
}

bool NewsstandPurchase::canMakePurchases() const { return PaymentQueue::canMakePayments(); }

void NewsstandPurchase::purchaseMyProduct(const platform::StoreProduct& product) {
    if (!canMakePurchases()) {
        platform::ui::AlertView::make(platform::localized("Purchases are disabled in your device"), "", {},
                                      platform::localized("Ok"))
            ->show();
        hideLoader();
        finish();
        return;
    }
    auto& queue = PaymentQueue::defaultQueue();
    queue.addTransactionObserver(weak_from_this());
    queue.addPayment(platform::Payment::withProduct(product));
}

void NewsstandPurchase::productsRequestDidReceiveResponse(platform::ProductsRequest&,
                                                          const platform::ProductsResponse& response) {
    if (response.products.empty()) {
        sayStoreCannotBeReached();
        hideLoader();
        finish();
        return;
    }
    validProducts = response.products;
    // Only the first product is checked; any other identifier ends the task without buying.
    if (validProducts.front().productIdentifier == GlobalProductid) {
        purchaseMyProduct(validProducts.front());
        return;
    }
    hideLoader();
    finish();
}

void NewsstandPurchase::updatedTransactions(
    PaymentQueue& queue, const std::vector<std::shared_ptr<platform::PaymentTransaction>>& transactions) {
    for (const auto& transaction : transactions) {
        if (transaction->payment.productIdentifier != GlobalProductid) continue;  // someone else's
        TransactionState state = transaction->transactionState;
        // Still in progress: it comes again once settled, so it is neither finished nor acted on
        // here.
        if (state == TransactionState::Purchasing) continue;
        queue.finishTransaction(transaction);
        queue.removeTransactionObserver(this);
        // Purchased with edition id "inAppSignup" calls signUpPaymentSuccess with that id; any
        // other id calls inappSuccess with the id.
        if (state == TransactionState::Purchased) {
            if (newsstandEditionId == "inAppSignup")
                pageCall(tovimar::pageCall("signUpPaymentSuccess('%@')", newsstandEditionId));
            else
                pageCall(tovimar::pageCall("inappSuccess('%@')", newsstandEditionId));
        } else if (state == TransactionState::Failed) {
            pageCall("inappSuccess('decline');");
        } else {
            // Any other settled state only hides the loader.
            hideLoader();
        }
        finish();
    }
}

void NewsstandPurchase::pageCall(const platform::MarkedText& script) {
    // If the web view is already gone, the script is dropped.
    if (auto webView = newsstandWebView.lock()) webView->stringByEvaluatingJavaScriptFromString(script);
}

void NewsstandPurchase::hideLoader() { pageCall("$('.tovimar-loader').hide();"); }

void NewsstandPurchase::finish() {
    // Done on every call, before the guard, while onFinished still runs only once.
    PaymentQueue::defaultQueue().removeTransactionObserver(this);
    if (finished_) return;
    finished_ = true;
    // Moved into a local before the hold ends, since ending it may destroy this object and the
    // member with it.
    auto done = std::move(onFinished);
    hold_.end();
    if (done) done();
}

}  // namespace tovimar
