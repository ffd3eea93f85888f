// The device and page-utility commands: web addresses and other apps, the
// pasteboard, phone numbers, mail composers and their result notice, the update
// notice, the stored switches, the splash and the status bar.

#include <algorithm>

#include <gtest/gtest.h>

#include "app/MainViewController.h"
#include "common/AppSettings.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Pasteboard.h"
#include "platform/text/TextEscape.h"
#include "platform/ui/Application.h"
#include "platform/ui/Composer.h"
#include "platform/ui/MailComposer.h"
#include "router/PhoneSheetDelegate.h"
#include "router/RouterState.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using platform::ui::ComposeAnswer;
using platform::ui::MailComposer;

// ---- web addresses and other apps ----

struct OpenCase {
    // The URL that is sent; `opened` is the one URL the system browser should then hold.
    const char* url;
    const char* opened;  // nullptr: nothing opened
};

class OpensInTheSystemBrowser : public ::testing::TestWithParam<OpenCase> {};

// navigate must answer false in every case, so the web view never loads the command URL itself,
// whether or not a browser URL was opened.
TEST_P(OpensInTheSystemBrowser, WebAddressesOnly) {
    const auto& c = GetParam();
    TestApp t;
    EXPECT_FALSE(t.navigate(c.url));
    if (c.opened)
        EXPECT_EQ(t.openedURLs(), std::vector<std::string>{c.opened});
    else
        EXPECT_TRUE(t.openedURLs().empty()) << t.openedURLs().front();
}

INSTANTIATE_TEST_SUITE_P(
    Scheme, OpensInTheSystemBrowser,
    ::testing::Values(OpenCase{"scheme:example.com", "http://example.com"},
                      OpenCase{"scheme:https://shop.test/a?b=1", "https://shop.test/a?b=1"},
                      OpenCase{"scheme:a.test/eme:b.test", "http://a.test/"},
                      // "http" inside a path: the payload is taken as it is, and it is no web address.
                      OpenCase{"scheme:a.test/http-guide", nullptr}, OpenCase{"scheme:tel:1//http", nullptr},
                      OpenCase{"scheme:", "http://"}));

// The payload holds the fallback address before "$&&&" and the app scheme after it. While the
// scheme cannot be opened, the fallback opens; once it can, the scheme with a colon, "fbapp:",
// opens instead.
TEST(DeepLinking, OpensTheAppWhenInstalledElseTheWebAddress) {
    TestApp t;
    const std::string url = "deeplinking:https://fallback.test/page$&&&fbapp";
    EXPECT_FALSE(t.navigate(url));
    EXPECT_EQ(t.openedURLs(), std::vector<std::string>{"https://fallback.test/page"});
    t.application().addOpenableScheme("fbapp");
    EXPECT_FALSE(t.navigate(url));
    EXPECT_EQ(t.openedURLs().back(), "fbapp:");
}

// With the app missing, a fallback that is not a web address opens nothing at all.
TEST(DeepLinking, AFallbackThatIsNoWebAddressOpensNothing) {
    TestApp t;
    EXPECT_FALSE(t.navigate("deeplinking:tel:5551234$&&&missingapp"));
    EXPECT_TRUE(t.openedURLs().empty());
}

struct AppCase {
    const char* scheme;
    const char* storePath;
};

class MessagingApp : public ::testing::TestWithParam<AppCase> {};

TEST_P(MessagingApp, GetsTheWholeUrlElseItsStorePageOpens) {
    const auto& c = GetParam();
    TestAppOptions o;
    o.settings[settings::kAppStoreWebHost] = "store.test";
    TestApp t(o);
    std::string url = std::string(c.scheme) + "://send?text=hi%20there";
    EXPECT_FALSE(t.navigate(url));
    EXPECT_EQ(t.openedURLs(), std::vector<std::string>{std::string("https://store.test") + c.storePath});
    t.application().addOpenableScheme(c.scheme);
    EXPECT_FALSE(t.navigate(url));
    EXPECT_EQ(t.openedURLs().back(), url);
}

