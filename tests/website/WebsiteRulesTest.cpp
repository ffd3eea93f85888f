// The website commands' pure rules: how a payload is cut, how the address is
// made, the inset by layout and header, and the frames of the website and
// web-map views.

#include <gtest/gtest.h>

#include "router/WebsiteCommands.h"

namespace tovimar::test {
namespace {

using platform::ui::Rect;
using router::website::WebsiteCommand;
using W = WebsiteCommand;

// Each row gives a command, a URL, and the expected title, bottomhide, address and flag. "@@@@@"
// starts the flag, "$$@@$$" clears title, and "$$@@@@$$" sets bottomhide; both "$$" markers also
// end the address.
TEST(WebsitePayload, FormsByMarker) {
    struct Case {
        WebsiteCommand command;
        const char* url;
        bool title, bottomhide;
        const char* address;
        std::optional<std::string> flag;
    };
    const Case cases[] = {
        {W::Websites, "websites:http://a.test/x", true, false, "http://a.test/x", std::nullopt},
        {W::Websites, "websites:http://a.test/x@@@@@true", true, false, "http://a.test/x", "true"},
        {W::Websites, "websites:http://a.test/x@@@@@no$$@@$$", false, false, "http://a.test/x", "no"},
        {W::Websites, "websites:http://a.test/x$$@@$$junk$$@@@@$$", false, true, "http://a.test/x", std::nullopt},
        {W::Websites, "websites:http://a.test/x$$@@@@$$", true, true, "http://a.test/x", std::nullopt},
        // A bottom marker before the no-header marker does not set bottomhide.
        {W::Websites, "websites:a.test$$@@@@$$x$$@@$$", false, false, "a.test", std::nullopt},
        // A second marker ends the address part.
        {W::Websites, "websites:a.test/sites:b", true, false, "a.test/", std::nullopt},
        {W::CodePage, "codepage:http://a.test/y$$@@@@$$more", true, true, "http://a.test/y", std::nullopt},
        // "@@@@@" means nothing to codepage.
        {W::CodePage, "codepage:a@@@@@b", true, false, "a@@@@@b", std::nullopt},
        // authenticatewebsites: "@@@@@" ends the address and sets bottomhide.
        {W::AuthenticateWebsites, "authenticatewebsites:http://p.test/a@@@@@x", true, true, "http://p.test/a",
         std::nullopt},
        {W::AuthenticateWebsites, "authenticatewebsites:http://p.test/a@@@@@x$$@@$$y", false, false,
         "http://p.test/a@@@@@x", std::nullopt},
        {W::AuthenticateWebsites, "authenticatewebsites:http://p.test/a$$@@$$$$@@@@$$", false, true, "http://p.test/a",
         std::nullopt},
    };
    // SCOPED_TRACE labels each failure with the URL of its row, because every row runs through the
    // same assertions.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto p = router::website::websitePayload(c.command, c.url);
        ASSERT_TRUE(p);
        EXPECT_EQ(p->title, c.title);
        EXPECT_EQ(p->bottomhide, c.bottomhide);
        EXPECT_EQ(p->addressPart, c.address);
        EXPECT_EQ(p->flag, c.flag);
    }
    // A URL whose scheme does not match the command gives no payload at all.
    EXPECT_FALSE(router::website::websitePayload(W::Websites, "codepage:x"));
}

TEST(WebsitePayload, AddressForms) {
    // The sports calendar address is passed to websitesAddress as a parameter, and one row below
    // checks its special case.
    const std::string sports = "sports@group.v.calendar.google.com";
    struct Case {
        const char* url;
        std::optional<std::string> address;
    };
    // The flag decides the decoding: with "true" only %23 is turned back into "#", with any other
    // flag %23 is restored and then the rest is decoded, and with no flag everything is decoded.
    // Non-ASCII text is escaped again afterwards.
    const Case cases[] = {
        // "true": only "%23" restored, nothing else decoded.
        {"websites:http://a.test/p%20q%23top@@@@@true", "http://a.test/p%20q#top"},
        // Another flag: "%23" restored, then decoded.
        {"websites:http://a.test/p%20q%23top@@@@@false", "http://a.test/p q#top"},
        // No flag: decoded; "%23" becomes "#" by the decoding.
        {"websites:http://a.test/p%20q", "http://a.test/p q"},
        {"websites:http://a.test/%23x", "http://a.test/#x"},
        // The sports calendar keeps its other escapes decoded after "#" is restored.
        {"websites:https://www.google.com/calendar/embed?src=sports@group.v.calendar.google.com%23x%20y",
         "https://www.google.com/calendar/embed?src=sports@group.v.calendar.google.com#x y"},
        // "ä" after decoding: escaped again.
        {"websites:http://a.test/b%C3%A4r", "http://a.test/b%C3%A4r"},
        // Escapes that do not decode: nothing.
        {"websites:http://a.test/%ZZ", std::nullopt},
        {"websites:http://a.test/%FF@@@@@no", std::nullopt},
        // The address before "$$@@@@$$" only.
        {"websites:http://a.test/q$$@@@@$$http://other.test", "http://a.test/q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto p = router::website::websitePayload(W::Websites, c.url);
        ASSERT_TRUE(p);
        // websitesAddress returns nullopt when an escape does not decode, whether or not a flag is
        // present.
        EXPECT_EQ(router::website::websitesAddress(*p, sports), c.address);
    }
}

TEST(WebsitePayload, CodePageHtmlAndAddress) {
    auto html = router::website::websitePayload(W::CodePage,
                                                "codepage:%3Cp%3EisfromService%0Aline%20two%3C/p%3E$$@@@@$$tail");
    ASSERT_TRUE(html);
    // Markup text is decoded with %0A turned into <br/> and is flagged as HTML. An address comes
    // back decoded and without the HTML flag.
    auto content = router::website::codePageContent(*html);
    ASSERT_TRUE(content);
    EXPECT_TRUE(content->html);
    EXPECT_EQ(content->text, "<p>isfromService<br/>line two</p>");

    auto address = router::website::websitePayload(W::CodePage, "codepage:http://a.test/%23frag%20x$$@@@@$$");
    content = router::website::codePageContent(*address);
    ASSERT_TRUE(content);
    EXPECT_FALSE(content->html);
    EXPECT_EQ(content->text, "http://a.test/#frag x");

    auto broken = router::website::websitePayload(W::CodePage, "codepage:isfromService%E0");
    // A trailing escape that does not decode gives no code-page content.
    EXPECT_FALSE(router::website::codePageContent(*broken));
}

TEST(WebsiteInset, ByLayoutHeaderAndCommand) {
    struct Case {
        WebsiteCommand command;
        const char* url;
        bool bottomLayout, banner;
        int inset;
    };
    // Worked numbers: the bottom layout with no markers gives 105, and the bottom marker or
    // another layout gives 45. The no-header marker gives 60 in the bottom layout and 0 elsewhere.
    // A banner adds 115 (45 to 160) only for a flag other than "true" and only with the bottom
    // marker.
    const Case cases[] = {
        {W::Websites, "websites:a", true, false, 105},
        {W::Websites, "websites:a$$@@@@$$", true, false, 45},
        {W::Websites, "websites:a", false, false, 45},
        {W::Websites, "websites:a$$@@$$", false, false, 0},
        {W::Websites, "websites:a$$@@$$", true, false, 60},
        {W::Websites, "websites:a@@@@@true$$@@@@$$", true, true, 45},
        {W::Websites, "websites:a@@@@@no$$@@@@$$", true, true, 160},
        {W::Websites, "websites:a@@@@@no$$@@@@$$", true, false, 45},
        {W::Websites, "websites:a@@@@@no", true, true, 105},
        {W::CodePage, "codepage:a", true, false, 105},
        {W::CodePage, "codepage:a$$@@$$$$@@@@$$", true, false, 0},
        {W::AuthenticateWebsites, "authenticatewebsites:a@@@@@x", true, false, 105},
        {W::AuthenticateWebsites, "authenticatewebsites:a", false, false, 45},
        // 45 - 105 would run the view 60 points past the screen's bottom.
        {W::AuthenticateWebsites, "authenticatewebsites:a$$@@$$", false, false, 0},
        {W::AuthenticateWebsites, "authenticatewebsites:a$$@@$$", true, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto p = router::website::websitePayload(c.command, c.url);
        ASSERT_TRUE(p);
        EXPECT_EQ(router::website::websiteInset(c.command, *p, c.bottomLayout, c.banner), c.inset);
    }
}

TEST(WebsiteFrame, ByOrientationAndSystem) {
    using router::website::ScreenShape;
    struct Case {
        WebsiteCommand command;
        ScreenShape shape;
        bool title;
        int inset;
        Rect frame;
    };
    // Every row obeys the same rule: y is 46 with a title and 0 without, and height is H - inset.
    // For example, 568 - 105 = 463 and 320 - 45 = 275 once the sides are exchanged.
    const Case cases[] = {
        {W::Websites, {320, 568, false, true}, true, 105, Rect(0, 46, 320, 463)},
        {W::Websites, {320, 568, false, true}, false, 0, Rect(0, 0, 320, 568)},
        // Landscape before 8.0: the bounds stay portrait, so they are exchanged.
        {W::Websites, {320, 568, true, false}, true, 45, Rect(0, 46, 568, 275)},
        // From 8.0 the bounds follow the rotation.
        {W::CodePage, {568, 320, true, true}, true, 45, Rect(0, 46, 568, 275)},
        // The protected site always takes the bounds as they are.
        {W::AuthenticateWebsites, {320, 568, true, false}, true, 45, Rect(0, 46, 320, 523)},
    };
    for (const auto& c : cases) {
        // The failure message prints the screen's width and height, because the rows have no URL
        // to trace.
        EXPECT_EQ(router::website::websiteFrame(c.command, c.shape, c.title, c.inset), c.frame)
            << c.shape.W << "x" << c.shape.H;
    }
}

TEST(WebMapFrames, ByScreenAndInset) {
    using router::website::ScreenShape;
    // Portrait iphone4 with inset 57: the map is 480 - 57 = 423 high at y 47, and the footer ends
    // at the screen's bottom (420 + 60).
    auto portrait = router::website::webMapFrames({320, 480, false, true}, 57);
    EXPECT_EQ(portrait.map, Rect(0, 47, 320, 423));
    EXPECT_EQ(portrait.header, Rect(0, 47, 320, 50));
    EXPECT_EQ(portrait.footer, Rect(0, 420, 320, 60));
    EXPECT_FALSE(portrait.button);

    // Tablet with inset 115: the map height and the footer's y are both 1024 - 115 = 909, and the
    // footer is 1024 wide.
    auto tablet = router::website::webMapFrames({768, 1024, false, true}, 115);
    EXPECT_EQ(tablet.map, Rect(0, 47, 768, 909));
    EXPECT_EQ(tablet.footer, Rect(0, 909, 1024, 60));
    EXPECT_EQ(tablet.curAddressLabel, Rect(50, 5, 700, 50));
    EXPECT_EQ(tablet.button, Rect(710, 3, 50, 50));

    auto phone = router::website::webMapFrames({375, 667, false, true}, 57);
    EXPECT_EQ(phone.footer, Rect(0, 602, 667, 70));

    // Landscape: the header is S wide, the footer's y comes from L.
    auto landscape = router::website::webMapFrames({568, 320, true, true}, 115);
    // In landscape the map's height is taken from the short side: 320 - 115 = 205.
    EXPECT_EQ(landscape.map, Rect(0, 47, 568, 205));
    EXPECT_EQ(landscape.header, Rect(0, 48, 320, 50));
    EXPECT_EQ(landscape.footer, Rect(0, 456, 320, 52));
    EXPECT_EQ(landscape.button, Rect(400, 2, 80, 50));
    // A wider landscape screen moves the button right (400 to 475) and places the footer at y 268
    // with the short side 600 as its width.
    auto wide = router::website::webMapFrames({1000, 600, true, true}, 57);
    EXPECT_EQ(wide.footer, Rect(0, 268, 600, 52));
    EXPECT_EQ(wide.button, Rect(475, 2, 80, 50));
}

}  // namespace
}  // namespace tovimar::test
