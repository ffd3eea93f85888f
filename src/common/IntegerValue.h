#pragma once
// A page's number text read as a whole number: fence positions, notify hours,
// page and spine numbers, sizes the page answers, plugin arguments.

#include <cstdint>
#include <string_view>

namespace tovimar {

// The leading whole number of `text`, as a page's number text is read: blanks
// skipped, an optional sign, digits up to the first other character; no digits
// give 0, and values past the 64-bit range stop at its ends.
std::int64_t integerValue(std::string_view text);

}  // namespace tovimar
