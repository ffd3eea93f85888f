/*
 * Turns the page's amount text into an integer of minor units without floating point. The digits
 * are collected into a 128-bit mantissa together with a power-of-ten scale, then multiplied by the
 * currency factor and rounded with integer arithmetic. The two reply readers search the SOAP text
 * for markers and read JSON members, turning absent or non-text members into empty text.
 */
#include "payments/integrate/StripeRules.h"

#include <cctype>
#include <limits>

#include <nlohmann/json.hpp>

#include "platform/text/Json.h"

namespace tovimar::stripe {

namespace {

using Wide = __int128;

// Together with the fraction limit this bounds the mantissa at 35 significant digits; an integer
// part longer than this is treated as overflow.
constexpr int kMostIntegerDigits = 20;   // far past any 32-bit result
constexpr int kMostFractionDigits = 15;  // more cannot move the truncated result

// Codes are compared exactly, so lowercase "bhd" gets the default factor of 100.
int factorFor(std::string_view currency) {
    if (currency == "MGA" || currency == "MRO") return 5;
    for (std::string_view c : {"BHD", "IQD", "KWD", "LYD", "OMR", "TND"})
        if (currency == c) return 1000;
    if (currency == "VUV") return 1;
    return 100;
}

std::int32_t clamp(Wide v) {
    if (v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// A non-text member becomes its JSON text, so the number 42 gives "42"; a missing or null member
// gives empty text.
std::string memberText(const nlohmann::json& object, const char* name) {
    auto it = object.find(name);
    if (it == object.end() || it->is_null()) return "";
    return it->is_string() ? it->get<std::string>() : it->dump();
}

}  // namespace

std::int32_t minorUnits(std::string_view amount, std::string_view currency) {
    std::size_t i = 0;
    while (i < amount.size() && std::isspace(static_cast<unsigned char>(amount[i]))) ++i;
    bool negative = false;
    // One sign is allowed after leading whitespace; a second sign stops the parse with nothing
    // read, which gives 0.
    if (i < amount.size() && (amount[i] == '+' || amount[i] == '-')) negative = amount[i++] == '-';
    Wide mantissa = 0, scale = 1;
    int intDigits = 0, fracDigits = 0;
    bool overflow = false;
    for (; i < amount.size() && std::isdigit(static_cast<unsigned char>(amount[i])); ++i) {
        // Leading zeros do not count toward the digit limit, so "000123" uses 3 digits; zeros
        // after the first nonzero digit do count.
        if (mantissa == 0 && amount[i] == '0') continue;
        if (++intDigits > kMostIntegerDigits) overflow = true;
        if (!overflow) mantissa = mantissa * 10 + (amount[i] - '0');
    }
    if (i < amount.size() && amount[i] == '.') {
        for (++i; i < amount.size() && std::isdigit(static_cast<unsigned char>(amount[i])); ++i) {
            // Fraction digits past the limit are skipped but still consumed, as is every fraction
            // digit once overflow is set.
            if (fracDigits == kMostFractionDigits || overflow) continue;
            mantissa = mantissa * 10 + (amount[i] - '0');
            scale *= 10;
            ++fracDigits;
        }
    }
    const int factor = factorFor(currency);
    // Overflow returns the bound at once, for "VUV" as well.
    if (overflow) return negative ? std::numeric_limits<std::int32_t>::min() : std::numeric_limits<std::int32_t>::max();
    Wide value = (negative ? -mantissa : mantissa) * factor;
    // "VUV" truncates: "12.7" gives mantissa 127 and scale 10, so 127 / 10 = 12.
    if (factor == 1) return clamp(value / scale);  // VUV: nothing added
    // value / scale + 1/2, truncated toward zero.
    return clamp((2 * value + scale) / (2 * scale));
}

std::optional<std::string> publishableKeyFromReply(std::string_view reply) {
    constexpr std::string_view kStart = "\"xsd:string\">";
    constexpr std::string_view kEnd = "</return>";
    auto start = reply.rfind(kStart);
    if (start == std::string_view::npos) return std::nullopt;
    std::string_view tail = reply.substr(start + kStart.size());
    auto end = tail.rfind(kEnd);
    if (end == std::string_view::npos) return std::nullopt;
    auto keys = platform::parseJsonOrNull(tail.substr(0, end));
    // A reply that has both markers but no JSON object gives an empty key rather than no value, so
    // the caller still goes on.
    if (!keys.is_object()) return std::string();
    auto it = keys.find("stripe_client_id");
    return it != keys.end() && it->is_string() ? it->get<std::string>() : std::string();
}

Verdict verdictFromReply(std::string_view reply) {
    auto parsed = platform::parseJsonOrNull(reply);
    if (!parsed.is_object()) return {"Cancel", ""};
    std::string status = memberText(parsed, "status");
    auto it = parsed.find("status");
    // Status must be JSON text: a numeric status falls through to "Cancel", even though memberText
    // would have rendered it.
    if (it != parsed.end() && it->is_string()) {
        if (status == "succeeded") return {"Success", memberText(parsed, "transaction_id")};
        if (status == "fail") return {"fail", memberText(parsed, "exception")};
    }
    return {"Cancel", memberText(parsed, "exception")};
}

}  // namespace tovimar::stripe
