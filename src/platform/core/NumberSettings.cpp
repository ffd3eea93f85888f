/*
 * Turns the number-settings table into text. formatSettingNumber writes values, statedRange words
 * a row's bounds by how its top is held, and numberSettingsHelp joins one line per row. Two small
 * functions compute the script-limit timing that BelowTheSettleLimit rows rely on.
 */
#include "platform/core/NumberSettings.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

namespace platform {

namespace {

using enum SettingUnit;
using enum SettingHeld;

std::string unitText(SettingUnit unit) {
    switch (unit) {
        case Seconds: return "s";
        case Bytes: return "bytes";
        case Pixels: return "pixels";
        case PerSecond: return "a second";
        case Times: return "times";
    }
    return "";
}

}  // namespace

std::string formatSettingNumber(double value) {
    // Whole numbers in full (a size of 1 PiB has 16 digits).
    if (std::abs(value) < 0x1p53 && value == std::floor(value)) return std::to_string(static_cast<std::int64_t>(value));
    std::ostringstream text;
    text.precision(15);
    text << value;
    return text.str();
}

double pageAnswerMoment(double scriptLimit, double settleLimit) {
    // Script 10 with settle 30 gives max(10, 20) = 20, capped to 1 s. Script 0.3 with settle 1
    // gives max(0.3, 0.7) = 0.7.
    return std::min(1.0, std::max(scriptLimit, settleLimit - scriptLimit));
}

// Settle 30 gives max(15, 29) = 29, and settle 1.5 gives max(0.75, 0.5) = 0.75. The two terms meet
// at 2 s.
double highestScriptLimit(double settleLimit) { return std::max(settleLimit / 2, settleLimit - 1); }

std::string statedRange(const NumberSetting& row) {
    const std::string unit = unitText(row.unit);
    switch (row.held) {
        case ToItsRange: return formatSettingNumber(row.least) + " to " + formatSettingNumber(row.most) + " " + unit;
        case ToTheSettleLimit:
            return formatSettingNumber(row.least) + " " + unit + " to " + std::string(kSettleLimitSetting);
        case BelowTheSettleLimit:
            return formatSettingNumber(row.least) + " " + unit + " to " + std::string(kSettleLimitSetting) +
                   " less 1 s, or half of it below 2 s";
    }
    return "";
}

std::string numberSettingsHelp() {
    std::string text;
    for (const NumberSetting& row : numberSettings()) {
        const std::string standard =
            std::isnan(row.standard) ? std::string(row.whenUnset) : formatSettingNumber(row.standard);
        text += "  " + std::string(row.key) + " = " + standard + " (" + statedRange(row) +
                "): " + std::string(row.meaning) + "\n";
    }
    return text;
}

}  // namespace platform
