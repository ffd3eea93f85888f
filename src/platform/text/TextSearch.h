#pragma once
// Searching text as the user means it: letters that differ only in case or in
// their diacritics count as the same ("e" finds "É"), by ICU's collation at
// primary strength in the root locale.

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Whether `needle` occurs in `haystack` (both UTF-8), ignoring case and
// diacritics. An empty needle, or text that is not UTF-8, finds nothing.
bool containsIgnoringCaseAndDiacritics(std::string_view haystack, std::string_view needle);

// Whether the lower-case form of `needle` occurs in the lower-case form of
// `haystack` (case mapping of the root locale, so the same on every device),
// canonically equivalent sequences counting as equal (both in NFC). Diacritics
// count. An empty needle is found everywhere; text that is not UTF-8 finds nothing.
bool containsIgnoringCase(std::string_view haystack, std::string_view needle);

// The lower-case form in NFC of UTF-8 text (the root locale's case mapping);
// none when the text is not UTF-8. Searching many texts for one needle folds
// the needle once.
std::optional<std::string> foldedForSearch(std::string_view text);

}  // namespace platform
