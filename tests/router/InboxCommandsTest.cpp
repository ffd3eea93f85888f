// The inbox commands: the merge of the page's rows with the push history, and
// what `notificationpage` and `refreshandnot` hand the inbox and when they
// present it.

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "notifications/NotificationViewController.h"
#include "platform/ui/Application.h"
#include "router/InboxCommands.h"
#include "support/MenuTestSupport.h"

namespace tovimar::test {
namespace {

using router::inbox::InboxRows;
using router::inbox::mergeHistory;
using Calls = std::vector<std::string>;

InboxRows pageRows(Calls messages) {
    std::size_t n = messages.size();
    return InboxRows{std::move(messages), Calls(n, "d"), Calls(n, "0"), Calls(n, "0"), Calls(n, "")};
}

TEST(InboxMerge, AddsOnlyStoredPushesThePageDoesNotList) {
    struct Case {
        const char* name;
        Calls page, stored, expected;
    };
    const Case cases[] = {
        {"same text", {"Hello world"}, {"Hello world"}, {"Hello world"}},
        {"an escaped comma is another text", {"Sale%2C today"}, {"Sale, today"}, {"Sale%2C today", "Sale, today"}},
        {"a push stored twice comes once", {"a"}, {"b", "b", "c"}, {"a", "b", "c"}},
        {"nothing stored", {"a"}, {}, {"a"}},
    };
    for (const auto& c : cases) {
        std::vector<PushEntry> stored;
        for (const auto& text : c.stored) stored.push_back({text, "sd", "si", "sw", "sp"});
        auto merged = mergeHistory(pageRows(c.page), stored);
        EXPECT_EQ(merged.messages, c.expected) << c.name;
        EXPECT_EQ(merged.dates.size(), c.expected.size()) << c.name;
        EXPECT_EQ(merged.pages.size(), c.expected.size()) << c.name;
    }
    auto merged = mergeHistory(pageRows({"a"}), {PushEntry{"b", "bd", "bi", "bw", "bp"}});
    EXPECT_EQ(merged.dates, (Calls{"d", "bd"}));
    EXPECT_EQ(merged.images, (Calls{"0", "bi"}));
    EXPECT_EQ(merged.links, (Calls{"0", "bw"}));
    EXPECT_EQ(merged.pages, (Calls{"", "bp"}));
}

NotificationViewController* shownInbox(TestApp& t) { return dynamic_cast<NotificationViewController*>(t.topScreen()); }

class InboxCommands : public ::testing::Test {
protected:
    LoopbackServer store;
};

TEST_F(InboxCommands, NotificationPageListsThePageAndTheStoredPushes) {
    auto options = menuApp(store);
    options.defaults["text"] = {"Hello world", "Stored one"};
    options.defaults["date"] = {"sd0", "sd1"};
    options.defaults["image"] = {"0", "0"};
    options.defaults["web"] = {"0", "0"};
    options.defaults["local"] = {"0", "0"};
    TestApp t(options);
    t.advance(1.0);  // past the launch's own badge call
    t.application().setApplicationIconBadgeNumber(3);
    EXPECT_FALSE(t.navigate("notificationpage:Hello%20world,Second@$@d0,d1@$@0,0@$@0,0@$@,@$@id0,id1"));
    auto* inbox = shownInbox(t);
    ASSERT_TRUE(inbox);
    // "%20" became a blank before the merge, so the stored text matched.
    EXPECT_EQ(inbox->lists.notificationName, (Calls{"Hello world", "Second", "Stored one"}));
    EXPECT_EQ(inbox->lists.notificationDate, (Calls{"d0", "d1", "sd1"}));
    EXPECT_EQ(inbox->lists.notificationId, (Calls{"id0", "id1"}));
    EXPECT_EQ(inbox->lastNotification, "Last Notifications");
    EXPECT_EQ(inbox->dateLabelText, "Date");
    EXPECT_EQ(inbox->table->numberOfRowsInSection(0), 3);
    // The badge is reset one second later.
    t.advance(0.9);
    EXPECT_EQ(t.application().applicationIconBadgeNumber(), 0);  // the inbox itself set it to 0 on loading
    t.application().setApplicationIconBadgeNumber(3);
    t.clearEvents();
    t.advance(0.1);
    EXPECT_EQ(t.application().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(screenPageCalls(t),
              Calls{"$('#supValueChange').empty();$('#supValueChange').hide();$('#supValueChange').append('0');"});
}

TEST_F(InboxCommands, AShortPayloadOpensNothing) {
    TestApp t(menuApp(store));
    EXPECT_FALSE(t.navigate("notificationpage:a@$@b@$@c"));
    EXPECT_FALSE(t.navigate("refreshandnot:a@$@b@$@c@$@d@$@e@$@f@$@g@$@h@$@i"));
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
}

const char* kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<app>
<appName>Sample</appName>
<date></date>
<appUpdateAvailableDesc>Auto Update Description</appUpdateAvailableDesc>
<rateNow>Rate us</rateNow>
<enableShare>Off</enableShare>
</app>
)";

TEST_F(InboxCommands, RefreshAndNotHandsTheConfiguredTextsAndPresentsAfterAFailedFetch) {
    // The background picture's request is held until the test lets it fail, so
    // what happens before and after its answer is seen apart.
    LoopbackServer server;
    server.reply("/bg.png", ServerReply{404, "not here", "text/plain", {}});
    server.hold("/bg.png");
    TestAppOptions o = menuApp(store, kNotInStore, "iphone6", {{"Bgimage", server.url("/bg.png")}});
    o.homeFiles["Documents/Tovimar.xml"] = kConfig;
    TestApp t(o);
    t.clearEvents();
    EXPECT_FALSE(t.navigate("refreshandnot:m1@$@d1@$@true@$@My%2520App@$@x@$@y@$@0@$@0@$@@$@id1"));
    EXPECT_EQ(screenPageCalls(t), Calls{"$('.tovimar-loader').hide();"});
    EXPECT_FALSE(shownInbox(t));
    server.release("/bg.png");
    settleFetches(t);
    EXPECT_EQ(screenPageCalls(t),
              (Calls{"$('.tovimar-loader').hide();",
                     "$('#supValueChange').empty();$('#supValueChange').hide();$('#supValueChange').append('0');"}));
    auto* inbox = shownInbox(t);
    ASSERT_TRUE(inbox);
    EXPECT_EQ(inbox->appName, "My App");
    EXPECT_EQ(inbox->updateAvailable, "true");
    EXPECT_EQ(inbox->refresh.date, "Date");
    EXPECT_EQ(inbox->refresh.appUpdateAvailableDesc, "");
    EXPECT_EQ(inbox->refresh.rateNow, "Rate us");
    EXPECT_EQ(inbox->refresh_enableShare, "Off");
    EXPECT_EQ(inbox->m_pLoginAvailable, "false");
    EXPECT_EQ(inbox->lastNotification, "Last Notifications");
    EXPECT_EQ(inbox->refresh.lastNotification, "");
    EXPECT_EQ(inbox->dateLabelText, "");
    EXPECT_FALSE(t.defaults().dataForKey("BgImgData"));
}

TEST_F(InboxCommands, RefreshAndNotPresentsAtOnceWithAStoredPicture) {
    TestAppOptions o = menuApp(store);
    TestApp t(o);
    std::string png = pngBytes(2, 2);
    t.defaults().setData(std::vector<std::uint8_t>(png.begin(), png.end()), "BgImgData");
    EXPECT_FALSE(t.navigate("refreshandnot:m1@$@d1@$@false@$@App@$@x@$@y@$@0@$@0@$@@$@id1"));
    ASSERT_TRUE(shownInbox(t));
}

}  // namespace
}  // namespace tovimar::test
