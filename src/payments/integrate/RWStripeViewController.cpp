/*
 * Carries one card payment from the page's payload to a single answer to the page. makePayment
 * fills the card and the amount and validates them; performStripeOperation asks the key service,
 * keyArrived hands the key and card to the tokenizer, and postStripeToken sends the token to the
 * notification address, whose reply ends in connectionDidFinishLoading. Every asynchronous
 * callback captures only a weak pointer, so a controller that is gone ignores late replies. The
 * answered_ flag lets through only the first page call, and finish is the single place where hold_
 * ends.
 */
#include "payments/integrate/RWStripeViewController.h"

#include <cstdlib>

#include "common/AppSettings.h"
#include "common/PageCall.h"
#include "common/SoapFrame.h"
#include "payments/integrate/StripeRules.h"
#include "platform/core/Log.h"
#include "platform/core/RunLoop.h"
#include "platform/net/HostName.h"
#include "platform/net/RequestRecord.h"
#include "platform/net/Url.h"
#include "platform/services/KeepAlive.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace ui = platform::ui;

namespace {

// The integer at the start of a text, 0 when it begins with none.
int leadingInt(const std::string& text) { return static_cast<int>(std::strtol(text.c_str(), nullptr, 10)); }

// Takes down whatever progress overlay the last window shows. The later steps use this rather than
// removeHud, which touches only the opener's own overlay.
void hideOverlayOfLastWindow() {
    if (ui::Window* window = ui::ProgressOverlay::lastWindow()) ui::ProgressOverlay::hideFor(*window, true);
}

}  // namespace

RWStripeViewController::RWStripeViewController(Launch launch) : launch_(std::move(launch)) {}

void RWStripeViewController::makePayment() {
    // The hold is taken before anything else, because the key, token and notification replies all
    // arrive after this call returns; only finish releases it.
    hold_ = platform::KeepAlive::current().keep(shared_from_this(), "RWStripeViewController");
    const Launch& in = launch_;
    // The expiry fields go through leadingInt, so "07" becomes 7 and a field with no leading
    // digits becomes 0 before validateCard sees it.
    stripeCard = platform::Card{in.nameStr,
                                in.cardNumberStr,
                                in.cvvStr,
                                leadingInt(in.expirationMonthStr),
                                leadingInt(in.expirationYearStr),
                                in.city,
                                in.state,
                                in.country,
                                in.zip,
                                in.address,
                                ""};
    // The amount is converted before validation and kept for the notification query; for example
    // "19.99" in USD gives 1999.
    calculateAmt = stripe::minorUnits(in.amount, in.currency);
    if (validateCustomerInfo()) {
        performStripeOperation();
        return;
    }
    // Validation has already shown its alert; no token request will run, so the overlay and the
    // card data go now rather than in the token callback.
    removeHud();
    dropCardData();
    // The controller stays held until the user closes the alert.
}

bool RWStripeViewController::validateCustomerInfo() {
    // An aliasing pointer: it shares ownership of this controller but points at its alert-delegate
    // base, so the alert holds only a weak reference to it.
    std::weak_ptr<ui::AlertViewDelegate> self =
        std::shared_ptr<ui::AlertViewDelegate>(shared_from_this(), static_cast<ui::AlertViewDelegate*>(this));
    // One alert serves both checks: it is shown unchanged for a missing name, or with the card
    // error's message and kCardErrorTag for a bad card.
    alert_ = ui::AlertView::make("Please try again", "Please enter all required information", self, "OK");
    // The name alert gets no card-error tag, so closing it answers nothing to the page.
    if (launch_.nameStr.empty()) {
        alert_->show();
        return false;
    }
    if (auto error = platform::CardTokenizer::current().validateCard(*stripeCard)) {
        alert_->message = error->description;
        alert_->tag = kCardErrorTag;
        alert_->show();
        return false;
    }
    return true;
}

// Only the card-error alert makes the page hear "invalidcard"; either alert then ends the hold.
void RWStripeViewController::alertViewClickedButtonAtIndex(ui::AlertView& alert, int) {
    if (alert.tag == kCardErrorTag) {
        hideOverlayOfLastWindow();
        answerPage(pageCall("successFormStripe('%@')", "invalidcard"));
    }
    finish();
}

// The reseller is XML-escaped because it lands inside the namespace attribute; the app id goes
// through soapElement.
std::string RWStripeViewController::keyRequestBody(const std::string& reseller, const std::string& appId) {
    return soapEnvelopeHead() + "<getstipeclientid xmlns=\"http://" + platform::escapeXmlText(reseller) +
           "/services/ecomm-soap#getstipeclientid/\">" + soapElement("appId", appId) + std::string(29, ' ') +
           "</getstipeclientid>  \n" + soapEnvelopeTail();
}

void RWStripeViewController::performStripeOperation() {
    const std::string& reseller = launch_.reseller;
    // The reseller becomes the host of the service URL, so anything other than a bare host name
    // ends the flow just as a missing key does.
    if (!platform::isBareHostName(reseller)) {
        cancelWithoutKey();
        return;
    }
    platform::HttpRequest request;
    request.method = "POST";
    request.url = settings::resellerServiceUrl(reseller, "/services/food-soap");
    request.body = keyRequestBody(reseller, launch_.appId);
    request.header("Content-Type", "text/xml; charset=utf-8");
    request.header("Content-Length", std::to_string(request.body.size()));
    request.timeout = settings::soapTimeout();
    // The overlay stays up while the key is on its way; the app goes on.
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    keyRequest_ = platform::HttpClient::sendAsync(std::move(request), [weak](const platform::HttpResponse& reply) {
        if (auto self = std::static_pointer_cast<RWStripeViewController>(weak.lock())) self->keyArrived(reply);
    });
}

