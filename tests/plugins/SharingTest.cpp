// Sharing of BrowsePlugin: the share menu and its four ways (Facebook, Twitter,
// e-mail, WhatsApp), the quiz text with the app's store link, and Skype calls.

#include <gtest/gtest.h>

#include "PluginTestSupport.h"
#include "app/Plugins/BrowsePlugin.h"
#include "common/AppSettings.h"
#include "platform/net/Url.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/FacebookComposer.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/TweetComposer.h"
#include "platform/net/Http.h"
#include "support/AppWaits.h"
#include "support/LoopbackServer.h"

namespace tovimar::test {
namespace {

using namespace platform::ui;
using nlohmann::json;

// Checks BrowsePlugin's sharing as the user sees it: the share alert, the composer or app each
// choice leads to, the alerts for a missing account or app, the quiz text and the Skype call. A
// share execs the plugin action and taps the chosen way; the composers are then read from the top
// screen and finished with a ComposeAnswer. Timed notices are checked just before and just after
// their lifetime by advancing the test clock. The quiz tests point the store look-up at a loopback
// server, so each reply, refusal or silence can be replayed.
const std::string kQuiz80 = "I scored 80%. Take this quiz and test your intellectual prowess by installing this app.";
const std::string kNoFacebook =
    R"("No Facebook Account" | "There are no Facebook accounts configured. You can add or create a Facebook )"
    R"(account in settings." | ["OK"])";

// The page shares `args` through `action`, and the user picks `way` in the share menu.
void share(TestApp& t, const std::string& action, const json& args, const std::string& way) {
    // The share menu is an alert, so the way is tapped with tapAlert, which also runs the loop
    // until idle.
    exec(t, "BrowsePlugin", action, args);
    tapAlert(t, way);
}

// Null when the top screen is not a T, which lets the tests assert that no composer was shown.
template <class T>
T* top(TestApp& t) {
    return dynamic_cast<T*>(t.topScreen());
}

// ---- the menu ----

TEST(ShareMenu, OffersTheFourWaysAndCancelAndCancelOnlyClosesIt) {
    TestApp t(pluginApp());
    exec(t, "BrowsePlugin", "shareText", json{"hello"});
    EXPECT_EQ(alertsShown(t),
              std::vector<std::string>{R"("Share" | "" | ["FaceBook", "Twitter", "E-Mail", "WhatsApp", "Cancel"])"});
    EXPECT_EQ(browsePlugin(t)->shareText_, "hello");
    // The callback id is pinned to the shared text as well.
    EXPECT_EQ(browsePlugin(t)->callbackId, "hello");
    t.clearEvents();
    tapAlert(t, "Cancel");
    EXPECT_TRUE(alertsShown(t).empty());
    EXPECT_TRUE(t.presentedScreens().empty());
    // Cancel shows nothing, presents nothing and sends nothing back to the page through the
    // bridge.
    EXPECT_TRUE(callsStartingWith(t, "tovimarBridge").empty()) << "no action answers through the bridge";
}

TEST(ShareMenu, AnyValueIsSharedAsItsText) {
    TestApp t(pluginApp());
    // The sharetextall action accepts a number or a string; 42 becomes "42" and 4.5 becomes "4.5".
    for (const auto& [value, text] : std::vector<std::pair<json, std::string>>{
             {json(42), "42"}, {json(4.5), "4.5"}, {json("forty-two"), "forty-two"}}) {
        exec(t, "BrowsePlugin", "sharetextall", json::array({value}));
        EXPECT_EQ(browsePlugin(t)->shareText_, text);
        tapAlert(t, "Cancel");
    }
}

// ---- Twitter ----

struct TweetCase {
    std::string text;
    std::string expected;
};

// Concatenates n copies of piece; used to build texts of an exact character count from multi-byte
// characters.
std::string repeat(const std::string& piece, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += piece;
    return out;
}

class Tweets : public ::testing::TestWithParam<TweetCase> {};

