/*
 * Splits and edits text, and reads and writes numbers the same way whatever the process's locale
 * is. Splitting returns views into the caller's text, and splitFields copies them into strings.
 * Trimming, blank joining and word tests all share one set of blank characters. Parsing goes
 * through strtod_l with a "C" locale made once; formatting goes through std::to_chars.
 */
#include "platform/text/TextPieces.h"

#include <algorithm>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>

#include <locale.h>

namespace platform {

// Views point into `text`, which must outlive them. Example: "a,,b" split by "," gives "a", "",
// "b", and empty text gives one empty piece.
std::vector<std::string_view> splitKeepingEmpty(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> pieces;
    if (separator.empty()) {
        // An empty separator returns the whole text as one piece instead of looping forever.
        pieces.push_back(text);
        return pieces;
    }
    std::size_t start = 0;
    while (true) {
        auto at = text.find(separator, start);
        if (at == std::string_view::npos) {
            pieces.push_back(text.substr(start));
            return pieces;
        }
        pieces.push_back(text.substr(start, at - start));
        start = at + separator.size();
    }
}

std::vector<std::string> splitFields(std::string_view text, std::string_view separator) {
    auto views = splitKeepingEmpty(text, separator);
    return {views.begin(), views.end()};
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    // An empty `from` would match everywhere, so the text comes back unchanged.
    if (from.empty()) return std::string(text);
    std::string out;
    out.reserve(text.size());
    std::size_t start = 0;
    // Matches are taken left to right without overlapping: "aaa" with "aa" replaced by "b" gives
    // "ba".
    for (auto at = text.find(from); at != std::string_view::npos; at = text.find(from, start)) {
        out.append(text.substr(start, at - start)).append(to);
        start = at + from.size();
    }
    return out.append(text.substr(start));
}

namespace {
constexpr std::string_view kBlank = " \t\n\r\f\v";
}  // namespace

std::string_view trimmedView(std::string_view text) {
    auto first = text.find_first_not_of(kBlank);
    // Text that is all blanks gives an empty view.
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kBlank) - first + 1);
}

std::string blanksJoined(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    bool blank = false;
    for (char c : text) {
        if (kBlank.find(c) != std::string_view::npos) {
            // A blank sets the flag only once something has been written, so leading blanks
            // vanish. Trailing blanks vanish because the flag is used only before the next
            // character: "  a \n b  " gives "a b".
            blank = !out.empty();
            continue;
        }
        if (blank) out += ' ';
        blank = false;
        out += c;
    }
    return out;
}

// True only for a whole word separated by blanks, compared case-sensitively; an empty word is
// never found.
bool holdsWord(std::string_view words, std::string_view word) {
    if (word.empty()) return false;
    for (std::size_t at = words.find_first_not_of(kBlank); at != std::string_view::npos;
         at = words.find_first_not_of(kBlank, at)) {
        std::size_t end = std::min(words.find_first_of(kBlank, at), words.size());
        if (words.substr(at, end - at) == word) return true;
        at = end;
    }
    return false;
}

std::string trimmed(std::string_view text) { return std::string(trimmedView(text)); }

namespace {

// The "C" locale, made once: strtod_l reads with it whatever the process's
// locale is.
locale_t classicLocale() {
    // Created on the first call and kept for the rest of the process.
    static const locale_t c = ::newlocale(LC_ALL_MASK, "C", locale_t(0));
    return c;
}

std::string formatted(double value, std::chars_format format, int precision) {
    char digits[512];  // the longest "%.Nf" of a double, N up to 17, fits
    auto [end, error] = std::to_chars(digits, digits + sizeof digits, value, format, precision);
    // On error the result is an empty string.
    if (error != std::errc()) return {};
    return std::string(digits, end);
}

}  // namespace

std::optional<double> parseNumber(const std::string& text) {
    const char* start = text.c_str();
    char* end = nullptr;
    // strtod_l skips leading blanks, so " 1.5" parses.
    const double value = ::strtod_l(start, &end, classicLocale());
    // The whole text must be used: "1,5" stops at the comma and gives none. NaN is rejected, but
    // "inf" is accepted.
    if (end == start || *end != '\0' || std::isnan(value)) return std::nullopt;
    return value;
}

double leadingNumber(const std::string& text, std::size_t* used) {
    const char* start = text.c_str();
    char* end = nullptr;
    const double value = ::strtod_l(start, &end, classicLocale());
    // When nothing is read, *used is 0 and the value is 0.
    if (used) *used = static_cast<std::size_t>(end - start);
    return value;
}

std::string formatNumber(double value, int decimals) {
    // decimals is clamped to 0 through 17: 3.14159 with 2 decimals gives "3.14", and −1 decimals
    // behaves as 0.
    return formatted(value, std::chars_format::fixed, std::clamp(decimals, 0, 17));
}

// At most six significant digits, with trailing zeros removed: 0.5 gives "0.5" and 1234567 gives
// "1.23457e+06".
std::string formatShortNumber(double value) { return formatted(value, std::chars_format::general, 6); }

}  // namespace platform
