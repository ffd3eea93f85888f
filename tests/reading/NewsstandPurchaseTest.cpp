// The newsstand purchase bridge on the store stand-in: the outcomes the page
// hears in one table, others' transactions left alone, and the store's own
// timing.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReadingWorld.h"
#include "platform/services/KeepAlive.h"
#include "platform/services/Store.h"
#include "reading/NewsstandPurchase.h"

using platform::Store;
using platform::TransactionState;
using tovimar::NewsstandPurchase;
using tovimar::test::ReadingWorld;

namespace {

// The script the page is asked to run when a purchase ends without a success or decline call. The
// table expects it for restored and deferred outcomes, an unknown product, and disabled payments.
const std::string kHide = "$('.tovimar-loader').hide();";

// Wires one purchase to one page with the product and edition ids. calls() returns the scripts the
// page evaluated, in order.
struct Bridge {
    std::shared_ptr<platform::ui::WebView> page = std::make_shared<platform::ui::WebView>();
    std::shared_ptr<NewsstandPurchase> purchase = std::make_shared<NewsstandPurchase>();
    bool released = false;

    Bridge(const std::string& product, const std::string& edition) {
        purchase->setGlobalProductid(product);
        purchase->setNewsstandEditionId(edition);
        purchase->setNewsstandWebView(page);
        // Captures this, so the Bridge must stay at its address for as long as the purchase may
        // still report its end. Every test checks released to confirm the purchase reported that
        // it ended.
        purchase->onFinished = [this] { released = true; };
    }
    std::vector<std::string> calls() const { return page->evaluatedScripts(); }
};

}  // namespace

// Each row configures the store before the bridge starts. It then lists the page scripts, the
// alerts as title | message | buttons, and the transactions finished as "product state".
TEST(NewsstandPurchase, ThePageHearsHowThePurchaseEnded) {
    struct Case {
        const char* name;
        std::string edition;
        std::function<void(Store&)> store;
        std::vector<std::string> calls;
        std::vector<std::string> alerts;
        std::vector<std::string> finished;  // transactions finished, as "product state"
    };
    // Registers the product so the products request finds it, then runs any further setup. An
    // empty function is allowed and skipped.
    auto known = [](std::function<void(Store&)> more) {
        return [more](Store& s) {
            s.addProduct("com.example.ed42");
            if (more) more(s);
        };
    };
    // A known product whose next payment ends in the given state.
    auto next = [&](TransactionState state) { return known([state](Store& s) { s.setNextOutcome(state); }); };
    // The edition "inAppSignup" gets signUpPaymentSuccess, and any other edition gets
    // inappSuccess. In the quoting row, each single quote in x');alert('1 is escaped with a
    // backslash, so the page receives one string argument. The unknown-product and
    // payments-disabled rows alert the user, only hide the loader and finish no transaction.
    const std::vector<Case> cases = {
        {"the paid sign-up",
         "inAppSignup",
         next(TransactionState::Purchased),
         {"signUpPaymentSuccess('inAppSignup')"},
         {},
         {"com.example.ed42 purchased"}},
        {"an edition",
         "ed42",
         next(TransactionState::Purchased),
         {"inappSuccess('ed42')"},
         {},
         {"com.example.ed42 purchased"}},
        {"an edition id that is not a plain word",
         "x');alert('1",
         next(TransactionState::Purchased),
         {"inappSuccess('x\\');alert(\\'1')"},
         {},
         {"com.example.ed42 purchased"}},
        {"a failed payment",
         "ed42",
         next(TransactionState::Failed),
         {"inappSuccess('decline');"},
         {},
         {"com.example.ed42 failed"}},
        {"a payment the user cancelled",
         "ed42",
         known([](Store& s) {
             // A cancellation carries a store error, but the page gets the same decline call as a
             // plain failure.
             s.setNextOutcome(TransactionState::Failed,
                              platform::ui::Error{platform::store_error::Domain,
                                                  platform::store_error::PaymentCancelled, "cancelled", ""});
         }),
         {"inappSuccess('decline');"},
         {},
         {"com.example.ed42 failed"}},
        {"a restored purchase", "ed42", next(TransactionState::Restored), {kHide}, {}, {"com.example.ed42 restored"}},
        {"another state", "ed42", next(TransactionState::Deferred), {kHide}, {}, {"com.example.ed42 deferred"}},
        {"a product the store does not know",
         "ed42",
         [](Store&) {},
         {kHide},
         {"\"Alert\" | \"Cannot connect to app store\" | [\"Ok\"]"},
         {}},
        {"payments not allowed",
         "ed42",
         known([](Store& s) { s.setPaymentsAllowed(false); }),
         {kHide},
         {"\"Purchases are disabled in your device\" | \"\" | [\"Ok\"]"},
         {}},
    };
    // A fresh world and store per row. myTask starts the request, and one run-loop turn lets the
    // store answer and the outcome arrive.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ReadingWorld world;
        auto& store = Store::current();
        c.store(store);
        Bridge bridge("com.example.ed42", c.edition);
        bridge.purchase->myTask();
        world.env().runLoop().advance(1);

        EXPECT_EQ(bridge.calls(), c.calls);
        EXPECT_EQ(world.alerts(), c.alerts);
        std::vector<std::string> finished;
        // rfind(prefix, 0) == 0 is a prefix test, and substr(10) drops the ten characters of
        // "finished: ".
        for (const auto& e : world.env().recorder().texts("store"))
            if (e.rfind("finished: ", 0) == 0) finished.push_back(e.substr(10));
        EXPECT_EQ(finished, c.finished);
        // Whatever the outcome, the purchase must end fully: reported, marked finished, no longer
        // kept alive and no longer observing the payment queue.
        EXPECT_TRUE(bridge.released);
        EXPECT_TRUE(bridge.purchase->finished());
        EXPECT_FALSE(platform::KeepAlive::current().holds(bridge.purchase.get()));
        EXPECT_FALSE(store.queue().isObserving(bridge.purchase.get()));
    }
}

