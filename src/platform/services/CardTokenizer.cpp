/*
 * Checks cards locally and simulates token requests. validateCard tests the number, the expiry and
 * the security code in that order and returns the first failure. createToken logs the key and
 * settles the answer from the key, the card and the chosen outcome. It always delivers that answer
 * through a post to the main run loop, and only successful requests take a number from the token
 * counter.
 */
#include "platform/services/CardTokenizer.h"

#include <cctype>
#include <ctime>

#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/net/Http.h"
#include "platform/text/Locale.h"

namespace platform {

bool luhnValid(const std::string& number) {
    if (number.size() < 12 || number.size() > 19) return false;
    int sum = 0;
    bool twice = false;
    // Walks from the last digit and doubles every second one: for 4111111111111111 the eight
    // undoubled ones give 8, the seven doubled ones give 14 and the doubled leading 4 gives 8, so
    // the sum is 30 and the number passes.
    for (auto it = number.rbegin(); it != number.rend(); ++it) {
        if (!std::isdigit(static_cast<unsigned char>(*it))) return false;
        int d = *it - '0';
        if (twice) {
            d *= 2;
            if (d > 9) d -= 9;
        }
        sum += d;
        twice = !twice;
    }
    return sum % 10 == 0;
}

CardTokenizer& CardTokenizer::current() { return Environment::current().service<CardTokenizer>(); }

std::optional<CardError> CardTokenizer::validateCard(const Card& card) const {
    if (!luhnValid(card.number))
        return CardError{card_error::Domain, card_error::InvalidNumber, "Your card's number is invalid"};
    std::time_t now = static_cast<std::time_t>(currentDate());
    std::tm utc{};
    gmtime_r(&now, &utc);
    const int year = utc.tm_year + 1900, month = utc.tm_mon + 1;
    // Years 0 to 99 are read as two-digit years: 27 becomes 2027.
    int expYear = card.expYear < 100 && card.expYear >= 0 ? 2000 + card.expYear : card.expYear;
    // A card expiring in the current month still passes; only earlier months fail.
    if (card.expMonth < 1 || card.expMonth > 12 || expYear < year || (expYear == year && card.expMonth < month))
        return CardError{card_error::Domain, card_error::InvalidExpiry, "Your card's expiration date is invalid"};
    bool digits = !card.cvc.empty();
    for (char c : card.cvc) digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (!digits || card.cvc.size() < 3 || card.cvc.size() > 4)
        return CardError{card_error::Domain, card_error::InvalidCvc, "Your card's security code is invalid"};
    return std::nullopt;
}

void CardTokenizer::createToken(const Card& card, const std::string& publishableKey, Completion done) {
    // The key is logged before any check, so refused requests also appear in requestedKeys.
    keys_.push_back(publishableKey);
    std::optional<CardToken> token;
    std::optional<CardError> error;
    // The key is checked before the card, so a bad card sent without a key reports InvalidKey.
    if (publishableKey.empty())
        error = CardError{card_error::Domain, card_error::InvalidKey, "No publishable key was provided"};
    else if (auto fault = validateCard(card))
        error = fault;
    else if (outcome_ == Outcome::Declined)
        error = CardError{card_error::Domain, card_error::CardDeclined, "Your card was declined"};
    else if (outcome_ == Outcome::Offline)
        error = CardError{http_error::Domain, http_error::NotConnectedToInternet,
                          "The Internet connection appears to be offline."};
    else
        token = CardToken{"tok_" + std::to_string(++issued_)};
    // Errors are posted too, so done never runs inside createToken.
    RunLoop::main().post([done = std::move(done), token, error] { done(token, error); });
}

}  // namespace platform
