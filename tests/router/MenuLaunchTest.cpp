// The in-app web page's command parsed into what the page is opened with: a
// command URL in, the launch values out, with no app launched.

#include <gtest/gtest.h>

#include "router/CommandUrls.h"
#include "router/MenuCommands.h"

namespace tovimar::test {
namespace {

TEST(ZopimLaunch, TakesTheAddressAndTheTitleAsSent) {
    struct Case {
        const char* url;
        const char* webURL;
        const char* appName;
    };
    const Case cases[] = {
        {"zopim:http://chat.test/room?a=1%202&&My%2520Chat", "http://chat.test/room?a=1%202", "My%2520Chat"},
        // Fields after the title are not read; an empty address is kept empty.
        {"zopim:&&Title&&more", "", "Title"},
        {"zopim:javascript:x()&&Title", "javascript:x()", "Title"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto parsed = parsedCommand(c.url);
        ASSERT_TRUE(parsed);
        auto launch = router::menu::parseZopim(*parsed);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->webURL, c.webURL);
        EXPECT_EQ(launch->app_Name, c.appName);
        EXPECT_EQ(launch->websiteHTML, "");
        EXPECT_EQ(launch->nibName, "Websites");
    }
}

TEST(ZopimLaunch, WithoutATitleThereIsNothingToOpen) {
    EXPECT_FALSE(parsedCommand("zopim:http://chat.test/", false));
    EXPECT_FALSE(router::menu::parseZopim(router::ParsedCommand{"x", {"http://chat.test/"}}));
}

}  // namespace
}  // namespace tovimar::test