INSTANTIATE_TEST_SUITE_P(Apps, MessagingApp,
                         ::testing::Values(AppCase{"whatsapp", "/en/app/whatsapp-messenger/id310633997?mt=8"},
                                           AppCase{"skype", "/en/app/skype-for-iphone/id304878510?mt=8"},
                                           AppCase{"snapchat", "/us/app/snapchat/id447188370?mt=8"},
                                           AppCase{"linechat", "/EN/app/line/id443904275?mt=8"},
                                           AppCase{"wechat", "/en/app/wechat/id414478124?mt=8"}));

// ---- pasteboard ----

TEST(Pasteboard, CoupanForQrCopiesTheDecodedTextAndSaysSo) {
    // The payload is percent-decoded as UTF-8: "%20" becomes a blank, and the three escaped bytes
    // become the same three raw bytes in the copied text.
    TestApp t;
    EXPECT_FALSE(t.navigate("coupanforqr:SAVE%2010%20%E2%82%AC"));
    EXPECT_EQ(platform::Pasteboard::general().string(), "SAVE 10 \xE2\x82\xAC");
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->describe(), R"("Alert" | "Code Copied " | ["OK"])");
    // The alert holds no live delegate, so its OK button only closes it.
    EXPECT_FALSE(t.topAlert()->delegate.lock());
}

// Escapes that do not decode to text copy an empty string, which still replaces the earlier
// "before".
TEST(Pasteboard, CoupanForQrWithEscapesThatAreNoTextCopiesEmptyText) {
    TestApp t;
    platform::Pasteboard::general().setString("before");
    EXPECT_FALSE(t.navigate("coupanforqr:%FF%FE"));
    EXPECT_EQ(platform::Pasteboard::general().string(), "");
}

// Unlike coupanforqr, this command copies the escapes as written and shows no alert.
TEST(Pasteboard, CoupanCopiesThePayloadAsTheUrlHoldsIt) {
    TestApp t;
    EXPECT_FALSE(t.navigate("coupan:a%20b"));
    EXPECT_EQ(platform::Pasteboard::general().string(), "a%20b");
    EXPECT_FALSE(t.topAlert());
}

// ---- phone ----

TEST(Phone, DirtellOffersTheNumbersDecodedAndDialsTheChosenOneAsGiven) {
    // Numbers are split on commas and kept escaped in the sheet delegate, while the buttons show
    // them decoded. Cancel comes last, so its index equals the count of numbers, 2 here. Tapping a
    // number dials "tel:" plus the kept, still escaped, text.
    TestApp t;
    EXPECT_FALSE(t.navigate("dirtell:555%201,777"));
    auto& main = t.mainScreen();
    // Reads the delegate each time it is called, so it sees the numbers a later command stores.
    auto numbers = [&main] { return main.routerState().kept<router::PhoneSheetDelegate>()->DirCallarray(); };
    EXPECT_EQ(numbers(), (std::vector<std::string>{"555%201", "777"}));
    auto sheets = t.application().visibleActionSheets();
    ASSERT_EQ(sheets.size(), 1u);
    EXPECT_EQ(sheets[0]->title, "Call");
    EXPECT_EQ(sheets[0]->buttonTitles(), (std::vector<std::string>{"555 1", "777", "Cancel"}));
    EXPECT_EQ(sheets[0]->cancelButtonIndex(), 2);
    sheets[0]->tapButton(0);
    EXPECT_EQ(t.openedURLs(), std::vector<std::string>{"tel:555%201"});

    // Once the tap has closed the first sheet, a new command replaces the kept numbers.
    EXPECT_FALSE(t.navigate("dirtell:111,222"));
    EXPECT_EQ(numbers(), (std::vector<std::string>{"111", "222"}));
    t.application().visibleActionSheets().at(0)->tapButton("Cancel");
    EXPECT_EQ(t.openedURLs().size(), 1u) << "Cancel dials nothing";
    EXPECT_TRUE(t.application().visibleActionSheets().empty());
}

