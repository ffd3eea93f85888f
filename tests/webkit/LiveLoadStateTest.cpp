// What the live engine keeps of a load holds when a load is refused before it
// reaches the engine: a view whose page's process was ended still has no page
// after the app asks for a load the engine never gets (a bad address, a file
// outside the app, an address while offline), so a script says so at once
// rather than going to a process that is not there.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "LiveEngineTest.h"
#include "platform/ui/LiveWebEngine.h"
#include "platform/ui/WebView.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;

class LiveLoadState : public LiveEngineTest {
protected:
    LiveLoadState() : LiveEngineTest(platform::RunLoop::ClockKind::Real) {}
};

TEST_F(LiveLoadState, ARefusedLoadLeavesAViewWhosePageEndedWithoutAPage) {
    // The answer to a form, which is not loaded again (the form is not sent again
    // unasked): when it hangs for good (awaiting in an endless loop), the view is left without a page.
    LoopbackServer outside;
    outside.reply("/pay", htmlReply("<p id='what'>paid</p><script>" + hangForGoodDefinition(outside) + "</script>"));
    auto web = std::make_shared<WebView>(Rect(0, 0, 320, 480));
    ASSERT_TRUE(postPayment(*web, outside.url("/pay")));
    ASSERT_EQ(web->runPageScript("document.getElementById('what').textContent").value, "paid");
    hangForGood(*web, outside);
    web->runPageScript("1 + 1");
    ASSERT_TRUE(waitFor([&] { return !webEnginesBusy(); }));
    settle();
    ASSERT_TRUE(web->pageEnded());

    struct Case {
        const char* what;
        std::function<void()> ask;
    };
    const Case cases[] = {
        {"a bad address", [&] { web->loadRequest(URLRequest::withString("http://a host/")); }},
        {"a file outside the app", [&] { web->loadRequest(URLRequest::withString("file:///etc/hostname")); }},
        {"an address while offline",
         [&] {
             NetworkConditions::current().offline = true;
             web->loadRequest(URLRequest::withString(outside.url("/pay")));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.ask();
        ASSERT_TRUE(waitFor([&] { return !web->isLoading(); }));
        settle();
        EXPECT_TRUE(web->pageEnded());
        EXPECT_EQ(web->runPageScript("1 + 1").error, "the view has no page: its process was ended");
    }
    NetworkConditions::current().offline = false;

    // A load that reaches the engine gives it a page again.
    ASSERT_TRUE(load(*web, writePage("www/index.html", "<p>page</p>")));
    EXPECT_FALSE(web->pageEnded());
    EXPECT_EQ(web->runPageScript("1 + 1").value, "2");
}

}  // namespace
}  // namespace tovimar::test
