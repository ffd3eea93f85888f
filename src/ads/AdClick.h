#pragma once
// The rules of an ad's click-through that do not depend on a banner: which
// addresses the system opens, the base address of fetched ad pages, the screen
// that presents the ad browser, and the images of the ad buttons.

#include <optional>
#include <string>

#include "platform/net/Url.h"
#include "platform/ui/Image.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace tovimar::ads {

// `isDeviceSupported`: addresses the system handles better than the ad
// browser: "tel", "sms" and "mailto" addresses, and plain "http" addresses of
// the maps, video and app-store hosts of the settings (exact, case-sensitive;
// "https" never qualifies).
bool isDeviceSupported(const platform::Url& url);

// Whether an ad may hand `url` to the system: only web addresses and the ad
// kinds that call, text or mail (http, https, tel, sms, mailto). Every other
// scheme, the app's own included, is refused.
bool mayOpenInSystem(const platform::Url& url);
// Hands `address` to the system when it may be opened there; false (and a
// debug line) otherwise.
bool openInSystem(const std::string& address);

// Whether an ad browser or an ad web view may load `url` in place: web
// addresses, and the blank page an HTML string loads on.
bool mayLoadInAdView(const platform::Url& url);

// The address that relative links of a page fetched from `url` resolve
// against: scheme, host (with its port) and the folder of the path, ending in "/".
std::optional<platform::Url> baseAddressOf(const platform::Url& url);

// `firstAvailableUIViewController`: the screen that owns `view` or the nearest
// view above it, found by walking the responder chain; none when no screen
// owns any of them.
platform::ui::ViewController* firstAvailableUIViewController(platform::ui::View& view);

// The 32 x 32 close image of the ad browser and the ad hosts, decoded from the
// copy built into the program.
std::optional<platform::ui::Image> closeImage();

// `darkeningImageOfSize:`: an opaque black image of `size` points (whole
// points, at most 4096 on a side).
std::optional<platform::ui::Image> darkeningImageOfSize(platform::ui::Size size);

}  // namespace tovimar::ads