// A second sheet asked for while the first is up is refused, and the sheet on
// screen dials its own numbers.
TEST(Phone, ASecondSheetRefusedUnderTheFirstLeavesTheFirstsNumbers) {
    // While a sheet is up, a second dirtell shows no sheet and leaves the kept numbers alone, so
    // the button tapped and the number dialled still match. runUntilIdle lets the dial finish
    // before the opened URLs are read.
    TestApp t;
    EXPECT_FALSE(t.navigate("dirtell:111,222"));
    EXPECT_FALSE(t.navigate("dirtell:333,444"));
    auto sheets = t.application().visibleActionSheets();
    ASSERT_EQ(sheets.size(), 1u) << "the second sheet is refused";
    EXPECT_EQ(sheets[0]->buttonTitles(), (std::vector<std::string>{"111", "222", "Cancel"}));
    EXPECT_EQ(t.mainScreen().routerState().kept<router::PhoneSheetDelegate>()->DirCallarray(),
              (std::vector<std::string>{"111", "222"}));
    sheets[0]->tapButton("111");
    t.runUntilIdle();
    EXPECT_EQ(t.openedURLs(), std::vector<std::string>{"tel:111"});
}

// An undecodable number still gets its button, with an empty title, so the button count stays one
// per number plus Cancel.
TEST(Phone, DirtellShowsAnUndecodableNumberAsEmptyText) {
    TestApp t;
    EXPECT_FALSE(t.navigate("dirtell:%FF,1"));
    EXPECT_EQ(t.application().visibleActionSheets().at(0)->buttonTitles(),
              (std::vector<std::string>{"", "1", "Cancel"}));
}

// tell dials its payload as written, escapes included. mail dials only the text after "mailto:",
// and dials nothing when that text is absent. The expected list keeps the order of the calls.
TEST(Phone, TellAndMailDialTheTextAfterTheirMarker) {
    TestApp t;
    EXPECT_FALSE(t.navigate("tell:+1%20555%200100"));
    EXPECT_FALSE(t.navigate("mail:mailto:5550100"));
    EXPECT_FALSE(t.navigate("mail:5550199"));  // no "mailto:": nothing is dialled
    EXPECT_EQ(t.openedURLs(), (std::vector<std::string>{"tel:+1%20555%200100", "tel:5550100"}));
}

// ---- mail ----

TEST(Mail, MailtoOpensAComposerToTheOneRecipient) {
    // The composer becomes the top screen with one recipient and an empty subject. Its delegate is
    // held weakly, so lock() shows the delegate is still alive.
    TestApp t;
    EXPECT_FALSE(t.navigate("mailto:info@shop.test"));
    auto* composer = dynamic_cast<MailComposer*>(t.topScreen());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->toRecipients(), std::vector<std::string>{"info@shop.test"});
    EXPECT_EQ(composer->subject(), "");
    EXPECT_TRUE(composer->mailComposeDelegate.lock());
}

// Without mail, mailto shows neither a composer nor an alert, unlike the full composer below.
TEST(Mail, WithoutAMailAccountMailtoDoesNothing) {
    TestApp t;
    platform::ui::ComposeAccounts::current().mail = false;
    EXPECT_FALSE(t.navigate("mailto:info@shop.test"));
    EXPECT_TRUE(t.presentedScreens().empty());
    EXPECT_FALSE(t.topAlert());
}

// Fields are split on commas. The recipient and copy lists are decoded and then split on ";", so
// "a%40x.test%3Bb%40x.test" gives two addresses, while the subject and body keep their escapes.
// The trailing comma makes a fifth, empty field, which becomes one empty blind-copy address.
TEST(Mail, TheFullComposerDecodesAndSplitsOnlyTheAddressLists) {
    TestApp t;
    EXPECT_FALSE(
        t.navigate("mailwithrecipientsubjectbodyccbcc:a%40x.test%3Bb%40x.test,Sub%20ject,Body%20text,c%40x.test,"));
    auto* composer = dynamic_cast<MailComposer*>(t.topScreen());
    ASSERT_TRUE(composer);
    EXPECT_EQ(composer->toRecipients(), (std::vector<std::string>{"a@x.test", "b@x.test"}));
    EXPECT_EQ(composer->subject(), "Sub%20ject");
    EXPECT_EQ(composer->messageBody(), "Body%20text");
    EXPECT_FALSE(composer->isHTML());
    EXPECT_EQ(composer->ccRecipients(), std::vector<std::string>{"c@x.test"});
    EXPECT_EQ(composer->bccRecipients(), std::vector<std::string>{""}) << "an empty list is one empty address";
}

