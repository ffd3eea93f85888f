// The gallery actions of OpenImageShow and PushToken: what each hands to the
// gallery screen, how arguments are read, and the screen's own least part
// (presentation and its back button).

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "app/Plugins/PluginArguments.h"
#include "photos/GalleryViewController.h"

namespace tovimar::test {
namespace {

using nlohmann::json;
using Strings = std::vector<std::string>;

GalleryViewController* gallery(TestApp& t) { return dynamic_cast<GalleryViewController*>(t.topScreen()); }

TEST(GalleryActions, OpenImageHandsIndexUrlsAndTitleAndPresentsOnTheMainScreen) {
    TestApp t(pluginApp());
    t.clearEvents();
    exec(t, "OpenImageShow", "openImage", json{"2", "a.jpg,b.jpg,c.jpg", "My Photos"});
    auto* g = gallery(t);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->presentingViewController(), static_cast<platform::ui::ViewController*>(&t.mainScreen()));
    EXPECT_EQ(g->clickedIndex, 2);
    EXPECT_EQ(g->galleryImages, (Strings{"a.jpg", "b.jpg", "c.jpg"}));
    EXPECT_EQ(g->appName, "My Photos");
    EXPECT_FALSE(g->tagComment_);
    EXPECT_FALSE(g->likeCount);
    EXPECT_FALSE(g->commentCount);
    EXPECT_FALSE(g->photoShare);
    EXPECT_TRUE(callsStartingWith(t, "tovimarBridge").empty()) << "no action answers through the bridge";
}

struct TokenCase {
    const char* name;
    std::string urls;
    std::string pageType;
    Strings expected;
};

class GetToken : public ::testing::TestWithParam<TokenCase> {};

TEST_P(GetToken, ATextPageDropsTheLastUrlOtherPagesKeepAll) {
    const auto& c = GetParam();
    TestApp t(pluginApp());
    exec(t, "PushToken", "getToken", json{"0", c.urls, "Album", c.pageType, "Off"});
    auto* g = gallery(t);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->galleryImages, c.expected);
    EXPECT_EQ(g->appName, "Album");
    EXPECT_EQ(g->photoShare, "Off");
    EXPECT_FALSE(g->likeCount);
}

