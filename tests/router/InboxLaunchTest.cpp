// The inbox commands parsed into what the inbox is opened with: the page's
// rows merged with the stored pushes, the configuration's labels and texts
// with their defaults; a command URL in, the launch values out, with no app
// launched.

#include <gtest/gtest.h>

#include "router/CommandUrls.h"
#include "router/InboxCommands.h"

namespace tovimar::test {
namespace {

using router::inbox::InboxRows;
using router::inbox::mergeHistory;
using router::inbox::parseNotificationPage;
using router::inbox::parseRefreshAndNot;
using Texts = std::vector<std::string>;

InboxRows pageRows(Texts messages) {
    std::size_t n = messages.size();
    return InboxRows{std::move(messages), Texts(n, "d"), Texts(n, "0"), Texts(n, "0"), Texts(n, "")};
}

std::vector<PushEntry> stored(const Texts& texts) {
    std::vector<PushEntry> pushes;
    for (const auto& text : texts) pushes.push_back({text, "sd", "si", "sw", "sp"});
    return pushes;
}

TEST(InboxMerge, AddsOnlyStoredPushesThePageDoesNotList) {
    struct Case {
        const char* name;
        Texts page, stored, expected;
    };
    const Case cases[] = {
        {"same text", {"Hello world"}, {"Hello world"}, {"Hello world"}},
        {"an escaped comma is another text", {"Sale%2C today"}, {"Sale, today"}, {"Sale%2C today", "Sale, today"}},
        {"a push stored twice comes once", {"a"}, {"b", "b", "c"}, {"a", "b", "c"}},
        {"nothing stored", {"a"}, {}, {"a"}},
    };
    for (const auto& c : cases) {
        auto merged = mergeHistory(pageRows(c.page), stored(c.stored));
        EXPECT_EQ(merged.messages, c.expected) << c.name;
        EXPECT_EQ(merged.dates.size(), c.expected.size()) << c.name;
        EXPECT_EQ(merged.pages.size(), c.expected.size()) << c.name;
    }
    auto merged = mergeHistory(pageRows({"a"}), {PushEntry{"b", "bd", "bi", "bw", "bp"}});
    EXPECT_EQ(merged.dates, (Texts{"d", "bd"}));
    EXPECT_EQ(merged.images, (Texts{"0", "bi"}));
    EXPECT_EQ(merged.links, (Texts{"0", "bw"}));
    EXPECT_EQ(merged.pages, (Texts{"", "bp"}));
}

// What `notificationpage` opens the inbox with: six list fields, the stored
// pushes the page does not list appended (without ids), and the configured
// title and labels.
TEST(NotificationPageLaunch, ListsThePageAndTheStoredPushes) {
    struct Case {
        const char* url;
        Texts pushes;
        Texts messages, dates, images, links, pages, ids;
    };
    const Case cases[] = {
        // "%20" became a blank before the merge, so the stored text matched.
        {"notificationpage:Hello%20world,Second@$@d0,d1@$@0,0@$@0,0@$@,@$@id0,id1",
         {"Hello world", "Stored one"},
         {"Hello world", "Second", "Stored one"},
         {"d0", "d1", "sd"},
         {"0", "0", "si"},
         {"0", "0", "sw"},
         {"", "", "sp"},
         {"id0", "id1"}},
        // Other escapes stay: the inbox decodes the messages itself.
        {"notificationpage:Sale%2C%20today@$@d@$@www.pics.test/a.png@$@www.shop.test@$@offers@$@7",
         {"Sale, today"},
         {"Sale%2C today", "Sale, today"},
         {"d", "sd"},
         {"www.pics.test/a.png", "si"},
         {"www.shop.test", "sw"},
         {"offers", "sp"},
         {"7"}},
        // The empty page: one empty row, which the inbox shows as "No New Notification".
        {"notificationpage:@$@@$@@$@@$@@$@", {}, {""}, {""}, {""}, {""}, {""}, {""}},
    };
    ScreenConfiguration configuration;
    configuration.appName = "Sample";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        auto parsed = parsedCommand(c.url);
        ASSERT_TRUE(parsed);
        auto launch = parseNotificationPage(*parsed, stored(c.pushes), configuration);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->lists.notificationName, c.messages);
        EXPECT_EQ(launch->lists.notificationDate, c.dates);
        EXPECT_EQ(launch->lists.notificationImage, c.images);
        EXPECT_EQ(launch->lists.notificationLink, c.links);
        EXPECT_EQ(launch->lists.internalLink, c.pages);
        EXPECT_EQ(launch->lists.notificationId, c.ids);
        EXPECT_EQ(launch->appName, "Sample");
        // The update screen's values are refreshandnot's alone.
        EXPECT_EQ(launch->updateAvailable, "");
        EXPECT_EQ(launch->m_pLoginAvailable, "");
        EXPECT_EQ(launch->refresh.rateNow, "");
        // The live links are the handler's.
        EXPECT_TRUE(launch->webView.expired());
        EXPECT_FALSE(launch->notices.displayText);
    }
}

