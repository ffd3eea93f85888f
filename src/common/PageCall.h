#pragma once
// Page calls: JavaScript statements sent to the page, built from a format
// string whose "%@" places take text values and whose "%d"/"%ld"/"%i" places
// take numbers. Every text value is escaped as JavaScript string-literal
// content, so a value can never end its string and run as script, whichever
// quote the format puts around it. This is the one place page calls are built.

#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "platform/text/TextEscape.h"

namespace tovimar {

using PageCallArg = std::variant<std::string, std::int64_t, double>;

// Escapes text for use inside a JavaScript string literal delimited by ' or ".
using platform::escapeJsString;

// Fills `format`: "%@" takes the next argument escaped as string content,
// "%d", "%i", "%ld", "%lld" and "%lu" take the next argument as a whole number,
// "%f" as a number, "%%" is a percent sign. A missing argument leaves the
// place empty; a text given for a number place is escaped like "%@".
std::string pageCall(std::string_view format, const std::vector<PageCallArg>& args = {});

}  // namespace tovimar
