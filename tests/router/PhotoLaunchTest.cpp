// The photo commands' screens as the router parses them, with no app launched:
// the camera's nib by the device's model and the editor's title.

#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "router/CommandUrls.h"
#include "router/PhotoCommands.h"

namespace tovimar::test {
namespace {

using namespace router::photos;

TEST(PhotoLaunch, TheCamerasNibIsThePhonesOnlyOnAnIphoneOrIpodTouch) {
    struct Case {
        const char* url;
        const char* model;
        const char* nib;
    } cases[] = {
        {"camera:", "iPhone", "Camera"},      {"camera:anything", "iPod touch", "Camera"},
        {"camera:", "iPad", "Camera_iPad"},   {"camera:", "iPad Simulator", "Camera_iPad"},
        {"camera:", "iphone", "Camera_iPad"},  // the model is compared exactly
        {"camera:", "", "Camera_iPad"},
    };
    for (const auto& c : cases) {
        auto parsed = parsedCommand(c.url);
        ASSERT_TRUE(parsed) << c.url;
        auto launch = parseCamera(*parsed, c.model);
        ASSERT_TRUE(launch) << c.model;
        EXPECT_EQ(launch->nibName, c.nib) << c.model;
    }
}

TEST(PhotoLaunch, TheEditorsTitleIsFieldOneWithOnlyBlanksDecoded) {
    struct Case {
        const char* url;
        std::optional<std::string> title;  // none: the command does nothing
    } cases[] = {
        {"imageeditor:x@$@My%20Photo%21App@$@z", "My Photo%21App"},
        {"imageeditor:@$@", ""},
        {"imageeditor:x@$@Album", "Album"},
        {"imageeditor:x@$@%20%20", "  "},
    };
    for (const auto& c : cases) {
        auto parsed = parsedCommand(c.url);
        ASSERT_TRUE(parsed) << c.url;
        auto launch = parseImageEditor(*parsed);
        ASSERT_EQ(launch.has_value(), c.title.has_value()) << c.url;
        if (!launch) continue;
        EXPECT_EQ(launch->nibName, "ViewController") << c.url;
        EXPECT_EQ(launch->appName, *c.title) << c.url;
        EXPECT_FALSE(launch->updateAvailable) << "the router sets none of the header's inputs";
        EXPECT_FALSE(launch->m_pAutoUpdateValue);
    }
    // Without field 1 the row refuses the URL; a parse given one field alone opens nothing.
    EXPECT_FALSE(parsedCommand("imageeditor:only", false));
    EXPECT_FALSE(parseImageEditor(router::ParsedCommand{"only", {"only"}}));
}

}  // namespace
}  // namespace tovimar::test
