#pragma once
// Helpers of the photo tests: the real app on a temporary sandbox (TestApp),
// pictures made at test time, screens presented over the main screen, and
// waits for answers of loopback servers.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "platform/core/Environment.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "support/LoopbackServer.h"
#include "support/AppWaits.h"
#include "support/TestApp.h"

namespace tovimar::test {

// A picture of `width` x `height` pixels of one colour.
inline platform::ui::Image solidImage(int width, int height, std::uint8_t red = 200, std::uint8_t green = 40,
                                      std::uint8_t blue = 40) {
    std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
    for (std::size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = red;
        rgba[i + 1] = green;
        rgba[i + 2] = blue;
        rgba[i + 3] = 255;
    }
    return *platform::ui::Image::fromPixels(width, height, rgba);
}

// The same picture as PNG bytes.
inline std::string pngBytes(int width, int height, std::uint8_t red = 200) {
    return *solidImage(width, height, red).data;
}

// A loopback reply carrying a picture.
inline ServerReply pictureReply(int width, int height, std::uint8_t red = 200) {
    return ServerReply{200, pngBytes(width, height, red), "image/png", {}};
}

inline TestAppOptions photoApp(const std::string& device = "iphone6") {
    TestAppOptions o;
    o.device = device;
    // No configuration parse, so the theme keys are the test's own.
    o.sampleBundle = false;
    return o;
}

// Presents `screen` over the main screen and lets the presentation settle.
template <class Screen>
std::shared_ptr<Screen> present(TestApp& t, std::shared_ptr<Screen> screen) {
    t.mainScreen().presentViewController(screen, false);
    t.runUntilIdle();
    return screen;
}

// The image an image view shows, by its size; "none" when it shows none.
inline std::string shownSize(const platform::ui::ImageView& view) {
    if (!view.image()) return "none";
    return std::to_string(static_cast<int>(view.image()->size.width)) + "x" +
           std::to_string(static_cast<int>(view.image()->size.height));
}

}  // namespace tovimar::test