// The account is checked before the fields are counted: one field is enough to get the sign-in
// alert here, while the next test shows that too few fields with an account do nothing.
TEST(Mail, TheFullComposerWithoutAMailAccountAsksToSignIn) {
    TestApp t;
    platform::ui::ComposeAccounts::current().mail = false;
    EXPECT_FALSE(t.navigate("mailwithrecipientsubjectbodyccbcc:only-one-field"));
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->describe(), R"("Alert" | "Sign in to mail" | ["OK"])");
    EXPECT_TRUE(t.presentedScreens().empty());
}

TEST(Mail, TheFullComposerWithFewerThanFiveFieldsDoesNothing) {
    TestApp t;
    // The trailing comma makes four fields, one fewer than the five the composer needs.
    EXPECT_FALSE(t.navigate("mailwithrecipientsubjectbodyccbcc:a%40x.test,Subject,Body,"));
    EXPECT_TRUE(t.presentedScreens().empty());
    EXPECT_FALSE(t.topAlert());
}

struct ResultCase {
    ComposeAnswer answer;
    const char* notice;
};

class MailResult : public ::testing::TestWithParam<ResultCase> {};

// finish must be accepted. After queued work runs, the composer has gone and a notice is up with
// the case's title, an empty message and no buttons. It is still there at 0.9 seconds and gone by
// 1.1, which brackets one second.
TEST_P(MailResult, ANoticeNamesTheResultForOneSecondAndTheComposerGoes) {
    const auto& c = GetParam();
    TestApp t;
    ASSERT_FALSE(t.navigate("mailto:info@shop.test"));
    auto* composer = dynamic_cast<MailComposer*>(t.topScreen());
    ASSERT_TRUE(composer);
    ASSERT_TRUE(composer->finish(c.answer));
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->describe(), platform::quoteText(c.notice) + R"( | "" | [])");
    t.advance(0.9);
    EXPECT_TRUE(t.topAlert());
    t.advance(0.2);
    EXPECT_FALSE(t.topAlert());
}

INSTANTIATE_TEST_SUITE_P(Results, MailResult,
                         ::testing::Values(ResultCase{ComposeAnswer::Send, "Sent mail"},
                                           ResultCase{ComposeAnswer::Cancel, "Cancelled Mail"},
                                           ResultCase{ComposeAnswer::Save, "Saved mail"},
                                           ResultCase{ComposeAnswer::Fail, "Failed mail"}));

// displayText shows the same kind of notice directly, and advancing exactly 1.0 second closes it.
TEST(Mail, DisplayTextShowsATitleOnlyNoticeThatClosesItself) {
    TestApp t;
    t.mainScreen().displayText("Done");
    ASSERT_TRUE(t.topAlert());
    EXPECT_EQ(t.topAlert()->title, "Done");
    EXPECT_TRUE(t.topAlert()->buttonTitles().empty());
    t.advance(1.0);
    EXPECT_FALSE(t.topAlert());
}

// ---- main screen and device state ----

struct SwitchCase {
    // The payload after the command, and whether the stored switch should then be on.
    const char* payload;
    bool on;
};

class AudioAutoPlay : public ::testing::TestWithParam<SwitchCase> {};

// The switch is first stored as the opposite of the expected value, so the assertion shows a
// write. Only "1" turns it on; "0", "true", "" and "11" all store off rather than leaving the key
// alone.
TEST_P(AudioAutoPlay, IsOnOnlyForExactlyOne) {
    const auto& c = GetParam();
    TestApp t;
    t.defaults().setBool(!c.on, "isAudioAutoPlay");
    EXPECT_FALSE(t.navigate(std::string("enableaudioautoplay:") + c.payload));
    EXPECT_TRUE(t.defaults().hasKey("isAudioAutoPlay"));
    EXPECT_EQ(t.defaults().boolForKey("isAudioAutoPlay"), c.on);
}

