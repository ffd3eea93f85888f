// The gallery actions of OpenImageShow and PushToken: what each hands to the
// gallery screen (parsed with no app launched), how arguments are read, and
// the screen's own least part (presentation and its back button).

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "app/Plugins/OpenImageShow.h"
#include "app/Plugins/PluginArguments.h"
#include "app/Plugins/PushToken.h"
#include "photos/GalleryViewController.h"

namespace tovimar::test {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

// The top screen cast to GalleryViewController, or nullptr when the top is something else, so the
// same call finds the gallery and checks its absence.
GalleryViewController* gallery(TestApp& t) { return dynamic_cast<GalleryViewController*>(t.topScreen()); }

// A plugin call as the page makes it, with no app launched.
platform::ui::InvokedUrlCommand call(const std::string& service, const std::string& action, const json& args) {
    // Builds the command as the page would send it, with a callback id made from the service name.
    return {service + "-callback", service, action, args};
}

// ---- what each action hands the gallery (pure) ----

TEST(GalleryLaunch, OpenImageHandsIndexUrlsAndTitleOnly) {
    // The arguments are the start index as a string, a comma-separated list of locations and a
    // title.
    auto launch =
        plugins::parseOpenImage(call("OpenImageShow", "openImage", json{"2", "a.jpg,b.jpg,c.jpg", "My Photos"}));
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->clickedIndex, 2);
    EXPECT_EQ(launch->galleryImages, (Strings{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(launch->appName, "My Photos");
    // The remaining fields stay empty, as the plain initialiser leaves them.
    EXPECT_EQ(launch->nibName, "") << "the plain initialiser";
    EXPECT_FALSE(launch->tagComment_);
    EXPECT_FALSE(launch->likeCount);
    EXPECT_FALSE(launch->commentCount);
    EXPECT_FALSE(launch->photoShare);
    // Too few arguments: nothing opens.
    EXPECT_FALSE(plugins::parseOpenImage(call("OpenImageShow", "openImage", json{"2", "a.jpg"})));
    // Below its argument count each action gives nothing: openImage with two, getToken with four
    // and the captions action with six.
    EXPECT_FALSE(plugins::parseGetToken(call("PushToken", "getToken", json{"0", "a.jpg", "T", "photopage"})));
    EXPECT_FALSE(plugins::parseGetInstagramData(
        call("PushToken", "getInstagramData", json{"0", "a.jpg", "T", "photopage", "c", "1"})));
}

// Only the exact lower-case "textpage" drops the last location; "" splits into one empty piece,
// which that rule removes, and empty pieces between commas are kept.
TEST(GalleryLaunch, ATextPageDropsTheLastUrlOtherPagesKeepAll) {
    struct Case {
        std::string urls;
        std::string pageType;
        Strings expected;
    } cases[] = {
        {"a.jpg,b.jpg,c.jpg", "textpage", {"a.jpg", "b.jpg"}},
        {"a.jpg", "textpage", {}},
        {"", "textpage", {}},
        {"a.jpg,b.jpg,c.jpg", "photopage", {"a.jpg", "b.jpg", "c.jpg"}},
        {"a.jpg,b.jpg", "TextPage", {"a.jpg", "b.jpg"}},  // letter case counts
        {"a.jpg,,b.jpg,", "photopage", {"a.jpg", "", "b.jpg", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.urls + " " + c.pageType);
        auto launch =
            plugins::parseGetToken(call("PushToken", "getToken", json{"0", c.urls, "Album", c.pageType, "Off"}));
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->galleryImages, c.expected);
        EXPECT_EQ(launch->appName, "Album");
        EXPECT_EQ(launch->photoShare, "Off");
        EXPECT_FALSE(launch->likeCount);
    }
}

TEST(GalleryLaunch, GetTokenPassesTheShareFlagAsTheScreenGetsIt) {
    // A string flag is passed on as it is, even when empty, while JSON null gives no flag at all.
    for (const auto& [flag, expected] : std::vector<std::pair<json, std::optional<std::string>>>{
             {json("On"), "On"}, {json(""), ""}, {json(nullptr), std::nullopt}}) {
        auto launch =
            plugins::parseGetToken(call("PushToken", "getToken", json{"0", "a.jpg", "Album", "photopage", flag}));
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->photoShare, expected) << flag.dump();
    }
}

// Arguments 4 to 6 (counting from 0) are split on the separator string with its comma; a last
// piece lacking the comma keeps the separator, as in "7@#@#@#".
TEST(GalleryLaunch, InstagramDataHandsCaptionsLikesAndCommentsAndATextPageKeepsThemWhole) {
    for (const char* pageType : {"textpage", "photopage"}) {
        SCOPED_TRACE(pageType);
        auto launch = plugins::parseGetInstagramData(
            call("PushToken", "getInstagramData",
                 json{"1", "a.jpg,b.jpg,c.jpg", "Insta", pageType, "sun@#@#@#,sea@#@#@#,@#@#@#",
                      "3@#@#@#,0@#@#@#,9@#@#@#", "12@#@#@#,5@#@#@#,7@#@#@#"}));
        ASSERT_TRUE(launch);
        bool text = std::string(pageType) == "textpage";
        // Only the locations are shortened on a text page, not the captions or counts.
        EXPECT_EQ(launch->galleryImages, (text ? Strings{"a.jpg", "b.jpg"} : Strings{"a.jpg", "b.jpg", "c.jpg"}));
        EXPECT_EQ(launch->clickedIndex, 1);
        EXPECT_EQ(launch->appName, "Insta");
        EXPECT_EQ(launch->tagComment_, (Strings{"sun", "sea", "@#@#@#"}));
        // Likes come from argument 6 and comments from argument 5.
        EXPECT_EQ(launch->likeCount, (Strings{"12", "5", "7@#@#@#"}));    // argument 6
        EXPECT_EQ(launch->commentCount, (Strings{"3", "0", "9@#@#@#"}));  // argument 5
        EXPECT_FALSE(launch->photoShare);
    }
}

// Leading spaces and a sign are accepted, reading stops at the first non-digit, no digits give 0,
// and values beyond the 64-bit range clamp to its limits.
TEST(GalleryLaunch, TheStartIndexIsTheLeadingWholeNumberOfTheArgument) {
    struct Case {
        json value;
        std::int64_t expected;
    } cases[] = {{"7", 7},
                 {json(3), 3},
                 {" -1", -1},
                 {"+4", 4},
                 {"2.9", 2},
                 {json(2.9), 2},
                 {"12abc", 12},
                 {"abc", 0},
                 {"", 0},
                 {json(nullptr), 0},
                 {"99999999999999999999", INT64_MAX},
                 {"-99999999999999999999", INT64_MIN}};
    for (const auto& c : cases) {
        auto launch = plugins::parseOpenImage(call("OpenImageShow", "openImage", json::array({c.value, "a.jpg", "T"})));
        ASSERT_TRUE(launch) << c.value.dump();
        EXPECT_EQ(launch->clickedIndex, c.expected) << c.value.dump();
    }
}

// ---- the running app ----

TEST(GalleryActions, EachActionPresentsTheGalleryOnTheMainScreenAndAnswersNothing) {
    // Each case uses a fresh app, so one gallery cannot block the next.
    struct Case {
        std::string service, action;
        json args;
        Strings images;
    } cases[] = {
        {"OpenImageShow", "openImage", json{"2", "a.jpg,b.jpg,c.jpg", "My Photos"}, {"a.jpg", "b.jpg", "c.jpg"}},
        {"PushToken", "getToken", json{"0", "a.jpg,b.jpg", "Album", "textpage", "Off"}, {"a.jpg"}},
        {"PushToken", "getInstagramData", json{"0", "a.jpg", "Insta", "photopage", "c", "1", "2"}, {"a.jpg"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.action);
        TestApp t(pluginApp());
        t.clearEvents();
        exec(t, c.service, c.action, c.args);
        auto* g = gallery(t);
        ASSERT_NE(g, nullptr);
        EXPECT_EQ(g->presentingViewController(), static_cast<platform::ui::ViewController*>(&t.mainScreen()));
        EXPECT_EQ(g->imageLocations(), c.images);
        // No action answers the page, whatever it shows.
        EXPECT_TRUE(callsStartingWith(t, "tovimarBridge").empty()) << "no action answers through the bridge";
    }
}

TEST(GalleryActions, TheBackButtonClosesTheGalleryAndTellsThePageNothing) {
    TestApp t(pluginApp());
    exec(t, "OpenImageShow", "openImage", json{"0", "a.jpg", "Title"});
    auto* g = gallery(t);
    ASSERT_NE(g, nullptr);
    // Events are cleared after opening, so only what the back button causes is counted.
    t.clearEvents();
    g->backButtonClicked();
    // runUntilIdle lets the dismissal finish before the top screen is checked.
    t.runUntilIdle();
    EXPECT_EQ(gallery(t), nullptr);
    EXPECT_EQ(t.events("dismiss"), Strings{"GalleryViewController"});
    // Closing sends no file path back to the page.
    EXPECT_TRUE(callsStartingWith(t, "setFilePath").empty());
}

TEST(GalleryActions, ASecondGalleryWhileOneIsShownIsRefusedAsThePlatformRefusesIt) {
    TestApp t(pluginApp());
    exec(t, "OpenImageShow", "openImage", json{"0", "a.jpg", "First"});
    exec(t, "OpenImageShow", "openImage", json{"0", "b.jpg", "Second"});
    ASSERT_NE(gallery(t), nullptr);
    // The shown gallery still holds the first call's image, so the second presentation did not
    // replace it.
    EXPECT_EQ(gallery(t)->imageLocations(), Strings{"a.jpg"});
}

// ---- reading the page's arguments ----

TEST(PluginArguments, SplittingKeepsEveryPiece) {
    using plugins::componentsSeparatedByString;
    // Every separator splits, so empty input gives one empty piece, and a comma at either end
    // gives an empty piece there.
    EXPECT_EQ(componentsSeparatedByString("", ","), Strings{""});
    EXPECT_EQ(componentsSeparatedByString("a", ","), Strings{"a"});
    EXPECT_EQ(componentsSeparatedByString(",a,", ","), (Strings{"", "a", ""}));
    // A separator that is several characters long splits only where it occurs whole; the last
    // piece keeps its "@#@#@#" because no comma follows.
    EXPECT_EQ(componentsSeparatedByString("x@#@#@#,y@#@#@#", "@#@#@#,"), (Strings{"x", "y@#@#@#"}));
}

}  // namespace
}  // namespace tovimar::test
