/*
 * Parses the leading signed decimal integer of a text view, stopping at the 64-bit limits instead
 * of overflowing.
 */
#include "common/IntegerValue.h"

#include <cctype>
#include <limits>

namespace tovimar {

std::int64_t integerValue(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulate towards the sign so that the most negative value is reachable.
    std::int64_t value = 0;
    constexpr std::int64_t max = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t min = std::numeric_limits<std::int64_t>::min();
    for (; i < text.size() && std::isdigit(static_cast<unsigned char>(text[i])); ++i) {
        int digit = text[i] - '0';
        if (negative) {
            // This check runs before multiplying. For example, with value -922337203685477580 and
            // digit 8, (min + 8) / 10 equals value, so the exact minimum is reached; with digit 9
            // the bound truncates to -922337203685477579, and the function returns min.
            if (value < (min + digit) / 10) return min;
            value = value * 10 - digit;
        } else {
            if (value > (max - digit) / 10) return max;
            value = value * 10 + digit;
        }
    }
    return value;
}

}  // namespace tovimar
