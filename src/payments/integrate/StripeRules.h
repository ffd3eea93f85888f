#pragma once
// The pure rules of the card payment: the amount in the currency's minor unit,
// the publishable key in the key service's SOAP reply, the verdict of the
// notification reply.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tovimar::stripe {

// The amount text (major units, "19.99") in minor units of `currency`: times 5
// for "MGA" and "MRO", times 1000 for "BHD", "IQD", "KWD", "LYD", "OMR" and
// "TND", unchanged for "VUV", times 100 for any other code (compared exactly);
// a half is added before the truncation toward zero except for "VUV". The
// number is read from the start of the text (0 when it begins with none) and
// computed as an exact decimal, so 99999.99 gives 9999999. Clamped to the
// range of a 32-bit signed integer.
std::int32_t minorUnits(std::string_view amount, std::string_view currency);

// The publishable key of the key service's reply: the JSON text after the last
// `"xsd:string">` and before the last "</return>" that follows it, and in it
// "stripe_client_id" (empty when the JSON or the member is missing or no
// text). No value when the reply lacks either marker.
std::optional<std::string> publishableKeyFromReply(std::string_view reply);

// What the notification reply tells the page: the first and second text of
// "successFormStripe('%@','%@')". "succeeded" gives "Success" and the
// transaction id, "fail" gives "fail" and the exception, anything else
// (another spelling, no status, no JSON object) "Cancel" and the exception.
// A member the reply lacks is the empty text.
struct Verdict {
    std::string outcome;
    std::string detail;
};
Verdict verdictFromReply(std::string_view reply);

}  // namespace tovimar::stripe
