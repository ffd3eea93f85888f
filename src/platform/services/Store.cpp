/*
 * Simulates the store's side of in-app purchases. Product requests are answered from the products
 * the host or tests added. Each payment becomes a transaction that the payment queue reports to
 * its observers on later turns of the main run loop. A payment enters the queue as purchasing, and
 * Store pairs payments with outcomes from setNextOutcome oldest first; whichever of the pair
 * arrives second triggers settle. Settling changes the shared transaction in place and reports it
 * again. Finishing takes a transaction off the queue, and deliverTransaction adds ones the app
 * never paid for.
 */
#include "platform/services/Store.h"

#include <algorithm>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"

namespace platform {

namespace {

// Joins in the set's sorted order, so {"b", "a"} gives "a, b"; an empty set gives an empty string.
std::string joined(const std::set<std::string>& ids) {
    std::string out;
    for (const auto& id : ids) out += (out.empty() ? "" : ", ") + id;
    return out;
}

}  // namespace

const char* transactionStateName(TransactionState state) {
    switch (state) {
        case TransactionState::Purchasing: return "purchasing";
        case TransactionState::Purchased: return "purchased";
        case TransactionState::Failed: return "failed";
        case TransactionState::Restored: return "restored";
        case TransactionState::Deferred: return "deferred";
    }
    return "unknown";
}

// ---- products request ----

std::shared_ptr<ProductsRequest> ProductsRequest::make(std::set<std::string> identifiers) {
    return std::make_shared<ProductsRequest>(std::move(identifiers));
}

// shared_from_this needs the request to be owned by a shared_ptr, as make gives it; the pointer
// captured in Store::answer keeps the request alive until the reply.
void ProductsRequest::start() {
    record("store", "products request: " + joined(identifiers_));
    Store::current().answer(shared_from_this());
}

// ---- payment queue ----

PaymentQueue& PaymentQueue::defaultQueue() { return Store::current().queue(); }

bool PaymentQueue::canMakePayments() { return Store::current().paymentsAllowed(); }

// An expired pointer or an observer already present is ignored. A new observer is told only of the
// unfinished transactions, reported to it alone through `only`, so earlier observers do not hear
// them twice.
void PaymentQueue::addTransactionObserver(std::weak_ptr<PaymentTransactionObserver> observer) {
    auto added = observer.lock();
    if (!added || isObserving(added.get())) return;
    observers_.push_back(std::move(observer));
    if (!transactions_.empty()) report(transactions_, added.get());
}

// Also drops every expired observer while removing the given one.
void PaymentQueue::removeTransactionObserver(const PaymentTransactionObserver* observer) {
    std::erase_if(observers_, [&](const auto& w) {
        auto o = w.lock();
        return !o || o.get() == observer;
    });
}

bool PaymentQueue::isObserving(const PaymentTransactionObserver* observer) const {
    return std::any_of(observers_.begin(), observers_.end(), [&](const auto& w) {
        auto o = w.lock();
        return o && o.get() == observer;
    });
}

// Identifiers count up from T1 and share their counter with Store::deliverTransaction, so both
// paths give distinct ids. The purchasing report is posted before the store can settle the
// transaction.
void PaymentQueue::addPayment(const Payment& payment) {
    auto transaction = std::make_shared<PaymentTransaction>();
    transaction->transactionIdentifier = "T" + std::to_string(nextId_++);
    transaction->payment = payment;
    transactions_.push_back(transaction);
    record("store", "payment: " + payment.productIdentifier);
    report({transaction});
    Store::current().paymentAdded(transaction);
}

void PaymentQueue::finishTransaction(const std::shared_ptr<PaymentTransaction>& given) {
    auto transaction = given;  // `given` may be the queue's own entry, erased below
    // Null, still-purchasing and already-finished (not found) transactions are left alone, so
    // finishing twice records once.
    if (!transaction || transaction->transactionState == TransactionState::Purchasing) return;
    auto it = std::find(transactions_.begin(), transactions_.end(), transaction);
    if (it == transactions_.end()) return;
    transactions_.erase(it);
    record("store", "finished: " + transaction->payment.productIdentifier + " " +
                        transactionStateName(transaction->transactionState));
}

// Tells the observers on the next turn; an observer removed by then hears nothing.
void PaymentQueue::report(std::vector<std::shared_ptr<PaymentTransaction>> changed,
                          std::optional<const PaymentTransactionObserver*> only) {
    // The observer list is copied so a callback may add or remove observers. The isObserving check
    // skips any observer removed earlier in the same turn. The task captures `this`, so the queue
    // must outlive it.
    RunLoop::main().post([this, changed = std::move(changed), only] {
        auto observers = observers_;
        for (const auto& w : observers) {
            auto o = w.lock();
            if (!o || (only && o.get() != *only) || !isObserving(o.get())) continue;
            o->updatedTransactions(*this, changed);
        }
    });
}

// ---- the store's side ----

Store& Store::current() { return Environment::current().service<Store>(); }

// A product with the same identifier replaces the earlier one, which moves to the end.
void Store::addProduct(StoreProduct product) {
    auto same = [&](const StoreProduct& p) { return p.productIdentifier == product.productIdentifier; };
    std::erase_if(products_, same);
    products_.push_back(std::move(product));
}

void Store::answer(std::shared_ptr<ProductsRequest> request) {
    // Products are looked up when the task runs, not at start, so changes made in between count.
    // Each identifier goes either to products or to invalidProductIdentifiers. A cancelled request
    // gets no reply and no record. A delegate that is gone hears nothing, though the reply is
    // still recorded.
    RunLoop::main().post([this, request] {
        if (request->cancelled()) return;
        ProductsResponse response;
        for (const auto& id : request->productIdentifiers()) {
            auto it = std::find_if(products_.begin(), products_.end(),
                                   [&](const StoreProduct& p) { return p.productIdentifier == id; });
            if (it != products_.end())
                response.products.push_back(*it);
            else
                response.invalidProductIdentifiers.push_back(id);
        }
        record("store", "products reply: " + std::to_string(response.products.size()) + " known");
        if (auto delegate = request->delegate.lock()) delegate->productsRequestDidReceiveResponse(*request, response);
    });
}

void Store::setNextOutcome(TransactionState state, std::optional<ui::Error> error) {
    // Failed outcomes always carry an error, so observers can read transaction->error.
    if (state == TransactionState::Failed && !error)
        error = ui::Error{store_error::Domain, store_error::Unknown, "Cannot connect to the store", ""};
    Outcome outcome{state, std::move(error)};
    // An outcome goes straight to the oldest waiting payment, or else it is queued for the next
    // payment. For example, two payments followed by one Purchased outcome settle the first
    // payment, while the second keeps waiting.
    if (waiting_.empty()) {
        outcomes_.push_back(std::move(outcome));
        return;
    }
    auto transaction = waiting_.front();
    waiting_.pop_front();
    settle(std::move(transaction), std::move(outcome));
}

void Store::paymentAdded(std::shared_ptr<PaymentTransaction> transaction) {
    if (outcomes_.empty()) {
        waiting_.push_back(std::move(transaction));
        return;
    }
    Outcome outcome = std::move(outcomes_.front());
    outcomes_.pop_front();
    settle(std::move(transaction), std::move(outcome));
}

// The outcome reaches the transaction a turn after its purchasing report.
void Store::settle(std::shared_ptr<PaymentTransaction> transaction, Outcome outcome) {
    // The transaction is changed in place, so anyone holding it from the purchasing report sees
    // the new state and error.
    RunLoop::main().post([this, transaction, outcome = std::move(outcome)] {
        transaction->transactionState = outcome.state;
        transaction->error = outcome.error;
        record("store",
               "transaction: " + transaction->payment.productIdentifier + " " + transactionStateName(outcome.state));
        queue_.report({transaction});
    });
}

// This path bypasses the outcome queue. The transaction is born in `state`, joins the unfinished
// transactions and is reported once.
void Store::deliverTransaction(const std::string& productIdentifier, TransactionState state) {
    auto transaction = std::make_shared<PaymentTransaction>();
    transaction->transactionIdentifier = "T" + std::to_string(queue_.nextId_++);
    transaction->payment.productIdentifier = productIdentifier;
    transaction->transactionState = state;
    if (state == TransactionState::Failed)
        transaction->error = ui::Error{store_error::Domain, store_error::Unknown, "Cannot connect to the store", ""};
    queue_.transactions_.push_back(transaction);
    queue_.report({transaction});
}

}  // namespace platform