TEST_P(Tweets, TextsOver140CharactersAreCutTo135AndFiveDots) {
    TestApp t(pluginApp());
    share(t, "shareText", json{GetParam().text}, "Twitter");
    auto* tweet = top<TweetComposer>(t);
    ASSERT_NE(tweet, nullptr);
    EXPECT_EQ(tweet->initialText(), GetParam().expected);
    EXPECT_TRUE(platform::isValidUtf8(tweet->initialText()));
    EXPECT_TRUE(tweet->images().empty());
    EXPECT_TRUE(tweet->urls().empty());
}

// A 141-character text becomes 135 characters plus five dots, 140 in all. "\xC3\xA9" is a two-byte
// character, so 141 of them (282 bytes) are still cut to 135 characters, not bytes; the 200
// four-byte characters are likewise cut whole.
INSTANTIATE_TEST_SUITE_P(Lengths, Tweets,
                         ::testing::Values(TweetCase{repeat("a", 140), repeat("a", 140)},
                                           TweetCase{repeat("a", 141), repeat("a", 135) + "....."},
                                           // Characters, not bytes: two-byte and four-byte characters are never split.
                                           TweetCase{repeat("\xC3\xA9", 140), repeat("\xC3\xA9", 140)},
                                           TweetCase{repeat("\xC3\xA9", 141), repeat("\xC3\xA9", 135) + "....."},
                                           TweetCase{repeat("\xF0\x9F\x98\x80", 200),
                                                     repeat("\xF0\x9F\x98\x80", 135) + "....."}));

TEST(TwitterShare, SentOrCancelledTheMainScreenClosesTheComposer) {
    TestApp t(pluginApp());
    // One app is reused for both answers; clearing the events first keeps only the tweet event of
    // the current answer.
    for (ComposeAnswer answer : {ComposeAnswer::Send, ComposeAnswer::Cancel}) {
        t.clearEvents();
        share(t, "shareText", json{"hello"}, "Twitter");
        auto* tweet = top<TweetComposer>(t);
        ASSERT_NE(tweet, nullptr);
        EXPECT_TRUE(tweet->finish(answer));
        t.runUntilIdle();
        EXPECT_EQ(t.topScreen(), static_cast<ViewController*>(&t.mainScreen()));
        EXPECT_EQ(t.events("tweet"),
                  std::vector<std::string>{answer == ComposeAnswer::Send ? "sent \"hello\"" : "cancelled"});
    }
}

TEST(TwitterShare, WithoutAnAccountAnAlertSaysSo) {
    TestApp t(pluginApp());
    // With no Twitter account, the Twitter choice shows an alert instead of a composer.
    ComposeAccounts::current().twitter = false;
    share(t, "shareText", json{"hello"}, "Twitter");
    EXPECT_EQ(top<TweetComposer>(t), nullptr);
    EXPECT_EQ(alertsShown(t), std::vector<std::string>{
                                  R"("No Twitter Account" | "There are no Twitter accounts configured. You can add )"
                                  R"(or create a Twitter account in settings." | ["OK"])"});
}

// ---- WhatsApp ----

TEST(WhatsAppShare, TheTextIsEncodedOnceAsTheQueryValue) {
    TestApp t(pluginApp());
    // Without this scheme marked openable the app counts as not installed, which is the case
    // tested below.
    t.application().addOpenableScheme("whatsapp");
    const std::string text = "Score: 80% =win & more/less? yes, caf\xC3\xA9";
    share(t, "shareText", json{text}, "WhatsApp");
    auto urls = t.openedURLs();
    ASSERT_EQ(urls.size(), 1u);
    const std::string& opened = urls[0];
    // Every reserved character and every blank is percent-encoded once: colon %3A, blank %20,
    // percent %25, equals %3D, ampersand %26, slash %2F, question mark %3F, comma %2C, and é as
    // its two UTF-8 bytes %C3%A9.
    EXPECT_EQ(opened, "whatsapp://send?text=Score%3A%2080%25%20%3Dwin%20%26%20more%2Fless%3F%20yes%2C%20caf%C3%A9");
    // The reader decodes the value once and gets the text as written.
    auto url = platform::Url::parse(opened);
    ASSERT_TRUE(url);
    // substr(5) skips the "text=" key, so only the value is decoded.
    EXPECT_EQ(platform::percentDecodeUtf8(url->query().substr(5)), text);
    EXPECT_EQ(browsePlugin(t)->shareText_, text);
}

