#pragma once
// Cutting a text at a separator (empty pieces kept), replacing every
// occurrence of one text in another, trimming and joining white space, and
// finding a word in a list of words, and reading a text as a number.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// `text` split at every occurrence of `separator`, empty pieces kept: an empty
// text gives one empty piece, a text that ends with the separator ends with an
// empty piece. An empty separator gives the whole text as the one piece.
std::vector<std::string_view> splitKeepingEmpty(std::string_view text, std::string_view separator);
// The same, each piece copied.
std::vector<std::string> splitFields(std::string_view text, std::string_view separator);

// Every occurrence of `from` replaced by `to` (an empty `from` changes nothing).
std::string replaceAll(std::string_view text, std::string_view from, std::string_view to);

// `text` without the ASCII white space (space, tab, line breaks, form feed,
// vertical tab) at either end.
std::string trimmed(std::string_view text);
// The same, as a view into `text`.
std::string_view trimmedView(std::string_view text);

// `text` with every run of that white space made one blank, and none at the ends.
std::string blanksJoined(std::string_view text);

// Whether `word` is one of the words of `words`, apart by that white space.
bool holdsWord(std::string_view words, std::string_view word);

// Numbers are read and written here with a point for the decimal point,
// whatever locale the process runs in (a toolkit may set it from the
// environment): no "2,5" is ever read or written for 2.5.

// The number that `text` is, all of it ("12.5", "-3", "1e10", "inf"; white
// space before it is skipped, as strtod skips it); none when it is not one
// ("", "abc", "5s", "nan").
std::optional<double> parseNumber(const std::string& text);

// The number at the start of `text` as strtod reads it ("38.5 north" gives
// 38.5; white space before it skipped), 0 when it starts with none; `used`
// (when given) gets how many characters it took.
double leadingNumber(const std::string& text, std::size_t* used = nullptr);

// `value` with `decimals` digits after the point, as printf's "%.Nf" writes it
// ("%f" is 6 decimals).
std::string formatNumber(double value, int decimals = 6);

// `value` as printf's "%g" writes it (six significant digits, no zeros after
// the last one, an exponent for very large and small values).
std::string formatShortNumber(double value);

}  // namespace platform