INSTANTIATE_TEST_SUITE_P(Payloads, AudioAutoPlay,
                         ::testing::Values(SwitchCase{"1", true}, SwitchCase{"0", false}, SwitchCase{"true", false},
                                           SwitchCase{"", false}, SwitchCase{"11", false}));

// Events are cleared first so only this command's page call is counted. The page function's name
// differs from the command's, and its two quoted arguments are the device identifier and then the
// bundle identifier.
TEST(DeviceState, UpdateCountAnswersTheDeviceAndBundleIdentifiers) {
    TestApp t;
    t.clearEvents();
    EXPECT_FALSE(t.navigate("updatecountappforlock:"));
    std::string expected = "updatecountapplock(\"" + t.mainScreen().getUniqueDeviceIdentifierAsString() + "\",\"" +
                           platform::Bundle::main().bundleIdentifier() + "\");";
    EXPECT_EQ(callsStartingWith(t, "updatecountapplock"), std::vector<std::string>{expected});
}

// The notice carries tag 1 and cancel index 0. Tapping its second button closes it without opening
// a URL or a screen.
TEST(DeviceState, PerformUpdateShowsTheUpdateNoticeWhoseButtonsOnlyClose) {
    TestApp t;
    EXPECT_FALSE(t.navigate("performupdate:"));
    auto* alert = t.topAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->describe(),
              R"("Update" | "You have updates available for this app" | ["Update", "Remind me later "])");
    EXPECT_EQ(alert->tag, 1);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    t.clearEvents();
    alert->tapButton(1);
    t.runUntilIdle();
    EXPECT_FALSE(t.topAlert());
    EXPECT_TRUE(t.openedURLs().empty());
    EXPECT_TRUE(t.presentedScreens().empty());
}

// The login flag starts false; one command sets it and the other clears it again. navigate's
// answer is not checked here.
TEST(DeviceState, LogoutButtonFlagsSayNoLoginUntilThePageSaysOne) {
    TestApp t;
    auto& main = t.mainScreen();
    EXPECT_FALSE(main.routerState().m_pLoginAvailable());
    t.navigate("showlogoutbutton:");
    EXPECT_TRUE(main.routerState().m_pLoginAvailable());
    t.navigate("hidelogoutbutton:");
    EXPECT_FALSE(main.routerState().m_pLoginAvailable());
}

// The splash is in the view tree before the command and out of it after, and no spinner is left
// behind.
TEST(DeviceState, RemoveSplashScreenTakesTheSplashAway) {
    TestApp t;
    auto& main = t.mainScreen();
    ASSERT_TRUE(main.splash()->superview());
    EXPECT_FALSE(t.navigate("removesplashscreen:"));
    EXPECT_FALSE(main.splash()->superview());
    EXPECT_FALSE(main.m_pSpinner());
}

// The status bar is made visible first, so hiding it is the command's doing. The layout "bottom"
// is read from the main screen's configuration.
TEST(DeviceState, SetBottomLayoutAndHideStatusBar) {
    TestApp t;
    t.application().setStatusBarHidden(false);
    EXPECT_FALSE(t.navigate("setbottomlayout:"));
    EXPECT_EQ(t.mainScreen().configuration().layout, "bottom");
    EXPECT_FALSE(t.navigate("hidestatusbar:"));
    EXPECT_TRUE(t.application().isStatusBarHidden());
}

// torchtest is called on the main screen directly, with no command URL, and makes exactly one page
// call.
TEST(DeviceState, TorchTestRunsThePagesTorchFunction) {
    TestApp t;
    t.clearEvents();
    t.mainScreen().torchtest();
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{"TorchONOFF()"});
}

}  // namespace
}  // namespace tovimar::test