TEST(WhatsAppShare, WithoutTheAppAnAlertSaysSo) {
    TestApp t(pluginApp());
    share(t, "shareText", json{"a=b&c"}, "WhatsApp");
    EXPECT_TRUE(t.openedURLs().empty());
    EXPECT_EQ(alertsShown(t), std::vector<std::string>{
                                  R"("WhatsApp Not Installed." | "Please install WhatsApp for sharing." | ["OK"])"});
}

// ---- e-mail ----

TEST(MailShare, TheComposerHasNoSubjectOneEmptyRecipientAndThePlainTextBody) {
    TestApp t(pluginApp());
    // The tags are kept as written and the body is sent as plain text, not HTML.
    share(t, "shareText", json{"<b>hello</b>"}, "E-Mail");
    auto* mail = top<MailComposer>(t);
    ASSERT_NE(mail, nullptr);
    EXPECT_EQ(mail->toRecipients(), std::vector<std::string>{""});
    EXPECT_EQ(mail->subject(), "");
    EXPECT_EQ(mail->messageBody(), "<b>hello</b>");
    EXPECT_FALSE(mail->isHTML());
    EXPECT_TRUE(mail->attachments().empty());
}

TEST(MailShare, WithoutAMailAccountNothingHappens) {
    TestApp t(pluginApp());
    // With no mail account, the E-Mail choice leaves the main screen on top and shows no alert.
    ComposeAccounts::current().mail = false;
    share(t, "shareText", json{"hello"}, "E-Mail");
    EXPECT_EQ(t.topScreen(), static_cast<ViewController*>(&t.mainScreen()));
    EXPECT_TRUE(alertsShown(t).empty());
}

class MailResult : public ::testing::TestWithParam<std::pair<ComposeAnswer, std::string>> {};

TEST_P(MailResult, ShowsItsTitleForOneSecondAndTheComposerCloses) {
    TestApp t(pluginApp());
    share(t, "shareText", json{"hello"}, "E-Mail");
    auto* mail = top<MailComposer>(t);
    ASSERT_NE(mail, nullptr);
    ASSERT_TRUE(mail->finish(GetParam().first));
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), static_cast<ViewController*>(&t.mainScreen()));
    // The alert title is the result's text and it has no buttons; it is checked at 0.9 seconds,
    // still shown, and at 1.1 seconds, gone.
    EXPECT_EQ(alertsShown(t), std::vector<std::string>{platform::quoteText(GetParam().second) + R"( | "" | [])"});
    t.advance(0.9);
    EXPECT_EQ(alertsShown(t).size(), 1u);
    t.advance(0.2);
    EXPECT_TRUE(alertsShown(t).empty());
}

// Each of the four compose answers maps to its own title, with the capitals exactly as the plugin
// writes them.
INSTANTIATE_TEST_SUITE_P(Results, MailResult,
                         ::testing::Values(std::pair{ComposeAnswer::Send, std::string("Sent mail")},
                                           std::pair{ComposeAnswer::Cancel, std::string("Cancelled Mail")},
                                           std::pair{ComposeAnswer::Save, std::string("Saved mail")},
                                           std::pair{ComposeAnswer::Fail, std::string("Failed mail")}));

// ---- Facebook ----

const std::string kFacebookNotice = R"("Share on Facebook" | "Kindly paste on clipboard to share.." | [])";

