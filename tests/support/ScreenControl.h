#pragma once
// Whether a screen the user sees leads on: the tests that check the user is
// never left stuck read it from the screen's dump (platform/ui/ScreenDump.h,
// what the host's `show` prints).

#include <string>
#include <string_view>

#include "platform/text/TextPieces.h"

namespace tovimar::test {

// Whether the screen shown has something the user can take further: a page,
// or a visible control that is enabled and does something.
inline bool hasControl(const std::string& shown) {
    for (std::string_view line : platform::splitKeepingEmpty(shown, "\n")) {
        if (line.find(" hidden") != std::string::npos || line.find(" disabled") != std::string::npos) continue;
        const auto first = line.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        if (line.find(" action=") != std::string::npos || line.substr(first).starts_with("WebView ")) return true;
    }
    return false;
}

}  // namespace tovimar::test
