/*
 * Checks the simulated device against its named profiles: each profile fixes the idiom, portrait
 * screen size, model and machine, and a Device built from a profile starts in portrait. Further
 * tests drive the mutable state through setters (orientation, system version, battery level and
 * monitoring) and check what the getters then report. Orientation changes fan out to registered
 * observers and also decide which screen edge counts as the width.
 */
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/services/Device.h"

using platform::Device;
using platform::Idiom;
using platform::Orientation;

TEST(Device, ProfilesGiveTheScreenOfTheirDeviceClass) {
    struct Case {
        const char* name;
        Idiom idiom;
        double width, height;
        const char* model;
    };
    const std::vector<Case> cases = {
        {"iphone4", Idiom::Phone, 320, 480, "iPhone"},
        {"iphone5", Idiom::Phone, 320, 568, "iPhone"},
        {"iphone6", Idiom::Phone, 375, 667, "iPhone"},
        {"iphone6plus", Idiom::Phone, 414, 736, "iPhone"},
        {"ipad", Idiom::Pad, 768, 1024, "iPad"},
        {"ipad-mini", Idiom::Pad, 768, 1024, "iPad"},
        {"ipad-simulator", Idiom::Pad, 768, 1024, "iPad Simulator"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Device::hasProfile(c.name));
        Device d(c.name);
        EXPECT_EQ(d.idiom(), c.idiom);
        EXPECT_EQ(d.isPad(), c.idiom == Idiom::Pad);
        EXPECT_EQ(d.screenWidth(), c.width);
        EXPECT_EQ(d.screenHeight(), c.height);
        EXPECT_EQ(d.model(), c.model);
        EXPECT_FALSE(d.machine().empty());
        // In portrait the pixel width is the point width times the profile's scale, so an iphone5
        // gives 320 times scale.
        EXPECT_EQ(d.pixelWidth(), c.width * d.scale());
        EXPECT_EQ(d.orientation(), Orientation::Portrait);
    }
    // There are nine profile names, more than the seven cases above, so adding a profile means
    // changing this count.
    EXPECT_EQ(Device::profileNames().size(), 9u);
}

TEST(Device, UnknownProfileIsRefused) {
    EXPECT_FALSE(Device::hasProfile("nokia"));
    // The constructor throws rather than falling back to a default profile.
    EXPECT_THROW(Device("nokia"), std::invalid_argument);
}

TEST(Device, LandscapeSwapsTheScreenSize) {
    Device d("iphone5");
    // Both landscape turns swap the portrait size, so 320 by 568 becomes 568 by 320, and the
    // status bar follows the turn.
    for (Orientation o : {Orientation::LandscapeLeft, Orientation::LandscapeRight}) {
        SCOPED_TRACE(platform::orientationName(o));
        d.setOrientation(o);
        EXPECT_EQ(d.statusBarOrientation(), o);
        EXPECT_EQ(d.screenWidth(), 568);
        EXPECT_EQ(d.screenHeight(), 320);
    }
    // Upside-down portrait brings back the portrait width and height.
    d.setOrientation(Orientation::PortraitUpsideDown);
    EXPECT_EQ(d.screenWidth(), 320);
    EXPECT_EQ(d.screenHeight(), 568);
}

// FaceUp, FaceDown and Unknown are reported by orientation() but leave the interface orientation,
// and so the screen size, where the last landscape or portrait turn set it.
TEST(Device, FlatOrUnknownOrientationKeepsTheInterfaceOrientation) {
    Device d("ipad");
    d.setOrientation(Orientation::LandscapeRight);
    for (Orientation o : {Orientation::FaceUp, Orientation::FaceDown, Orientation::Unknown}) {
        SCOPED_TRACE(platform::orientationName(o));
        d.setOrientation(o);
        EXPECT_EQ(d.orientation(), o);
        EXPECT_EQ(d.statusBarOrientation(), Orientation::LandscapeRight);
        EXPECT_EQ(d.screenWidth(), 1024);
    }
    d.setOrientation(Orientation::Portrait);
    EXPECT_EQ(d.statusBarOrientation(), Orientation::Portrait);
    EXPECT_EQ(d.screenWidth(), 768);
}

TEST(Device, ObserversHearEachTurnAfterTheChange) {
    Device d("iphone6");
    std::vector<std::string> seen;
    // The callback reads the screen width, so the recorded 667 shows observers run after the size
    // has already changed (375 wide in portrait, 667 in landscape).
    d.addOrientationObserver([&](Orientation from, Orientation to) {
        seen.push_back(std::string(platform::orientationName(from)) + "->" + platform::orientationName(to) + " " +
                       std::to_string(static_cast<int>(d.screenWidth())));
    });
    d.setOrientation(Orientation::LandscapeLeft);
    d.setOrientation(Orientation::FaceUp);
    // The face-up turn is still heard, and its width stays 667 because the interface remains
    // landscape-left.
    EXPECT_EQ(seen, (std::vector<std::string>{"portrait->landscape-left 667", "landscape-left->face-up 667"}));
}

TEST(Device, SystemVersionReadAsANumber) {
    Device d("iphone6");
    // Only the first two components count, so "10.3.1" gives 10.3; a single component gives that
    // whole number and empty text gives 0.
    const std::vector<std::pair<std::string, double>> cases = {{"8.4", 8.4}, {"10.3.1", 10.3}, {"7", 7}, {"", 0}};
    for (const auto& [text, number] : cases) {
        SCOPED_TRACE(text);
        d.setSystemVersion(text);
        EXPECT_DOUBLE_EQ(d.systemVersionNumber(), number);
    }
}

TEST(Device, BatteryLevelIsUnknownUntilMonitoringIsOn) {
    Device d("iphone6");
    // The level set here is stored but hidden as -1 until monitoring is switched on, and then it
    // shows unchanged.
    d.setBatteryLevel(0.25f);
    EXPECT_EQ(d.batteryLevel(), -1.0f);
    d.setBatteryMonitoringEnabled(true);
    EXPECT_EQ(d.batteryLevel(), 0.25f);
}
