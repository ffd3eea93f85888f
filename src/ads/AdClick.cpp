/*
 * Decides which ad addresses may open in the system or load in the ad view, derives the folder
 * address a page's relative links resolve against, walks the responder chain to a view controller,
 * and builds the close and darkening images. openInSystem rests on mayOpenInSystem, so both must
 * change together.
 */
#include "ads/AdClick.h"

#include <algorithm>
#include <cmath>

#include "ads/AdSettings.h"
#include "platform/core/Log.h"
#include "platform/text/Crypto.h"
#include "platform/ui/Application.h"

namespace tovimar::ads {

namespace {

// A 32 x 32 PNG: a light cross on a dark round field.
constexpr const char* kCloseImageBase64 =
    "iVBORw0KGgoAAAANSUhEUgAAACAAAAAgCAYAAABzenr0AAAAkUlEQVR42u2XQQ6AIAwEeQ7/f5TfQI+GKLTbkl0Nm3gDZ0IFSyk7jtRa"
    "D8tDA6eLoOAUkSw4JJENd0msgpslqAKjie2KFTIb6xZot1jgs7HQ0lte7BGFaj8CeOCwwBvICw8J9EAEHhZ4kghvx08JUEtA/Qip23D5QUQ/"
    "iiV+RrsfkGjJJJpSibZc4mIiczX7dU6wWzKdhn5zvgAAAABJRU5ErkJggg==";

std::string lowerScheme(const platform::Url& url) { return platform::asciiLower(url.scheme()); }

}  // namespace

// The scheme is compared as written, not lowercased, and only "http" reaches the host list;
// "https" or "HTTP" gives false.
bool isDeviceSupported(const platform::Url& url) {
    const std::string& scheme = url.scheme();
    if (scheme == "tel" || scheme == "sms" || scheme == "mailto") return true;
    if (scheme != "http") return false;
    auto hosts = settings::deviceSupportedHosts();
    return std::find(hosts.begin(), hosts.end(), url.host()) != hosts.end();
}

// Web addresses need a host; other schemes are lowercased first, so "MAILTO:" is allowed.
bool mayOpenInSystem(const platform::Url& url) {
    if (url.isWebUrl()) return !url.host().empty();
    std::string scheme = lowerScheme(url);
    return scheme == "tel" || scheme == "sms" || scheme == "mailto";
}

// An unparsable or disallowed address is logged and refused before the application is asked.
bool openInSystem(const std::string& address) {
    auto url = platform::Url::parse(address);
    if (!url || !mayOpenInSystem(*url)) {
        platform::debugLog("an ad's address of another kind than web, telephone, messages or mail is not opened");
        return false;
    }
    return platform::ui::Application::shared().openURL(*url);
}

bool mayLoadInAdView(const platform::Url& url) {
    // Only about:blank passes; the scheme ignores case but the rest must be exactly "blank".
    if (lowerScheme(url) == "about") return url.resourceSpecifier() == "blank";
    return url.isWebUrl() && !url.host().empty();
}

std::optional<platform::Url> baseAddressOf(const platform::Url& url) {
    if (url.scheme().empty() || url.host().empty()) return std::nullopt;
    std::string folder = url.rawPath();
    // The path without its last component (a trailing "/" first goes with it).
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    auto slash = folder.rfind('/');
    folder = slash == std::string::npos ? "" : folder.substr(0, slash);
    std::string host = url.host();
    // A host holding ':' is an IPv6 literal and needs its brackets back before the port is added.
    if (host.find(':') != std::string::npos) host = "[" + host + "]";
    if (url.port()) host += ":" + std::to_string(*url.port());
    return platform::Url::parse(url.scheme() + "://" + host + folder + "/");
}

platform::ui::ViewController* firstAvailableUIViewController(platform::ui::View& view) {
    platform::ui::View* current = &view;
    while (current) {
        // Each step follows the next responder's view until one carries a view controller; the end
        // of the chain gives nullptr.
        platform::ui::Responder next = current->nextResponder();
        if (next.viewController) return next.viewController;
        current = next.view;
    }
    return nullptr;
}

std::optional<platform::ui::Image> closeImage() {
    auto bytes = platform::crypto::base64Decode(kCloseImageBase64);
    if (!bytes) return std::nullopt;
    auto image = platform::ui::Image::fromData(*bytes);
    if (image) image->name = "close";
    return image;
}

std::optional<platform::ui::Image> darkeningImageOfSize(platform::ui::Size size) {
    // Each side is clamped to 1..4096 and truncated, so 320.7 gives 320 and NaN gives 1.
    auto side = [](double v) {
        if (!std::isfinite(v) || v < 1) return 1;
        return static_cast<int>(std::min(v, 4096.0));
    };
    int w = side(size.width), h = side(size.height);
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4, 0);
    // Every fourth byte is alpha, set to 255, so the pixels are opaque black.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    auto image = platform::ui::Image::fromPixels(w, h, pixels);
    if (image) image->name = "darkening";
    return image;
}

}  // namespace tovimar::ads