TEST(FacebookShare, CopiesTheTextShowsTheNoticeForFourSecondsAndOpensTheNativeDialog) {
    TestApp t(pluginApp());
    share(t, "shareText", json{"hello"}, "FaceBook");
    // The text is put on the clipboard before the dialog opens, as the notice asks the user to
    // paste it.
    EXPECT_EQ(platform::Pasteboard::general().string(), "hello");
    auto* dialog = top<FacebookComposer>(t);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->initialText(), "hello");
    EXPECT_FALSE(dialog->image());
    EXPECT_FALSE(dialog->url());
    EXPECT_EQ(alertsShown(t), std::vector<std::string>{kFacebookNotice});
    // The notice is still up at 3.9 seconds and gone by 4.1 seconds, while the dialog stays open
    // until finished.
    t.advance(3.9);
    EXPECT_EQ(alertsShown(t).size(), 1u);
    t.advance(0.2);
    EXPECT_TRUE(alertsShown(t).empty());
    ASSERT_TRUE(dialog->finish(ComposeAnswer::Send));
    t.runUntilIdle();
    EXPECT_EQ(t.events("facebook"), std::vector<std::string>{"posted \"hello\""});
    EXPECT_EQ(t.topScreen(), static_cast<ViewController*>(&t.mainScreen()));
}

struct FacebookFallback {
    const char* name;
    bool sessionOpen;
    std::set<std::string> permissions;
    bool grants;
    std::optional<std::string> postError;
    std::vector<std::string> posts;
    // Alerts expected after the clipboard notice, which is shown on every path.
    std::vector<std::string> alerts;  // after the notice
};

class FacebookWithoutDialog : public ::testing::TestWithParam<FacebookFallback> {};

TEST_P(FacebookWithoutDialog, PostsThroughTheSessionAfterAskingToPublish) {
    const auto& c = GetParam();
    TestApp t(pluginApp());
    // With the Facebook account off, the native dialog is skipped and the post goes through the
    // session client configured below.
    ComposeAccounts::current().facebook = false;
    auto& client = platform::SocialNetworkClient::shared();
    client.setSession(c.sessionOpen, c.permissions);
    client.setGrantsPermissions(c.grants);
    client.setPostError(c.postError);
    share(t, "shareText", json{"hello"}, "FaceBook");
    EXPECT_EQ(top<FacebookComposer>(t), nullptr);
    EXPECT_EQ(client.statusUpdates(), c.posts);
    std::vector<std::string> expected{kFacebookNotice};
    expected.insert(expected.end(), c.alerts.begin(), c.alerts.end());
    EXPECT_EQ(alertsShown(t), expected);
    // A publish request is expected exactly once when the session lacks publish_actions, and never
    // when it already has it.
    bool asked = !c.permissions.count("publish_actions");
    auto calls = client.calls();
    EXPECT_EQ(std::count(calls.begin(), calls.end(), "requestPublishPermissions publish_actions friends"),
              asked ? 1 : 0);
}

