/*
 * Tests four screen helpers, each run inside an AppWorld that supplies fresh defaults and device
 * settings. ArabicFrame mirrors a frame horizontally only when the stored lang string is exactly
 * "sa". BackgroundLayer builds a new vertical gradient layer on every call. DeviceResolutions maps
 * a screen pixel height, or the current device's screen, to a device name and a type number.
 * SingletonClass keeps one shared instance, and its values last only as long as the AppWorld that
 * was current when it was set.
 */
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "AppWorld.h"
#include "common/ArabicFrame.h"
#include "common/BackgroundLayer.h"
#include "common/DeviceResolutions.h"
#include "common/SingletonClass.h"
#include "platform/services/Device.h"

using platform::ui::Color;
using platform::ui::Rect;
using tovimar::ArabicFrame;
using tovimar::BackgroundLayer;
using tovimar::DeviceResolutions;
using tovimar::test::AppWorld;

namespace {

// --- Right-to-left mirroring ---

TEST(ArabicFrame, MirrorsAFrameInsideItsSuperviewWhenTheLanguageIsSa) {
    // setString takes the value first and the key second, so this stores "sa" under lang.
    AppWorld world;
    world.defaults().setString("sa", "lang");
    // The new x is the superview width minus the frame's x minus the frame's width: 320 − 0 − 40 =
    // 280.
    EXPECT_EQ(ArabicFrame::setSupportArabic(Rect(0, 0, 40, 50), Rect(0, 0, 320, 45)), Rect(280, 0, 40, 50));
    // Only the superview's width counts, never its origin; y and size stay.
    EXPECT_EQ(ArabicFrame::setSupportArabic(Rect(0, 7, 40, 50), Rect(100, 60, 320, 45)), Rect(280, 7, 40, 50));
    // 375 − 325 − 40 = 10, so a frame touching the right edge moves to touch the left edge, 10
    // points in.
    EXPECT_EQ(ArabicFrame::setSupportArabic(Rect(325, 7, 40, 40), Rect(0, 0, 375, 52)), Rect(10, 7, 40, 40));
}

// Since x' = W − x − w, mirroring again gives W − (W − x − w) − w = x, so fractional and negative
// frames also return to themselves. EXPECT_NE checks that no chosen frame is its own mirror, which
// would make the round trip prove nothing.
TEST(ArabicFrame, AppliedTwiceGivesTheFrameBack) {
    AppWorld world;
    world.defaults().setString("sa", "lang");
    const Rect superview(12, 30, 768, 52);
    for (Rect frame : {Rect(0, 0, 40, 50), Rect(718, 5, 40, 40), Rect(17.5, 3, 100.25, 20), Rect(-10, 0, 60, 10)}) {
        Rect once = ArabicFrame::setSupportArabic(frame, superview);
        EXPECT_NE(once, frame);
        EXPECT_EQ(ArabicFrame::setSupportArabic(once, superview), frame);
    }
}

// Case and leading blanks count: "SA", "ar", "", " sa" and a missing key all leave the frame as
// laid out. A new AppWorld for each value keeps one value from affecting the next.
TEST(ArabicFrame, LeavesFramesAsLaidOutForEveryOtherLanguage) {
    const Rect frame(0, 0, 40, 50), superview(0, 0, 320, 45);
    for (std::optional<std::string> lang :
         {std::optional<std::string>("SA"), std::optional<std::string>("ar"), std::optional<std::string>(""),
          std::optional<std::string>(" sa"), std::optional<std::string>()}) {
        AppWorld world;
        if (lang) world.defaults().setString(*lang, "lang");
        SCOPED_TRACE(lang ? *lang : "<missing>");
        EXPECT_EQ(ArabicFrame::setSupportArabic(frame, superview), frame);
    }
}

// A boolean stored under lang is not read as the string "sa", so nothing is mirrored.
TEST(ArabicFrame, ALangKeyThatIsNoStringMirrorsNothing) {
    AppWorld world;
    world.defaults().setBool(true, "lang");
    EXPECT_EQ(ArabicFrame::setSupportArabic(Rect(0, 0, 40, 50), Rect(0, 0, 320, 45)), Rect(0, 0, 40, 50));
}

// --- Gradients ---

TEST(BackgroundLayer, GradientsHaveTheirColoursAndStopsTopToBottom) {
    // Each gradient runs top to bottom, with one colour per stop in locations.
    auto black = BackgroundLayer::blackGradient();
    ASSERT_EQ(black->colors.size(), 2u);
    EXPECT_EQ(black->colors[0], Color::rgb255(86, 86, 86));
    EXPECT_EQ(black->colors[1], Color::rgb255(55, 55, 55));
    EXPECT_EQ(black->locations, (std::vector<double>{0.0, 1.0}));

    auto blue = BackgroundLayer::blueGradient();
    ASSERT_EQ(blue->colors.size(), 2u);
    EXPECT_EQ(blue->colors[0], Color::rgb255(120, 135, 150));
    EXPECT_EQ(blue->colors[1], Color::rgb255(57, 79, 96));
    EXPECT_EQ(blue->locations, (std::vector<double>{0.0, 1.0}));

    // The grey gradient has four stops. They are compared with sameColor against grey levels from
    // Color::white, not with ==.
    auto grey = BackgroundLayer::greyGradient();
    ASSERT_EQ(grey->colors.size(), 4u);
    EXPECT_TRUE(grey->colors[0].sameColor(Color::white(0.9)));
    // Saturation 0: greys of the given brightness whatever the hue.
    EXPECT_TRUE(grey->colors[1].sameColor(Color::white(0.85)));
    EXPECT_TRUE(grey->colors[2].sameColor(Color::white(0.7)));
    EXPECT_TRUE(grey->colors[3].sameColor(Color::white(0.4)));
    // Stops at 0.02 and 0.99 make thin bands at the top and bottom around the long fade from 0.85
    // to 0.7 in the middle.
    EXPECT_EQ(grey->locations, (std::vector<double>{0.0, 0.02, 0.99, 1.0}));

    for (const auto& layer : {black, blue, grey}) {
        for (const auto& c : layer->colors) EXPECT_EQ(c.alpha, 1.0);
        EXPECT_EQ(layer->startPoint, (platform::ui::Point{0.5, 0.0}));
        EXPECT_EQ(layer->endPoint, (platform::ui::Point{0.5, 1.0}));
    }
}

// Each call returns a separate object, so clearing one layer's colours leaves another layer's two
// colours intact.
TEST(BackgroundLayer, EachCallMakesANewLayer) {
    auto a = BackgroundLayer::blackGradient();
    auto b = BackgroundLayer::blackGradient();
    EXPECT_NE(a.get(), b.get());
    a->colors.clear();
    EXPECT_EQ(b->colors.size(), 2u);
}

// --- Device table ---

struct ResolutionCase {
    double pixelHeight;
    std::optional<std::string> name;
    int type;
};

class DeviceTable : public ::testing::TestWithParam<ResolutionCase> {};

// A height missing from the table gives no name and type 0.
TEST_P(DeviceTable, NamesAndTypesByPixelHeight) {
    const auto& c = GetParam();
    EXPECT_EQ(DeviceResolutions::deviceNameForPixelHeight(c.pixelHeight), c.name);
    EXPECT_EQ(DeviceResolutions::typeForPixelHeight(c.pixelHeight), c.type);
}

// 1792, 480 and 0 are not table heights, so they give no name and type 0.
INSTANTIATE_TEST_SUITE_P(Heights, DeviceTable,
                         ::testing::Values(ResolutionCase{960, "iPhone 4", 1}, ResolutionCase{1136, "iPhone 5", 2},
                                           ResolutionCase{1334, "iPhone 6", 3},
                                           ResolutionCase{2208, "iPhone 6 Plus", 4}, ResolutionCase{1024, "iPad", 5},
                                           ResolutionCase{2048, "iPad Retina", 6},
                                           ResolutionCase{1792, std::nullopt, 0}, ResolutionCase{480, std::nullopt, 0},
                                           ResolutionCase{0, std::nullopt, 0}));

struct ProfileCase {
    const char* profile;
    std::optional<std::string> name;
    int type;
};

class DeviceProfiles : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(DeviceProfiles, TheCurrentDeviceIsNamedByItsScreen) {
    // The profile name passed to AppWorld chooses the screen that deviceName and type read.
    AppWorld world(GetParam().profile);
    EXPECT_EQ(DeviceResolutions::deviceName(), GetParam().name);
    EXPECT_EQ(DeviceResolutions::type(), GetParam().type);
}

INSTANTIATE_TEST_SUITE_P(Profiles, DeviceProfiles,
                         ::testing::Values(ProfileCase{"iphone4", "iPhone 4", 1}, ProfileCase{"iphone5", "iPhone 5", 2},
                                           ProfileCase{"iphone6", "iPhone 6", 3},
                                           ProfileCase{"iphone6plus", "iPhone 6 Plus", 4},
                                           ProfileCase{"ipad2", "iPad", 5}, ProfileCase{"ipad", "iPad Retina", 6}));

TEST(DeviceResolutions, LooksTheNameUpByTheHeightWrittenAsAWholeNumber) {
    // The name goes by the height's text, the type by the exact number.
    EXPECT_EQ(DeviceResolutions::deviceNameForPixelHeight(1334.4), "iPhone 6");
    EXPECT_EQ(DeviceResolutions::typeForPixelHeight(1334.4), 0);
}

// --- The shared object ---

TEST(SingletonClass, OneInstancePerRunningAppKeepingItsValues) {
    {
        // While this AppWorld exists, singleton() returns the same object with the user agent it
        // was given. The next AppWorld starts with an empty user agent.
        AppWorld world;
        auto& first = tovimar::SingletonClass::singleton();
        first.setUserAgent("Agent/1");
        EXPECT_EQ(&tovimar::SingletonClass::singleton(), &first);
        EXPECT_EQ(tovimar::SingletonClass::singleton().userAgent(), "Agent/1");
    }
    AppWorld next;
    EXPECT_EQ(tovimar::SingletonClass::singleton().userAgent(), "");
}

}  // namespace