void RWStripeViewController::keyArrived(const platform::HttpResponse& reply) {
    std::optional<std::string> key;
    // Status 0 is treated as no reply at all. A reply with both markers but no usable key yields
    // an empty key, which still goes on to the tokenizer.
    if (reply.status != 0) key = stripe::publishableKeyFromReply(reply.body);
    if (!key) {
        cancelWithoutKey();
        return;
    }
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // stripeCard is still set here: makePayment filled it, and on this path dropCardData runs only
    // inside the callback below.
    platform::CardTokenizer::current().createToken(
        *stripeCard, *key,
        [weak](const std::optional<platform::CardToken>& token, const std::optional<platform::CardError>& error) {
            auto self = std::static_pointer_cast<RWStripeViewController>(weak.lock());
            if (!self) return;
            // The card data is dropped before the branch, so it goes whether the tokenizer
            // answered with a token or an error.
            self->dropCardData();
            if (token)
                self->postStripeToken(token->tokenId);
            else
                self->handleStripeError(error.value_or(platform::CardError{}));
        });
}

// This alert has no delegate, so closing it calls nothing back, and finish runs immediately.
void RWStripeViewController::cancelWithoutKey() {
    // The user waited for the payment: the failure is said, as a failed token
    // request is, and the page hears that the payment was cancelled.
    alert_ = ui::AlertView::make("Error", "Please try again", {}, "OK");
    alert_->show();
    removeHud();
    dropCardData();
    answerPage(pageCall("successFormStripe('%@')", "cancel"));
    finish();
}

void RWStripeViewController::postStripeToken(const std::string& tokenId) {
    Launch& in = launch_;
    // The fallback is written back into launch_, so the description sent is never empty or "null".
    if (in.product.empty() || in.product == "null") in.product = "abcd";
    auto enc = [](const std::string& v) { return platform::percentEscapeComponent(v); };
    // Every value except the amount is percent-escaped; the amount is already an integer, for
    // example "&amount=1999".
    const std::string query = "appId=" + enc(in.appId) + "&tokenId=" + enc(tokenId) + "&orderId=" + enc(in.orderId) +
                              "&email=" + enc(in.email) + "&description=" + enc(in.product) +
                              "&currency=" + enc(in.currency) + "&amount=" + std::to_string(calculateAmt);
    // The query is masked before the request exists, so the transcript records the request without
    // the token, email or order.
    platform::maskInRequestRecord(query);
    platform::HttpRequest request;
    request.url = settings::resellerServiceUrl(in.reseller, "/notify/paymentbystripe/?" + query);
    // data collects the notification reply, so it must start empty for this request.
    data.clear();
    std::weak_ptr<ui::ViewController> weak = weak_from_this();
    // The single reply replays the connection sequence: a status of 0 goes to the failure path,
    // anything else to response, data and finish in that order.
    platform::HttpClient::sendAsync(request, [weak](const platform::HttpResponse& response) {
        auto self = std::static_pointer_cast<RWStripeViewController>(weak.lock());
        if (!self) return;
        if (response.status == 0) {
            self->connectionDidFailWithError(response);
            return;
        }
        self->connectionDidReceiveResponse(response);
        self->connectionDidReceiveData(response.body);
        self->connectionDidFinishLoading();
    });
}

void RWStripeViewController::connectionDidReceiveResponse(const platform::HttpResponse& response) {
    // Only the status is logged, never the body or the query.
    platform::debugLog("card payment: notification answered %d", response.status);
}

void RWStripeViewController::connectionDidReceiveData(const std::string& piece) { data += piece; }

// For example, a reply of {"status":"succeeded","transaction_id":"t1"} reaches the page as
// successFormStripe('Success','t1').
void RWStripeViewController::connectionDidFinishLoading() {
    hideOverlayOfLastWindow();
    stripe::Verdict verdict = stripe::verdictFromReply(data);
    answerPage(pageCall("successFormStripe('%@','%@')", verdict.outcome, verdict.detail));
    finish();
}

void RWStripeViewController::connectionDidFailWithError(const platform::HttpResponse&) {
    hideOverlayOfLastWindow();
    answerPage(pageCall("successFormStripe('%@')", "cancel"));
    finish();
}

// Errors from the card-error domain show their own description; any other error shows the generic
// text. No page call is made on this path.
void RWStripeViewController::handleStripeError(const platform::CardError& error) {
    hideOverlayOfLastWindow();
    const bool own = error.domain == platform::card_error::Domain;
    alert_ = ui::AlertView::make("Error", own ? error.description : "Please try again", {}, "OK");
    alert_->show();
    finish();
}

void RWStripeViewController::answerPage(const platform::MarkedText& call) {
    // Set even when the page is gone, so no later step can answer the page again.
    if (answered_) return;
    answered_ = true;
    if (auto page = launch_.stripeWebView.lock()) page->stringByEvaluatingJavaScriptFromString(call);
}

void RWStripeViewController::removeHud() {
    // The opener may hand no overlay at all, in which case nothing is hidden.
    if (const auto& hud = launch_.hud) {
        hud->hide(false);
        hud->removeFromSuperview();
    }
}

void RWStripeViewController::dropCardData() {
    launch_.cardNumberStr.clear();
    launch_.cvvStr.clear();
    launch_.expirationMonthStr.clear();
    launch_.expirationYearStr.clear();
    stripeCard.reset();
}

// Called on every ending path except a validation failure, which waits for the alert's button.
void RWStripeViewController::finish() {
    // The controller goes on the next turn, so nothing that is calling it now
    // (an alert's callbacks) outlives it.
    hold_.end();
}

}  // namespace tovimar
