#pragma once
// Reading the page's arguments of a plugin action: by position, as text, and
// split into lists (a whole number: common/IntegerValue.h).

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ui/WebContainer.h"

namespace tovimar::plugins {

// Whether the page passed at least `count` arguments; logs the action's name when not.
bool hasArguments(const platform::ui::InvokedUrlCommand& command, std::size_t count);

// The argument at `index` as text: strings as they are, numbers as their digits,
// null or missing as empty text.
std::string argumentText(const platform::ui::InvokedUrlCommand& command, std::size_t index);

// `text` cut at every `separator`: n separators give n + 1 pieces, empty pieces
// included, so an empty text gives one empty piece.
std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator);

}  // namespace tovimar::plugins