// With no session, the no-account alert is shown; when permission is refused, there is no post and
// no alert after the notice; when the post fails, the client's error text becomes the alert
// message.
INSTANTIATE_TEST_SUITE_P(
    Sessions, FacebookWithoutDialog,
    ::testing::Values(FacebookFallback{"NoSession", false, {}, true, std::nullopt, {}, {kNoFacebook}},
                      FacebookFallback{"AllowedToPublish",
                                       true,
                                       {"publish_actions"},
                                       true,
                                       std::nullopt,
                                       {"hello"},
                                       {R"("Success" | "Successfully posted..." | ["OK"])"}},
                      FacebookFallback{"AsksAndIsGranted",
                                       true,
                                       {"public_profile"},
                                       true,
                                       std::nullopt,
                                       {"hello"},
                                       {R"("Success" | "Successfully posted..." | ["OK"])"}},
                      FacebookFallback{"AsksAndIsRefused", true, {"public_profile"}, false, std::nullopt, {}, {}},
                      FacebookFallback{"PostFails",
                                       true,
                                       {"publish_actions"},
                                       true,
                                       std::string("The network is down"),
                                       {},
                                       {R"("Error" | "The network is down" | ["OK"])"}}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- the quiz ----

ServerReply jsonReply(const std::string& body) {
    ServerReply r;
    r.body = body;
    r.contentType = "application/json";
    return r;
}

class QuizShare : public ::testing::Test {
protected:
    LoopbackServer store;
    TestApp t{pluginApp()};
    void SetUp() override {
        // The store look-up is pointed at the loopback server, and 10452 is set as the app id for
        // the fallback link.
        t.settings().set(settings::kAppStoreLookupUrl, store.url("/lookup"));
        t.defaults().setString("10452", "appID");
    }
    std::string downloadLink() const {
        // The fallback link is built from the builder service host and the same app id stored in
        // SetUp.
        return "http://" + settings::builderServiceHost() + "/app/download-plist/appId/10452";
    }
    // The page shares the quiz, and the store's look-up, asked without waiting, answers.
    void shareQuiz(const json& args = json{"80"}) {
        exec(t, "BrowsePlugin", "shareQuizText", args);
        // The look-up is started without waiting, so its reply has to be settled before the share
        // menu and text can be checked.
        settleFetches(t);
    }
    std::string shared() { return browsePlugin(t)->shareText_; }
    // The alerts under the share menu.
    std::vector<std::string> alertsBelowMenu() {
        auto all = alertsShown(t);
        EXPECT_FALSE(all.empty());
        if (!all.empty()) {
            EXPECT_EQ(all.back(), R"("Share" | "" | ["FaceBook", "Twitter", "E-Mail", "WhatsApp", "Cancel"])");
            all.pop_back();
        }
        return all;
    }
};

TEST_F(QuizShare, AFoundAppSharesTheQuizWithItsStoreLink) {
    store.reply("/lookup",
                jsonReply(R"({"resultCount":1,"results":[{"trackViewUrl":"https://store.example/app/id7"}]})"));
    shareQuiz();
    auto requests = store.requestsTo("/lookup");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
    // The look-up asks the store by the sample bundle's id with a plain GET.
    EXPECT_EQ(requests[0].query, "bundleId=com.tovimar.sample");
    EXPECT_EQ(shared(), kQuiz80 + "\nhttps://store.example/app/id7");
    EXPECT_TRUE(alertsBelowMenu().empty());
}

struct QuizReply {
    const char* name;
    std::string body;
    std::string button;
};

class QuizFallback : public QuizShare, public ::testing::WithParamInterface<QuizReply> {};

TEST_P(QuizFallback, SharesTheBuilderDownloadLinkAfterOops) {
    store.reply("/lookup", jsonReply(GetParam().body));
    shareQuiz();
    EXPECT_EQ(shared(), kQuiz80 + "\n" + downloadLink());
    EXPECT_EQ(alertsBelowMenu(), std::vector<std::string>{R"("Oops" | "App is still not live at iTunes You will get )"
                                                          R"(temporary link" | [")" +
                                                          GetParam().button + "\"]"});
}

// Replies that parse as JSON but hold no store link give an "OK" button; an unparsable or empty
// reply gives a lower-case "ok".
INSTANTIATE_TEST_SUITE_P(Replies, QuizFallback,
                         ::testing::Values(QuizReply{"EmptyResult", R"({"resultCount":0,"results":[]})", "OK"},
                                           QuizReply{"NoStoreLink", R"({"results":[{"trackName":"Sample"}]})", "OK"},
                                           QuizReply{"NotAnObject", R"([1,2,3])", "OK"},
                                           QuizReply{"InvalidJson", "<html>Service unavailable</html>", "ok"},
                                           QuizReply{"EmptyReply", "", "ok"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(QuizShare, WithoutANetworkItSaysOopsWithALowerCaseButton) {
    // A refused connection takes the same lower-case path as an unparsable reply.
    t.settings().set(settings::kAppStoreLookupUrl, LoopbackServer::refusedUrl("/lookup"));
    shareQuiz();
    EXPECT_EQ(shared(), kQuiz80 + "\n" + downloadLink());
    EXPECT_EQ(
        alertsBelowMenu(),
        std::vector<std::string>{R"("Oops" | "App is still not live at iTunes You will get temporary link" | ["ok"])"});
}

TEST_F(QuizShare, ADeadStoreTimesOutInsteadOfHangingTheScreen) {
    store.hold("/lookup");
    // With the store held and a 0.5-second timeout, the share falls back to the download link
    // instead of waiting without end.
    t.settings().set(settings::kAppStoreLookupTimeout, "0.5");
    shareQuiz();
    EXPECT_EQ(shared(), kQuiz80 + "\n" + downloadLink());
    // The held request is released at the end so that the server does not keep it open after the
    // test.
    store.release("/lookup");
}

// The store keeps silent: the share waits for it without holding the app (a
// second share asks nothing more), and the share menu comes with the store's
// answer.
TEST_F(QuizShare, TheShareWaitsForTheStoreWithoutHoldingTheApp) {
    store.reply("/lookup",
                jsonReply(R"({"resultCount":1,"results":[{"trackViewUrl":"https://store.example/app/id7"}]})"));
    store.hold("/lookup");
    t.settings().set(settings::kAppStoreLookupTimeout, "10");
    exec(t, "BrowsePlugin", "shareQuizText", json{"80"});
    // The test waits for the first look-up to reach the server and be held, so the second share is
    // made while that look-up is still in flight.
    ASSERT_TRUE(store.waitForHeld("/lookup", 1));
    EXPECT_GE(platform::HttpClient::inFlight(), 1u) << "the plugin did not wait for the store";
    EXPECT_TRUE(alertsShown(t).empty()) << "no menu before the store's answer";
    // A second share while the first is still waiting must not start another look-up; only one
    // request reaches the store.
    exec(t, "BrowsePlugin", "shareQuizText", json{"80"});
    store.release("/lookup");
    settleFetches(t);
    EXPECT_EQ(store.requestsTo("/lookup").size(), 1u) << "one look-up at a time";
    EXPECT_EQ(shared(), kQuiz80 + "\nhttps://store.example/app/id7");
    EXPECT_TRUE(alertsBelowMenu().empty());
}

// ---- Skype ----

struct SkypeCase {
    const char* name;
    json args;
    bool installed;
    std::vector<std::string> opened;
    std::vector<std::string> alerts;
};

class SkypeCall : public ::testing::TestWithParam<SkypeCase> {};

TEST_P(SkypeCall, CallsTheNamedUserOrSaysWhyNot) {
    const auto& c = GetParam();
    TestApp t(pluginApp());
    // The skype scheme is made openable only for the cases that count as installed.
    if (c.installed) t.application().addOpenableScheme("skype");
    exec(t, "BrowsePlugin", "skypeCall", c.args);
    EXPECT_EQ(t.openedURLs(), c.opened);
    EXPECT_EQ(alertsShown(t), c.alerts);
}

const std::string kNoSkypeId = R"("Alert" | "User has not register his skype id." | ["OK"])";

// A null or empty id gets the no-id alert whether or not Skype is installed, so the id is checked
// first. Reserved characters in the id are percent-encoded (? as %3F, & as %26, = as %3D, blank as
// %20, # as %23), while the colon of a live: name is kept.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkypeCall,
    ::testing::Values(
        SkypeCase{"Null", json::array({nullptr}), true, {}, {kNoSkypeId}},
        SkypeCase{"Empty", json{""}, true, {}, {kNoSkypeId}},
        SkypeCase{"EmptyWithoutSkype", json{""}, false, {}, {kNoSkypeId}},
        SkypeCase{"Plain", json{"joe.smith"}, true, {"skype:joe.smith?call"}, {}},
        SkypeCase{"LiveName", json{"live:joe_1"}, true, {"skype:live:joe_1?call"}, {}},
        SkypeCase{
            "QueryAndBlanks", json{"joe?chat&topic=x y#z"}, true, {"skype:joe%3Fchat%26topic%3Dx%20y%23z?call"}, {}},
        SkypeCase{"NotInstalled", json{"joe"}, false, {}, {R"("Alert" | "Skype app is not installed." | ["OK"])"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tovimar::test
