#pragma once
// Handlers of the ad commands, which show the interstitials and place the
// banner of src/ads: `admobinterstitial`, `interstitialvideo`, `iad`.

#include <span>

#include "router/CommandTable.h"

namespace tovimar::router::ads {

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::ads