INSTANTIATE_TEST_SUITE_P(
    PageTypes, GetToken,
    ::testing::Values(TokenCase{"TextPageOfThree", "a.jpg,b.jpg,c.jpg", "textpage", {"a.jpg", "b.jpg"}},
                      TokenCase{"TextPageOfOne", "a.jpg", "textpage", {}},
                      TokenCase{"TextPageOfNothing", "", "textpage", {}},
                      TokenCase{"PhotoPage", "a.jpg,b.jpg,c.jpg", "photopage", {"a.jpg", "b.jpg", "c.jpg"}},
                      TokenCase{"CaseCounts", "a.jpg,b.jpg", "TextPage", {"a.jpg", "b.jpg"}},
                      TokenCase{"EmptyPieceKept", "a.jpg,,b.jpg,", "photopage", {"a.jpg", "", "b.jpg", ""}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(GalleryActions, GetTokenPassesTheShareFlagAsTheScreenGetsIt) {
    for (const auto& [flag, expected] : std::vector<std::pair<json, std::optional<std::string>>>{
             {json("On"), "On"}, {json(""), ""}, {json(nullptr), std::nullopt}}) {
        TestApp t(pluginApp());
        exec(t, "PushToken", "getToken", json{"0", "a.jpg", "Album", "photopage", flag});
        ASSERT_NE(gallery(t), nullptr);
        EXPECT_EQ(gallery(t)->photoShare, expected) << flag.dump();
    }
}

TEST(GalleryActions, InstagramDataHandsCaptionsLikesAndCommentsAndATextPageKeepsThemWhole) {
    for (const char* pageType : {"textpage", "photopage"}) {
        SCOPED_TRACE(pageType);
        TestApp t(pluginApp());
        exec(t, "PushToken", "getInstagramData",
             json{"1", "a.jpg,b.jpg,c.jpg", "Insta", pageType, "sun@#@#@#,sea@#@#@#,@#@#@#", "3@#@#@#,0@#@#@#,9@#@#@#",
                  "12@#@#@#,5@#@#@#,7@#@#@#"});
        auto* g = gallery(t);
        ASSERT_NE(g, nullptr);
        bool text = std::string(pageType) == "textpage";
        EXPECT_EQ(g->galleryImages, (text ? Strings{"a.jpg", "b.jpg"} : Strings{"a.jpg", "b.jpg", "c.jpg"}));
        EXPECT_EQ(g->clickedIndex, 1);
        EXPECT_EQ(g->appName, "Insta");
        EXPECT_EQ(g->tagComment_, (Strings{"sun", "sea", "@#@#@#"}));
        EXPECT_EQ(g->likeCount, (Strings{"12", "5", "7@#@#@#"}));    // argument 6
        EXPECT_EQ(g->commentCount, (Strings{"3", "0", "9@#@#@#"}));  // argument 5
        EXPECT_FALSE(g->photoShare);
    }
}

TEST(GalleryActions, TheBackButtonClosesTheGalleryAndTellsThePageNothing) {
    TestApp t(pluginApp());
    exec(t, "OpenImageShow", "openImage", json{"0", "a.jpg", "Title"});
    auto* g = gallery(t);
    ASSERT_NE(g, nullptr);
    t.clearEvents();
    g->backButtonClicked();
    t.runUntilIdle();
    EXPECT_EQ(gallery(t), nullptr);
    EXPECT_EQ(t.events("dismiss"), Strings{"GalleryViewController"});
    EXPECT_TRUE(callsStartingWith(t, "setFilePath").empty());
}

TEST(GalleryActions, ASecondGalleryWhileOneIsShownIsRefusedAsThePlatformRefusesIt) {
    TestApp t(pluginApp());
    exec(t, "OpenImageShow", "openImage", json{"0", "a.jpg", "First"});
    exec(t, "OpenImageShow", "openImage", json{"0", "b.jpg", "Second"});
    ASSERT_NE(gallery(t), nullptr);
    EXPECT_EQ(gallery(t)->appName, "First");
}

// ---- reading the page's arguments ----

struct IndexCase {
    json value;
    std::int64_t expected;
};

class StartIndex : public ::testing::TestWithParam<IndexCase> {};

TEST_P(StartIndex, IsTheLeadingWholeNumberOfTheArgument) {
    TestApp t(pluginApp());
    exec(t, "OpenImageShow", "openImage", json::array({GetParam().value, "a.jpg", "T"}));
    ASSERT_NE(gallery(t), nullptr);
    EXPECT_EQ(gallery(t)->clickedIndex, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Values, StartIndex,
                         ::testing::Values(IndexCase{"7", 7}, IndexCase{json(3), 3}, IndexCase{" -1", -1},
                                           IndexCase{"+4", 4}, IndexCase{"2.9", 2}, IndexCase{json(2.9), 2},
                                           IndexCase{"12abc", 12}, IndexCase{"abc", 0}, IndexCase{"", 0},
                                           IndexCase{json(nullptr), 0}, IndexCase{"99999999999999999999", INT64_MAX},
                                           IndexCase{"-99999999999999999999", INT64_MIN}));

TEST(PluginArguments, SplittingKeepsEveryPiece) {
    using plugins::componentsSeparatedByString;
    EXPECT_EQ(componentsSeparatedByString("", ","), Strings{""});
    EXPECT_EQ(componentsSeparatedByString("a", ","), Strings{"a"});
    EXPECT_EQ(componentsSeparatedByString(",a,", ","), (Strings{"", "a", ""}));
    EXPECT_EQ(componentsSeparatedByString("x@#@#@#,y@#@#@#", "@#@#@#,"), (Strings{"x", "y@#@#@#"}));
}

}  // namespace
}  // namespace tovimar::test
