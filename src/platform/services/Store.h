#pragma once
// The app store, simulated: product look-ups by identifier, the payment queue
// with its transaction observers, payments and finishing of transactions.
// There is no store here: the host or a test says which products the store
// knows, whether the device allows payments, and how the next payments end
// (purchased, failed, restored, or another state); the app hears every answer
// on a later turn of the main run loop, as it would from the real store.
// What the app asked is recorded as "store" events.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/ui/Error.h"

namespace platform {

struct StoreProduct {
    std::string productIdentifier;
    std::string localizedTitle;
    std::string price;  // as the store shows it
};

struct ProductsResponse {
    std::vector<StoreProduct> products;
    std::vector<std::string> invalidProductIdentifiers;
};

class ProductsRequest;

class ProductsRequestDelegate {
public:
    virtual ~ProductsRequestDelegate() = default;
    virtual void productsRequestDidReceiveResponse(ProductsRequest& request, const ProductsResponse& response) = 0;
};

class ProductsRequest : public std::enable_shared_from_this<ProductsRequest> {
public:
    static std::shared_ptr<ProductsRequest> make(std::set<std::string> identifiers);
    explicit ProductsRequest(std::set<std::string> identifiers) : identifiers_(std::move(identifiers)) {}

    std::weak_ptr<ProductsRequestDelegate> delegate;
    const std::set<std::string>& productIdentifiers() const { return identifiers_; }
    // The answer comes on a later turn; the store keeps the request until then.
    void start();
    // No answer comes after a cancel.
    void cancel() { cancelled_ = true; }
    bool cancelled() const { return cancelled_; }

private:
    std::set<std::string> identifiers_;
    bool cancelled_ = false;
};

enum class TransactionState { Purchasing, Purchased, Failed, Restored, Deferred };
const char* transactionStateName(TransactionState state);

// Error codes of failed transactions.
namespace store_error {
inline constexpr const char* Domain = "StoreErrorDomain";
constexpr int Unknown = 0;
constexpr int PaymentCancelled = 2;
}  // namespace store_error

struct Payment {
    std::string productIdentifier;
    int quantity = 1;
    static Payment withProduct(const StoreProduct& product) { return {product.productIdentifier, 1}; }
};

struct PaymentTransaction {
    std::string transactionIdentifier;
    Payment payment;
    TransactionState transactionState = TransactionState::Purchasing;
    std::optional<ui::Error> error;  // for failed transactions
};

class PaymentQueue;

class PaymentTransactionObserver {
public:
    virtual ~PaymentTransactionObserver() = default;
    virtual void updatedTransactions(PaymentQueue& queue,
                                     const std::vector<std::shared_ptr<PaymentTransaction>>& transactions) = 0;
};

class PaymentQueue {
public:
    static PaymentQueue& defaultQueue();
    // Whether the device allows payments (the host or a test says).
    static bool canMakePayments();

    // Observers are not owned. Adding one twice keeps it once; a new observer
    // hears, on the next turn, of the transactions not finished yet.
    void addTransactionObserver(std::weak_ptr<PaymentTransactionObserver> observer);
    void removeTransactionObserver(const PaymentTransactionObserver* observer);
    bool isObserving(const PaymentTransactionObserver* observer) const;

    // A new transaction, reported as purchasing on the next turn and with its
    // outcome on a later one (as soon as the store has one for it).
    void addPayment(const Payment& payment);
    // Takes a transaction that has an outcome off the queue; a purchasing one stays.
    void finishTransaction(const std::shared_ptr<PaymentTransaction>& transaction);
    // Transactions not finished yet, oldest first.
    const std::vector<std::shared_ptr<PaymentTransaction>>& transactions() const { return transactions_; }

private:
    friend class Store;
    void report(std::vector<std::shared_ptr<PaymentTransaction>> changed,
                std::optional<const PaymentTransactionObserver*> only = std::nullopt);
    std::vector<std::weak_ptr<PaymentTransactionObserver>> observers_;
    std::vector<std::shared_ptr<PaymentTransaction>> transactions_;
    std::uint64_t nextId_ = 1;
};

// The store's side, set by the host and tests.
class Store {
public:
    static Store& current();

    void addProduct(StoreProduct product);
    void addProduct(const std::string& identifier) { addProduct(StoreProduct{identifier, identifier, ""}); }
    // The store knows no product (as when it cannot be reached).
    void removeAllProducts() { products_.clear(); }
    const std::vector<StoreProduct>& products() const { return products_; }

    void setPaymentsAllowed(bool allowed) { paymentsAllowed_ = allowed; }
    bool paymentsAllowed() const { return paymentsAllowed_; }

    // How the next payment ends. Outcomes are used in the order given; a payment
    // waiting for one gets it on a later turn. A failure without an error gets
    // the unknown error.
    void setNextOutcome(TransactionState state, std::optional<ui::Error> error = std::nullopt);
    // A transaction the app did not start (another product's purchase ending,
    // one left from an earlier run), reported to the observers on the next turn.
    void deliverTransaction(const std::string& productIdentifier, TransactionState state);

    PaymentQueue& queue() { return queue_; }

private:
    friend class ProductsRequest;
    friend class PaymentQueue;
    struct Outcome {
        TransactionState state;
        std::optional<ui::Error> error;
    };
    void answer(std::shared_ptr<ProductsRequest> request);
    void paymentAdded(std::shared_ptr<PaymentTransaction> transaction);
    void settle(std::shared_ptr<PaymentTransaction> transaction, Outcome outcome);

    std::vector<StoreProduct> products_;
    bool paymentsAllowed_ = true;
    std::deque<Outcome> outcomes_;
    std::deque<std::shared_ptr<PaymentTransaction>> waiting_;
    PaymentQueue queue_;
};

}  // namespace platform
