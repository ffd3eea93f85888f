#pragma once
// Searching text as the user means it: letters that differ only in case or in
// their diacritics count as the same ("e" finds "É"), by ICU's collation at
// primary strength in the root locale.

#include <string_view>

namespace platform {

// Whether `needle` occurs in `haystack` (both UTF-8), ignoring case and
// diacritics. An empty needle, or text that is not UTF-8, finds nothing.
bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle);

}  // namespace platform