TEST(NotificationPageLaunch, TheLabelsAreTheConfiguredOnesOrTheDefaults) {
    auto parsed = parsedCommand("notificationpage:m@$@d@$@0@$@0@$@@$@1");
    ASSERT_TRUE(parsed);
    ScreenConfiguration configured;
    configured.refresh_date = "Datum";
    configured.refresh_lastNotification = "Zuletzt";
    const std::pair<ScreenConfiguration, std::pair<const char*, const char*>> cases[] = {
        {ScreenConfiguration{}, {"Date", "Last Notifications"}},
        {configured, {"Datum", "Zuletzt"}},
    };
    for (const auto& [configuration, labels] : cases) {
        auto launch = parseNotificationPage(*parsed, {}, configuration);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->dateLabelText, labels.first);
        EXPECT_EQ(launch->lastNotification, labels.second);
        EXPECT_EQ(launch->refresh.lastNotification, "");  // no heading under the bar
    }
}

// What `refreshandnot` opens the inbox with: ten fields, the rows of fields 0,
// 1, 6, 7, 8 and 9, the update-available value and the app name, and the
// configuration's update-screen texts.
TEST(RefreshAndNotLaunch, TakesTheRowsTheNameAndTheConfiguredTexts) {
    auto parsed =
        parsedCommand("refreshandnot:m1,m2@$@d1,d2@$@true@$@My%2520App@$@x@$@y@$@i1,i2@$@l1,l2@$@p1,p2@$@id1");
    ASSERT_TRUE(parsed);
    ScreenConfiguration configuration;
    configuration.appName = "Configured name";
    configuration.refresh_date = "";
    configuration.refresh_appUpdateAvailableDesc = "Auto Update Description";
    configuration.refresh_rateNow = "Rate us";
    configuration.refresh_enableShare = "Off";
    configuration.refresh_lastNotification = "Zuletzt";
    auto launch = parseRefreshAndNot(*parsed, stored({"m2", "pushed"}), configuration, true);
    ASSERT_TRUE(launch);
    EXPECT_EQ(launch->lists.notificationName, (Texts{"m1", "m2", "pushed"}));
    EXPECT_EQ(launch->lists.notificationDate, (Texts{"d1", "d2", "sd"}));
    EXPECT_EQ(launch->lists.notificationImage, (Texts{"i1", "i2", "si"}));
    EXPECT_EQ(launch->lists.notificationLink, (Texts{"l1", "l2", "sw"}));
    EXPECT_EQ(launch->lists.internalLink, (Texts{"p1", "p2", "sp"}));
    EXPECT_EQ(launch->lists.notificationId, (Texts{"id1"}));
    EXPECT_EQ(launch->updateAvailable, "true");
    // Decoded as UTF-8, then the "%20" that decoding left became a blank.
    EXPECT_EQ(launch->appName, "My App");
    EXPECT_EQ(launch->m_pLoginAvailable, "true");
    EXPECT_EQ(launch->refresh_enableShare, "Off");
    EXPECT_EQ(launch->refresh.date, "Date");
    EXPECT_EQ(launch->refresh.appUpdateAvailableDesc, "");
    EXPECT_EQ(launch->refresh.rateNow, "Rate us");
    EXPECT_EQ(launch->refresh.shareNow, "Share Now");
    // The configured heading goes to the list's header; the inbox's own copy stays empty.
    EXPECT_EQ(launch->lastNotification, "Zuletzt");
    EXPECT_EQ(launch->refresh.lastNotification, "");
    EXPECT_EQ(launch->dateLabelText, "");
    EXPECT_TRUE(launch->webView.expired());
}

TEST(RefreshAndNotLaunch, TheLoginFlagIsHandedOnAsTrueOrFalseAndABadNameIsEmpty) {
    const std::pair<bool, const char*> logins[] = {{true, "true"}, {false, "false"}};
    auto parsed = parsedCommand("refreshandnot:m@$@d@$@false@$@%E2%28@$@@$@@$@0@$@0@$@@$@1");
    ASSERT_TRUE(parsed);
    for (const auto& [login, expected] : logins) {
        auto launch = parseRefreshAndNot(*parsed, {}, ScreenConfiguration{}, login);
        ASSERT_TRUE(launch);
        EXPECT_EQ(launch->m_pLoginAvailable, expected) << login;
        EXPECT_EQ(launch->appName, "");  // escapes that do not decode give no name
        EXPECT_EQ(launch->lastNotification, "Last Notifications");
    }
}

TEST(InboxLaunch, AShortPayloadOpensNothing) {
    EXPECT_FALSE(parsedCommand("notificationpage:a@$@b@$@c", false));
    EXPECT_FALSE(parsedCommand("refreshandnot:a@$@b@$@c@$@d@$@e@$@f@$@g@$@h@$@i", false));
    EXPECT_FALSE(parseNotificationPage(router::ParsedCommand{"a@$@b", {"a", "b"}}, {}, ScreenConfiguration{}));
    EXPECT_FALSE(parseRefreshAndNot(router::ParsedCommand{"a", {"a", "b", "c", "d", "e", "f", "g", "h", "i"}}, {},
                                    ScreenConfiguration{}, false));
}

}  // namespace
}  // namespace tovimar::test
