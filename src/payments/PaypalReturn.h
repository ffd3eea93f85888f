#pragma once
// The PayPal return addresses: which outcome an address that the checkout web
// view is about to load stands for. PayPal sends the user back to paths under
// "/paypalmobile/" on the builder's hosts, or to an address carrying the word of
// a paid sign-up or a newsstand purchase. The tests run in a fixed order and
// the first that matches decides.
//
// An exact test compares the whole address. A prefix test matches an address
// that begins with the given text (a return address followed by its query), so
// a return address quoted inside another site's query matches nothing. The
// bare words ("signup-cancel", "signup-success", "newsstand-success",
// "newsstand-cancel") count only on the builder's own hosts. All comparisons
// are case-sensitive and made on the address as the web view gives it.

#include <optional>
#include <string>
#include <string_view>

namespace tovimar::paypal {

// The eight outcomes, by the checkout screen's handler names.
enum class ReturnHandler {
    None,
    successformbuilder,
    cancelformbuilder,
    handleSuccessRequest,
    handleCancelRequest,
    handleSuccessRequestForSignUp,
    handleCancelRequestForSignUp,
    handleSuccessRequestNewsstand,
    handleCancelRequestNewsstand,
};

const char* handlerName(ReturnHandler handler);

// The hosts of the tests: the builder's main service host (S), its apps host
// (A), its development host (D) and the app's own service host (O:
// `servernamekulo`.`reseller`, absent when either is).
struct ReturnHosts {
    std::string service;
    std::string apps;
    std::string development;
    std::optional<std::string> app;
};

// The outcome `url` stands for, or None.
ReturnHandler decideReturn(std::string_view url, const ReturnHosts& hosts);

// The host of an address ("scheme://[user@]host[:port]/..."), lower-cased; empty
// when it has none.
std::string hostOf(std::string_view url);

}  // namespace tovimar::paypal