// While its own payment is still pending, the bridge stays alive and must ignore transactions for
// other products.
TEST(NewsstandPurchase, OtherProductsTransactionsAreLeftToTheirOwners) {
    ReadingWorld world;
    auto& store = Store::current();
    store.addProduct("com.example.ed42");
    Bridge bridge("com.example.ed42", "ed42");
    bridge.purchase->myTask();
    world.env().runLoop().advance(1);
    ASSERT_FALSE(bridge.purchase->finished()) << "the payment waits for the store's outcome";
    EXPECT_TRUE(platform::KeepAlive::current().holds(bridge.purchase.get()));

    store.deliverTransaction("com.example.other", TransactionState::Failed);
    store.deliverTransaction("com.example.other", TransactionState::Restored);
    world.env().runLoop().advance(1);
    EXPECT_TRUE(bridge.calls().empty());
    // Three transactions: the bridge's own pending one plus the two for the other product, which
    // it left unfinished.
    EXPECT_EQ(store.queue().transactions().size(), 3u) << "nothing finished but its own";

    store.setNextOutcome(TransactionState::Purchased);
    world.env().runLoop().advance(1);
    EXPECT_EQ(bridge.calls(), std::vector<std::string>{"inappSuccess('ed42')"});
    // Its own transaction is finished and removed, leaving the two it does not own. Nothing stays
    // kept alive afterwards.
    EXPECT_EQ(store.queue().transactions().size(), 2u);
    EXPECT_EQ(platform::KeepAlive::current().count(), 0u);
}

