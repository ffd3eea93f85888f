#include "common/Colors.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "platform/text/TextPieces.h"

namespace tovimar::colors {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

// The lenient integer reading of colour parts: leading blanks skipped, an
// optional sign, then digits up to the first non-digit; no digits read as 0.
// The value is read wide (saturating) and then taken into 32 bits.
std::int32_t leadingInteger(std::string_view part) {
    std::size_t i = 0;
    while (i < part.size() && isBlank(part[i])) ++i;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) {
        negative = part[i] == '-';
        ++i;
    }
    constexpr std::int64_t limit = std::numeric_limits<std::int64_t>::max();
    std::int64_t value = 0;
    for (; i < part.size() && part[i] >= '0' && part[i] <= '9'; ++i) {
        int digit = part[i] - '0';
        value = value > (limit - digit) / 10 ? limit : value * 10 + digit;
    }
    return static_cast<std::int32_t>(negative ? -value : value);
}

}  // namespace

OptColor colorFromHexNotation(std::string_view text) {
    std::string digits = platform::replaceAll(text, "#", "");
    if (digits.size() == 3) digits = {digits[0], digits[0], digits[1], digits[1], digits[2], digits[2]};
    if (digits.size() != 6) return std::nullopt;
    int values[3];
    for (int i = 0; i < 3; ++i) {
        int high = hexDigit(digits[2 * i]);
        int low = hexDigit(digits[2 * i + 1]);
        // Six characters that are not all hexadecimal digits give no colour rather
        // than a colour with parts left unread.
        if (high < 0 || low < 0) return std::nullopt;
        values[i] = high * 16 + low;
    }
    return Color::rgba(values[0] / 255.0, values[1] / 255.0, values[2] / 255.0, 1.0);
}

OptColor colorFromRgbaNotation(std::string_view text) {
    std::string body = platform::replaceAll(platform::replaceAll(text, "rgba(", ""), ")", "");
    auto parts = platform::splitKeepingEmpty(body, ",");
    if (parts.size() < 3) return std::nullopt;
    // The parts are divided in single precision, as the routine always did.
    auto component = [](std::string_view part) {
        return static_cast<double>(static_cast<float>(leadingInteger(part)) / 255.0f);
    };
    return Color::rgba(component(parts[0]), component(parts[1]), component(parts[2]), 1.0);
}

OptColor colorWithHexString(const std::optional<std::string>& text, HexForm form) {
    if (!text) return std::nullopt;
    switch (form) {
        case HexForm::Full:
            if (text->find('#') == std::string::npos) return colorFromRgbaNotation(*text);
            return colorFromHexNotation(*text);
        case HexForm::Hex: return colorFromHexNotation(*text);
        case HexForm::HexNoneWhite:
            if (*text == "none") return Color::white();
            return colorFromHexNotation(*text);
        case HexForm::Rgba: return colorFromRgbaNotation(*text);
    }
    return std::nullopt;
}

OptColor getThemeColor(const std::optional<std::string>& name, ThemeTable table) {
    if (!name) return std::nullopt;
    struct Entry {
        const char* lower;
        const char* capitalised;
        const char* lowerRed;  // the lower-case table's value where the tables differ
        const char* value;
    };
    static const Entry entries[] = {
        {"yellow", "Yellow", nullptr, "#f5a807"}, {"black", "Black", nullptr, "#484848"},
        {"red", "Red", "#8B2A25", "#c80a07"},     {"orange", "Orange", nullptr, "#ee5416"},
        {"green", "Green", nullptr, "#6c9c22"},   {"blue", "Blue", nullptr, "#2a81a2"},
    };
    bool lowerCase = table == ThemeTable::LowerCase;
    for (const auto& e : entries) {
        if (*name != (lowerCase ? e.lower : e.capitalised)) continue;
        // Every table value carries "#", so each screen's own form reads it the same way.
        return colorFromHexNotation(lowerCase && e.lowerRed ? e.lowerRed : e.value);
    }
    const char* transparent = table == ThemeTable::Capitalised ? "Transparent" : "transparent";
    if (*name == transparent) return Color::clear();
    return std::nullopt;
}

}  // namespace tovimar::colors
