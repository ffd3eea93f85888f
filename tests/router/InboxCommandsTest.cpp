// The inbox commands in the running app: the inbox presented with the stored
// pushes of the app delegate, the badge reset a second later, `refreshandnot`
// reading the configuration afresh and waiting for the background picture,
// and the update screen of a command's inbox ending its mail with the main
// screen's notice. What a command hands the inbox is InboxLaunchTest's.

#include <gtest/gtest.h>

#include "menu/AppShareSheet.h"
#include "notifications/NotificationViewController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Composer.h"
#include "platform/ui/MailComposer.h"
#include "support/MenuTestSupport.h"

namespace tovimar::test {
namespace {

using Calls = std::vector<std::string>;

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
    // The stored push the page does not list is the third row.
    EXPECT_EQ(inbox->table()->numberOfRowsInSection(0), 3);
    EXPECT_EQ(inbox->launch().lists.notificationName.back(), "Stored one");
    EXPECT_EQ(inbox->launch().webView.lock().get(), &t.pageWebView());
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

const char* kConfig = R"(<?xml version="1.0" encoding="UTF-8"?>
<app>
<appName>Sample</appName>
<date></date>
<appUpdateAvailableDesc>Auto Update Description</appUpdateAvailableDesc>
<rateNow>Rate us</rateNow>
<enableShare>Off</enableShare>
</app>
)";

TEST_F(InboxCommands, RefreshAndNotReadsTheConfigurationAndPresentsAfterAFailedFetch) {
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
    // The texts are those of the configuration read afresh.
    EXPECT_EQ(inbox->launch().refresh.rateNow, "Rate us");
    EXPECT_EQ(inbox->launch().refresh_enableShare, "Off");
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

// The update screen the inbox's bell opens shares through the main screen's
// mail delegate: its mail ends with the main screen's notice.
TEST_F(InboxCommands, TheUpdateScreensMailEndsWithTheMainScreensNotice) {
    TestApp t(menuApp(store, storeListing("https://store.example/app/id7")));
    std::string png = pngBytes(2, 2);
    t.defaults().setData(std::vector<std::uint8_t>(png.begin(), png.end()), "BgImgData");
    EXPECT_FALSE(t.navigate("refreshandnot:m1@$@d1@$@false@$@App@$@x@$@y@$@0@$@0@$@@$@id1"));
    auto* inbox = shownInbox(t);
    ASSERT_TRUE(inbox);
    inbox->updateviewcontroller();
    auto* update = dynamic_cast<UpdateRefeshViewController*>(t.topScreen());
    ASSERT_TRUE(update);
    ASSERT_TRUE(lookUpStorePage(t, *update));
    update->shareSheet().canMailPhoto();
    t.runUntilIdle();
    auto* mail = dynamic_cast<platform::ui::MailComposer*>(t.topScreen());
    ASSERT_TRUE(mail);
    mail->finish(platform::ui::ComposeAnswer::Send);
    t.runUntilIdle();
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->title, "Sent mail");
    EXPECT_EQ(t.topScreen(), update);
    t.advance(1);
    EXPECT_FALSE(t.topAlert()) << "the notice closes itself";
}

}  // namespace
}  // namespace tovimar::test