// The only shared_ptr goes out of scope at the end of the block, yet the weak_ptr stays valid
// until the purchase ends. The purchase is therefore kept alive while its payment is pending and
// released once the success call reaches the page.
TEST(NewsstandPurchase, ABridgeNobodyHoldsLivesUntilItsPurchaseEnds) {
    ReadingWorld world;
    Store::current().addProduct("com.example.ed42");
    Store::current().setNextOutcome(TransactionState::Purchased);
    auto page = std::make_shared<platform::ui::WebView>();
    std::weak_ptr<NewsstandPurchase> watch;
    {
        auto purchase = std::make_shared<NewsstandPurchase>();
        purchase->setGlobalProductid("com.example.ed42");
        purchase->setNewsstandEditionId("ed42");
        purchase->setNewsstandWebView(page);
        purchase->myTask();
        watch = purchase;
    }
    EXPECT_FALSE(watch.expired());
    world.env().runLoop().advance(1);
    EXPECT_EQ(page->evaluatedScripts(), std::vector<std::string>{"inappSuccess('ed42')"});
    EXPECT_TRUE(watch.expired());
}

// Calls the response handler directly, without a run-loop turn, with a reply naming only another
// product. The bridge hides the loader and reports its end, and the reply's product is still
// stored in validProducts.
TEST(NewsstandPurchase, AReplyWithAnotherProductEndsWithTheLoaderHidden) {
    ReadingWorld world;
    Bridge bridge("com.example.ed42", "ed42");
    bridge.purchase->myTask();
    platform::ProductsResponse reply;
    reply.products.push_back({"com.example.other", "Other", "1.99"});
    bridge.purchase->productsRequestDidReceiveResponse(*bridge.purchase->productsRequest, reply);
    EXPECT_EQ(bridge.calls(), std::vector<std::string>{kHide});
    EXPECT_TRUE(bridge.released);
    EXPECT_EQ(bridge.purchase->validProducts.size(), 1u);
}

// Observer callbacks arrive only on a later turn. An observer added twice hears each update once,
// and one removed before the turn hears nothing.
TEST(Store, AnswersComeOnLaterTurnsAndOnlyToObserversStillListening) {
    struct Observer : platform::PaymentTransactionObserver {
        std::vector<std::string> seen;
        void updatedTransactions(platform::PaymentQueue&,
                                 const std::vector<std::shared_ptr<platform::PaymentTransaction>>& ts) override {
            for (const auto& t : ts) seen.push_back(platform::transactionStateName(t->transactionState));
        }
    };
    ReadingWorld world;
    auto& queue = platform::PaymentQueue::defaultQueue();
    auto listening = std::make_shared<Observer>();
    auto leaving = std::make_shared<Observer>();
    queue.addTransactionObserver(listening);
    queue.addTransactionObserver(listening);
    queue.addTransactionObserver(leaving);

    queue.addPayment({"p", 1});
    EXPECT_TRUE(listening->seen.empty()) << "nothing is heard in the same turn";
    queue.removeTransactionObserver(leaving.get());
    world.settle();
    EXPECT_EQ(listening->seen, std::vector<std::string>{"purchasing"});

    // Setting the next outcome moves the pending payment from purchasing to purchased on the
    // following turn.
    Store::current().setNextOutcome(TransactionState::Purchased);
    world.settle();
    EXPECT_EQ(listening->seen, (std::vector<std::string>{"purchasing", "purchased"}));
    EXPECT_TRUE(leaving->seen.empty());

    // A purchasing transaction cannot be finished; one with an outcome leaves the queue.
    ASSERT_EQ(queue.transactions().size(), 1u);
    // Finishing the purchased transaction removes it, leaving the queue empty.
    queue.finishTransaction(queue.transactions()[0]);
    EXPECT_TRUE(queue.transactions().empty());

    // A new observer hears of what is still unfinished.
    Store::current().deliverTransaction("q", TransactionState::Restored);
    world.settle();
    // Added after the restored transaction was delivered and settled, this observer is told of it
    // on the next turn because it is still unfinished.
    auto late = std::make_shared<Observer>();
    queue.addTransactionObserver(late);
    world.settle();
    EXPECT_EQ(late->seen, std::vector<std::string>{"restored"});
}
