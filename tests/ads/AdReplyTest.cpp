// The reply of the ad server: what each reply makes the banner do, how the ad
// is shown and replaced, what the host hears, and the refresh timer.

#include <gtest/gtest.h>

#include "AdsTestSupport.h"
#include "ads/AdReply.h"
#include "platform/services/Device.h"
#include "platform/ui/Animation.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/WebView.h"

namespace tovimar::test {
namespace {

using ads::ReplyAction;
using platform::ui::Rect;
using platform::ui::Size;

// ---- the choice, as a pure function ----

struct ChoiceCase {
    // One table row: the reply text, the ad type and device kind asked for, and what chooseReply
    // must return. The failure text and code are compared only on Fail rows, and adSize only on
    // ShowHtml rows.
    const char* name;
    // An empty reply does not parse, so the test passes chooseReply a null document, which gives
    // the same unreadable-reply failure (code 1) as a body that is not XML.
    std::string reply;  // empty: no document
    const char* adType;
    bool tablet;
    ReplyAction action;
    std::string failure;
    int code;
    bool refresh;
    // The expected ad size: 320x50 for a phone banner or text ad, 728x90 on a tablet, and the
    // whole 375x667 screen the test passes for a phone interstitial.
    Size adSize;
};

class ReplyChoices : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(ReplyChoices, FollowTheRootAndItsType) {
    const auto& c = GetParam();
    auto doc = platform::parseXmlDocument(c.reply);
    // The screen is fixed at 375x667, so the phone interstitial row expects exactly that size. A
    // failed parse is passed as null rather than as an empty document.
    auto choice = ads::chooseReply(doc ? &*doc : nullptr, c.adType, Size{375, 667}, c.tablet);
    EXPECT_EQ(choice.action, c.action);
    EXPECT_EQ(choice.refresh, c.refresh);
    // Failure text and code carry no meaning for the other actions, so only Fail rows check them.
    if (c.action == ReplyAction::Fail) {
        EXPECT_EQ(choice.failure, c.failure);
        EXPECT_EQ(choice.code, c.code);
    }
    if (c.action == ReplyAction::ShowHtml) {
        EXPECT_EQ(choice.adSize, c.adSize);
    }
}

// Codes by cause: 1 unreadable, 2 noAd, 3 error root, 4 empty page, 5 type 'error', 6 any other
// type, whose text prints a missing type as '(null)'. The type match is case-sensitive, so
// 'Banner' fails. A missing htmlString shows a blank page, but an empty one fails with the root's
// own text. An untyped ad asked for as vast plays a video. The refresh stays on only in the banner
// rows with an error root, an empty page or a page to show.
INSTANTIATE_TEST_SUITE_P(
    Replies, ReplyChoices,
    ::testing::Values(
        ChoiceCase{"NotXml", "ad server down", "banner", false, ReplyAction::Fail, ads::kUnreadableReply, 1, false, {}},
        ChoiceCase{"NoBody", "", "banner", false, ReplyAction::Fail, ads::kUnreadableReply, 1, false, {}},
        ChoiceCase{"ErrorRoot", "<error>Publisher unknown</error>", "banner", false, ReplyAction::Fail,
                   "Publisher unknown", 3, true, {}},
        ChoiceCase{"NoAd", "<ad type='noAd'/>", "banner", false, ReplyAction::Fail, "No inventory for ad request", 2,
                   false, {}},
        ChoiceCase{"ErrorType", "<ad type='error'/>", "banner", false, ReplyAction::Fail, "Unknown error", 5, false,
                   {}},
        ChoiceCase{"NoType", "<ad/>", "banner", false, ReplyAction::Fail, "Unknown ad type '(null)'", 6, false, {}},
        ChoiceCase{"OtherType", "<ad type='Banner'/>", "banner", false, ReplyAction::Fail, "Unknown ad type 'Banner'",
                   6, false, {}},
        ChoiceCase{"EmptyPage", "<ad type='banner'>root text<htmlString></htmlString></ad>", "banner", false,
                   ReplyAction::Fail, "root text", 4, true, {}},
        ChoiceCase{"MissingPageIsBlank", "<ad type='banner'/>", "banner", false, ReplyAction::ShowHtml, "", 0, true,
                   {320, 50}},
        ChoiceCase{"TextAd", "<ad type='textAd'><htmlString>t</htmlString></ad>", "banner", false,
                   ReplyAction::ShowHtml, "", 0, true, {320, 50}},
        ChoiceCase{"TabletBanner", "<ad type='banner'><htmlString>b</htmlString></ad>", "banner", true,
                   ReplyAction::ShowHtml, "", 0, true, {728, 90}},
        ChoiceCase{"Interstitial", "<ad type='interstitial'><htmlString>i</htmlString></ad>", "interstitial", false,
                   ReplyAction::ShowHtml, "", 0, false, {375, 667}},
        ChoiceCase{"TabletInterstitial", "<ad type='interstitial'/>", "interstitial", true, ReplyAction::ShowHtml, "",
                   0, false, {728, 90}},
        ChoiceCase{"Video", "<ad><htmlString>http://v.test/a.mp4</htmlString></ad>", "vast", false,
                   ReplyAction::PlayVideo, "", 0, false, {}},
        ChoiceCase{"VideoError", "<error>none</error>", "vast", false, ReplyAction::Fail, "none", 3, false, {}},
        ChoiceCase{"VideoNotXml", "{", "vast", false, ReplyAction::Fail, ads::kUnreadableReply, 1, false, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Click settings are read from the child elements even when the reply carries no ad, so a noAd
// reply still sets them.
TEST(ReplyChoice, ClickSettingsComeFromTheChildren) {
    auto doc = platform::parseXmlDocument(
        "<ad type='noAd'><clicktype>inapp</clicktype><clickurl>http://c.test/x</clickurl><scale>yes</scale>"
        "<skippreflight>yes</skippreflight></ad>");
    auto choice = ads::chooseReply(&*doc, "banner", Size{375, 667}, false);
    ASSERT_TRUE(choice.click);
    EXPECT_FALSE(choice.click->leavesApp);
    EXPECT_EQ(choice.click->url, "http://c.test/x");
    EXPECT_TRUE(choice.click->scalesPageToFit);
    EXPECT_TRUE(choice.click->skipPreflight);

    // Values are matched exactly: 'InApp' is not 'inapp', so the click leaves the app. An empty
    // clickurl gives no url at all, and a missing scale element gives false.
    doc = platform::parseXmlDocument("<ad type='banner'><clicktype>InApp</clicktype><clickurl></clickurl></ad>");
    choice = ads::chooseReply(&*doc, "banner", Size{375, 667}, false);
    EXPECT_TRUE(choice.click->leavesApp) << "compared exactly";
    EXPECT_FALSE(choice.click->url) << "an empty address keeps the previous one";
    EXPECT_FALSE(choice.click->scalesPageToFit);
}

TEST(ReplyChoice, InterstitialPageCentresTheImage) {
    auto doc = platform::parseXmlDocument(
        "<ad type='interstitial'><htmlString><![CDATA[<div><a href='c'><img src='i.png'></a></div>]]></htmlString>"
        "<ad_width>300</ad_width></ad>");
    auto choice = ads::chooseReply(&*doc, "interstitial", Size{375, 667}, false);
    // The ad's markup is wrapped in a table layout sized to the 375x667 screen, with each size
    // printed to six decimals. The image width is ad_width less 20, so 300 gives 280px, and a
    // zero-width space follows the closing html tag.
    EXPECT_EQ(choice.html,
              "<html><head><style type='text/css'>html, body {height: 667.000000;margin: 0;padding: 0;width: "
              "375.000000}a{display: table-cell;vertical-align: middle;}img{width:280px;border: 4px solid #f6f6f6}div{ "
              "display: table; height: 667.000000; text-align: center;vertical-align: middle;width:  375.000000;}"
              "</style></head><div><a href='c'><img src='i.png'></a></div></html>\u200B");
}

// adWidth is the ad_width text, if there is one; imageWidth is what interstitialImageWidth returns
// for a 375-wide screen.
struct WidthCase {
    std::optional<std::string> adWidth;
    int imageWidth;
};

class InterstitialWidths : public ::testing::TestWithParam<WidthCase> {};

TEST_P(InterstitialWidths, AreTheAdWidthLess20OrHalfTheScreen) {
    EXPECT_EQ(ads::interstitialImageWidth(GetParam().adWidth, 375), GetParam().imageWidth);
}

// An ad no wider than the screen gives its width less 20 (300 gives 280, 375 gives 355). A wider
// ad gives half the screen less 20, truncated: 375/2 - 20 = 167.5, so 167. Missing or unreadable
// text counts as 0 and gives -20. Leading blanks and a trailing 'px' are accepted (' 120px' gives
// 100). A huge positive value counts as wider than the screen; a huge negative one gives
// INT32_MIN.
INSTANTIATE_TEST_SUITE_P(Widths, InterstitialWidths,
                         ::testing::Values(WidthCase{std::string("300"), 280}, WidthCase{std::string("375"), 355},
                                           WidthCase{std::string("376"), 167}, WidthCase{std::nullopt, -20},
                                           WidthCase{std::string(" 120px"), 100}, WidthCase{std::string("abc"), -20},
                                           WidthCase{std::string("99999999999"), 167},
                                           WidthCase{std::string("-99999999999"), INT32_MIN}));

// ---- the display ----

TEST(AdReply, TheFirstAdIsShownUnderItsCoverAndReportedOnce) {
    // The reply is queued before the banner is made, and w.banner returns only after that first
    // reply has been handled, so its effects can be checked right away.
    AdWorld w;
    w.reply(bannerReply("<b>Buy</b>"));
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    auto banner = w.banner(delegate);
    // The first load is reported once, and the report names the orientation.
    EXPECT_EQ(delegate->loaded, std::vector<std::string>{"portrait"});
    EXPECT_TRUE(banner->isBannerLoaded());
    // The ad's web view sits under a cover button and ignores touches itself, so a tap lands on
    // the cover.
    ASSERT_EQ(kinds(*banner), (std::vector<std::string>{"WebView", "Button"}));
    auto* web = dynamic_cast<platform::ui::WebView*>(banner->subviews()[0].get());
    EXPECT_EQ(web->content(), "<b>Buy</b>");
    EXPECT_FALSE(web->userInteractionEnabled());
    EXPECT_FALSE(web->opaque);
    EXPECT_EQ(web->frame(), Rect(0, 0, 320, 50));
    auto* cover = dynamic_cast<platform::ui::Button*>(banner->subviews()[1].get());
    // The banner is 375 wide, so its centre x of 187.5 is expected rounded to 188, while the cover
    // keeps the ad's own 320x50 size.
    EXPECT_EQ(cover->center(), (platform::ui::Point{188, 25})) << "centred in the banner, rounded";
    EXPECT_EQ(cover->frame().size, (Size{320, 50}));
    EXPECT_DOUBLE_EQ(cover->alpha(), 0.47);
    ASSERT_TRUE(cover->image(platform::ui::ControlState::Highlighted));
    EXPECT_EQ(cover->image(platform::ui::ControlState::Highlighted)->size, (Size{320, 50}));
    // After an ad is shown, the banner asks for a new one every 10 seconds.
    EXPECT_EQ(banner->refreshInterval(), 10);
    EXPECT_TRUE(banner->refreshTimerActive());

    // The next ad, 10 seconds later, flips in over it without a second report.
    w.reply(bannerReply("<b>Sell</b>"));
    // The animations are counted before the refresh, so the two that the refresh records can be
    // found by index.
    std::size_t animations = platform::ui::recordedAnimations().size();
    // Moving the clock 10 seconds fires the timer, which sends the second request and receives the
    // Sell reply.
    w.app.advance(10);
    EXPECT_EQ(w.adRequests().size(), 2u);
    EXPECT_EQ(delegate->loaded.size(), 1u);
    ASSERT_EQ(kinds(*banner), (std::vector<std::string>{"WebView", "Button"}));
    EXPECT_EQ(dynamic_cast<platform::ui::WebView*>(banner->subviews()[0].get())->content(), "<b>Sell</b>");
    // After the refresh the banner's frame sits at x 27.5 and keeps its 375x50 size.
    EXPECT_EQ(banner->frame(), Rect(27.5, 617, 375, 50));
    const auto& recorded = platform::ui::recordedAnimations();
    // The first animation the refresh records lasts 1.5 seconds, and the one after it is the flip
    // transition.
    ASSERT_GE(recorded.size(), animations + 2);
    EXPECT_DOUBLE_EQ(recorded[animations].duration, 1.5);
    EXPECT_EQ(recorded[animations + 1].transition, "flip") << "refresh animation 1 flips from the left";
}

TEST(AdReply, FailuresLeaveTheShownAdAndClearTheLoadedFlag) {
    AdWorld w;
    // The first reply gives the tap-through address a; the next reply changes it to b even though
    // it carries no ad.
    w.reply(bannerReply("<i>first</i>", "<clickurl>http://click.test/a</clickurl>"));
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    auto banner = w.banner(delegate);
    ASSERT_TRUE(banner->isBannerLoaded());

    w.reply("<ad type=\"noAd\"><clickurl>http://click.test/b</clickurl></ad>");
    w.app.advance(10);
    ASSERT_EQ(delegate->failures.size(), 1u);
    // Failures go to the delegate with the domain 'Brezmont' and the code chooseReply gives for
    // noAd, 2.
    EXPECT_EQ(delegate->failures[0].domain, "Brezmont");
    EXPECT_EQ(delegate->failures[0].code, 2);
    EXPECT_EQ(delegate->failures[0].description, "No inventory for ad request");
    EXPECT_FALSE(banner->isBannerLoaded());
    EXPECT_EQ(dynamic_cast<platform::ui::WebView*>(banner->subviews()[0].get())->content(), "<i>first</i>");
    EXPECT_EQ(banner->tapThroughURL(), "http://click.test/b") << "a reply's click address counts even without an ad";

    // A later ad without a click address keeps the last one.
    w.reply(bannerReply("<i>third</i>"));
    w.app.advance(10);
    EXPECT_EQ(banner->tapThroughURL(), "http://click.test/b");
    // The third reply replaces the page that is shown, but it is not the view's first ad.
    EXPECT_EQ(dynamic_cast<platform::ui::WebView*>(banner->subviews()[0].get())->content(), "<i>third</i>");
    EXPECT_EQ(delegate->loaded.size(), 1u) << "only the first ad of a view is reported";
}

TEST(AdReply, AnAdArrivingWhileTheDeviceLiesFlatIsNotReported) {
    AdWorld w;
    w.reply(bannerReply());
    // Face up is set before the banner exists, so the first ad arrives while the device lies flat.
    w.app.env().device().setOrientation(platform::Orientation::FaceUp);
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    auto banner = w.banner(delegate);
    EXPECT_TRUE(banner->isBannerLoaded());
    EXPECT_TRUE(delegate->loaded.empty());
}

TEST(AdReply, AReplyThatIsNotXmlIsOneFailureAndNoRefresh) {
    AdWorld w;
    // A 500 reply whose body is not XML is reported once, adds no views and never starts the
    // timer, so 30 seconds later there is still only one request.
    w.reply("Internal Server Error", 500);
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    auto banner = w.banner(delegate);
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0].description, "Error parsing xml response from server");
    EXPECT_FALSE(banner->refreshTimerActive());
    EXPECT_TRUE(banner->subviews().empty());
    w.app.advance(30);
    EXPECT_EQ(w.adRequests().size(), 1u);
}

TEST(AdReply, AnErrorRootTriesAgainEvery10Seconds) {
    AdWorld w;
    w.reply("<error>Inventory paused</error>");
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    auto banner = w.banner(delegate);
    ASSERT_EQ(delegate->failures.size(), 1u);
    EXPECT_EQ(delegate->failures[0].description, "Inventory paused");
    // The 10 second period is exact: at 9.9 seconds there is still one request, at 10 there are
    // two, and after 20 more seconds there are four.
    w.app.advance(9.9);
    EXPECT_EQ(w.adRequests().size(), 1u);
    w.app.advance(0.1);
    EXPECT_EQ(w.adRequests().size(), 2u);
    w.app.advance(20);
    EXPECT_EQ(w.adRequests().size(), 4u);
}

TEST(AdReply, NoRefreshWhileTheAppIsInactive) {
    AdWorld w;
    w.reply(bannerReply());
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    auto banner = w.banner(delegate);
    // Going to the background stops the timer, so a minute passes without a request. Coming back
    // restarts it, and the next request then waits a full 10 seconds.
    w.app.application().enterBackground();
    EXPECT_FALSE(banner->refreshTimerActive());
    w.app.advance(60);
    EXPECT_EQ(w.adRequests().size(), 1u);
    w.app.application().enterForeground();
    EXPECT_TRUE(banner->refreshTimerActive());
    w.app.advance(10);
    EXPECT_EQ(w.adRequests().size(), 2u);
}

TEST(AdReply, AZeroSizedHostTakesTheAdsSizeWithItsViewsCentred) {
    AdWorld w;
    w.reply("<ad type='interstitial'><htmlString>i</htmlString><ad_width>300</ad_width></ad>");
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    delegate->adType = "interstitial";
    // A 0x0 frame makes the banner take the interstitial's size, the 375x667 screen, so its centre
    // (187.5, 333.5) is expected rounded to (188, 334).
    auto banner = w.banner(delegate, Rect(0, 0, 0, 0));
    EXPECT_EQ(banner->bounds(), Rect(0, 0, 375, 667));
    ASSERT_EQ(kinds(*banner), (std::vector<std::string>{"WebView", "Button"}));
    EXPECT_EQ(banner->subviews()[1]->center(), (platform::ui::Point{188, 334})) << "the cover, centred as the bounds change";
    // After a translation on the banner, every subview's centre is still (188, 334).
    banner->setTransform(platform::ui::AffineTransform::translation(0, 5));
    for (const auto& v : banner->subviews()) EXPECT_EQ(v->center(), (platform::ui::Point{188, 334}));
}

TEST(AdReply, TheImageAReplyNamesIsKept) {
    AdWorld w;
    // A 2x3 image of 24 bytes, four per pixel and all 255, is encoded as PNG and served by the
    // test server.
    auto png = platform::ui::Image::fromPixels(2, 3, std::vector<unsigned char>(24, 255))->pngData();
    w.server.reply("/banner.png", {200, *png, "image/png", {}});
    // The reply names the image by its address on the test server; the banner keeps the image it
    // gets there, at its 2x3 size.
    w.reply(bannerReply("b", "<imageurl>" + w.server.url("/banner.png") + "</imageurl>"));
    auto banner = w.banner(std::make_shared<RecordingBannerDelegate>());
    ASSERT_TRUE(banner->bannerImage());
    EXPECT_EQ(banner->bannerImage()->size, (Size{2, 3}));
    EXPECT_TRUE(banner->isBannerLoaded());
}

TEST(AdReply, AnAdsPageNeverReachesTheRouter) {
    AdWorld w;
    w.reply(bannerReply());
    auto delegate = std::make_shared<RecordingBannerDelegate>();
    // The delegate refuses to let the click-through begin, so following a link below fails.
    delegate->shouldBegin = false;
    auto banner = w.banner(delegate);
    auto* web = dynamic_cast<platform::ui::WebView*>(banner->subviews()[0].get());
    // Events are cleared first, so any page call counted below comes from the ad's own page.
    w.app.clearEvents();
    // The ad's web view refuses both a command scheme and a file URL and makes no page call for
    // them.
    EXPECT_FALSE(web->navigate("copytext:secret", platform::ui::NavigationType::Other));
    EXPECT_FALSE(web->navigate("file:///etc/passwd", platform::ui::NavigationType::Other));
    EXPECT_TRUE(w.app.pageCalls().empty());
    // A link the page follows is the ad's click-through (here forbidden by the host).
    EXPECT_FALSE(web->navigate("http://click.test/page"));
    // The http link makes the banner ask the delegate once whether the click-through may begin.
    EXPECT_EQ(delegate->beginAsked.size(), 1u);
}

}  // namespace
}  // namespace tovimar::test
