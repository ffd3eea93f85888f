#pragma once
// Which notification links open in the screen's own web view.

#include <string>

#include "platform/net/Url.h"

namespace tovimar::notifications {

// Whether `address` reads as a URL whose scheme is http or https (any letter case).
inline bool isWebAddress(const std::string& address) {
    auto url = platform::Url::parse(address);
    std::string scheme = url ? platform::asciiLower(url->scheme()) : "";
    return scheme == "http" || scheme == "https";
}

}  // namespace tovimar::notifications
