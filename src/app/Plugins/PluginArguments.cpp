#include "app/Plugins/PluginArguments.h"

#include <cctype>
#include <limits>

#include "platform/core/Log.h"
#include "platform/text/TextPieces.h"

namespace tovimar::plugins {

bool hasArguments(const platform::ui::InvokedUrlCommand& command, std::size_t count) {
    if (command.argumentCount() >= count) return true;
    platform::debugLog("%s.%s needs %zu arguments and got %zu; nothing done", command.className.c_str(),
                       command.methodName.c_str(), count, command.argumentCount());
    return false;
}

std::string argumentText(const platform::ui::InvokedUrlCommand& command, std::size_t index) {
    return command.argumentAt(index).value_or("");
}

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
            if (value < (min + digit) / 10) return min;
            value = value * 10 - digit;
        } else {
            if (value > (max - digit) / 10) return max;
            value = value * 10 + digit;
        }
    }
    return value;
}

std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator) {
    return platform::splitFields(text, separator);
}

}  // namespace tovimar::plugins
