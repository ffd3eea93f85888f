#pragma once
// The card-tokenization client, simulated: it builds a card from the fields a
// payment form gives, validates it as the client would before any request
// (the number by its Luhn check digit and length, the expiry month and year
// against the calendar clock, the security code's length), and turns a valid
// card into a token for a publishable key. There is no card network here, so
// the host or a test chooses how the next token requests end: with a token,
// with the client's own error (a declined card), or with a network error. The
// answer comes on a later turn of the main run loop. A request without a key
// is refused with the client's own error and makes no token.

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct Card {
    std::string name;
    std::string number;
    std::string cvc;
    int expMonth = 0;
    int expYear = 0;
    std::string addressCity;
    std::string addressState;
    std::string addressCountry;
    std::string addressZip;
    std::string addressLine1;
    std::string addressLine2;
};

struct CardToken {
    std::string tokenId;
};

// An error of the client: its own domain for card and request errors, the
// URL-loading domain for network failures.
struct CardError {
    std::string domain;
    int code = 0;
    std::string description;
};

namespace card_error {
inline constexpr const char* Domain = "CardTokenizerErrorDomain";
constexpr int InvalidNumber = 1;
constexpr int InvalidExpiry = 2;
constexpr int InvalidCvc = 3;
constexpr int CardDeclined = 4;
constexpr int InvalidKey = 5;
}  // namespace card_error

// Whether `number` (digits only, 12 to 19 of them) passes the Luhn check.
bool luhnValid(const std::string& number);

class CardTokenizer {
public:
    enum class Outcome { Token, Declined, Offline };

    static CardTokenizer& current();

    // The card's first fault, or none for a valid card. The expiry is compared
    // with the calendar clock's month in UTC.
    std::optional<CardError> validateCard(const Card& card) const;
    // Asks for a token for `card` with `publishableKey`; `done` runs on a later
    // turn with a token or an error.
    using Completion = std::function<void(const std::optional<CardToken>&, const std::optional<CardError>&)>;
    void createToken(const Card& card, const std::string& publishableKey, Completion done);

    // How the next requests end (a token unless told otherwise).
    void setOutcome(Outcome outcome) { outcome_ = outcome; }
    // The keys of the requests made so far (tests check which key was used).
    const std::vector<std::string>& requestedKeys() const { return keys_; }

private:
    Outcome outcome_ = Outcome::Token;
    std::vector<std::string> keys_;
    int issued_ = 0;
};

}  // namespace platform
