// The sharing commands and the share sheet: the page's picture saved to the
// album and offered on the sheet, the sheet's Facebook, e-mail and Twitter
// branches, the directory subject of a later mail, and the social-network
// login tree that ends in the page learning who the user is.

#include <filesystem>

#include <gtest/gtest.h>
#include <zlib.h>

#include "app/MainViewController.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Keychain.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/services/SocialNetworkClient.h"
#include "platform/text/Crypto.h"
#include "platform/ui/Composer.h"
#include "platform/ui/EditMenu.h"
#include "platform/ui/FacebookComposer.h"
#include "platform/ui/MailComposer.h"
#include "platform/ui/TweetComposer.h"
#include "router/SharingCommands.h"
#include "platform/net/Http.h"
#include "platform/ui/ImageLoader.h"
#include "support/AppWaits.h"
#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

using platform::SocialLoginAnswer;
using platform::SocialNetworkClient;
using platform::ui::ComposeAccounts;
using platform::ui::Image;
using platform::ui::MailComposer;
using platform::ui::TweetComposer;

// A 2 x 2 picture as PNG bytes, made at test time.
std::string pngPicture() {
    std::vector<unsigned char> rgba = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    return *Image::fromPixels(2, 2, rgba)->data;
}

std::string bigEndian(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

// The picture with a text chunk right after its header whose Base64 form
// holds "booksu": a page's picture can hold the marker anywhere.
std::string pngHoldingTheMarker() {
    std::string png = pngPicture();
    const std::size_t afterHeader = 8 + 25;  // signature, header chunk
    // The chunk's data starts at byte 41; one byte more puts the marker's
    // bytes on a three-byte boundary, where Base64 spells them as "booksuAA".
    std::string data = "x" + *platform::crypto::base64Decode("booksuAA");
    std::string typeAndData = "tEXt" + data;
    auto crc = crc32(0, reinterpret_cast<const Bytef*>(typeAndData.data()), static_cast<uInt>(typeAndData.size()));
    std::string chunk = bigEndian(static_cast<std::uint32_t>(data.size())) + typeAndData + bigEndian(crc);
    return png.substr(0, afterHeader) + chunk + png.substr(afterHeader);
}

std::vector<std::string> alertTexts(TestApp& t) {
    std::vector<std::string> out;
    for (const auto& a : t.application().visibleAlerts()) out.push_back(a->describe());
    return out;
}

std::optional<Image> picture() { return Image::fromData(pngPicture()); }

// ---- the shared picture ----

TEST(SharedPicture, IsSavedToTheAlbumAndThenOfferedOnTheShareSheet) {
    TestApp t;
    std::string png = pngPicture();
    // The page sends the Base64 text as it is; the ":" after the scheme is skipped.
    EXPECT_FALSE(t.navigate("coloringbooksu:" + platform::crypto::base64Encode(png)));
    // Exactly one asset, and its file holds the very bytes that were sent, so the album keeps the
    // PNG unchanged.
    auto assets = platform::PhotoAlbum::current().assets();
    ASSERT_EQ(assets.size(), 1u);
    EXPECT_EQ(platform::readFile(assets[0].file), png);
    ASSERT_TRUE(t.topAlert());
    // describe() gives title | message | buttons; here the message is empty and the four buttons
    // come in this order.
    EXPECT_EQ(t.topAlert()->describe(), R"("Share" | "" | ["FaceBook", "EMail", "Twitter", "Cancel"])");
}

TEST(SharedPicture, AMarkerInsideTheBase64NoLongerCutsThePicture) {
    // The PNG carries an extra text chunk placed so that "booksu" shows up inside its Base64 text.
    std::string png = pngHoldingTheMarker();
    std::string base64 = platform::crypto::base64Encode(png);
    // This guards the test itself: without the marker in the Base64, the check below would pass
    // without trying the case it is named for.
    ASSERT_NE(base64.find("booksu"), std::string::npos);
    TestApp t;
    // sharedPicture is called on the URL directly, with no navigation; the payload must be read to
    // its end and not cut where the marker shows up again.
    auto shared = router::sharing::sharedPicture("coloringbooksu:" + base64);
    ASSERT_TRUE(shared);
    EXPECT_EQ(*shared->data, png);
    // pixels() asks for decoded pixels, so the whole PNG must arrive, not merely some bytes.
    EXPECT_TRUE(shared->pixels()) << "the whole picture arrives";
}

TEST(SharedPicture, WhatIsNoPictureIsNeitherSavedNorShared) {
    TestApp t;
    // Three payloads: nothing after the scheme, a Base64 text the test takes as no picture, and a
    // valid picture whose Base64 has an escape inserted.
    for (const std::string& payload :
         std::vector<std::string>{"coloringbooksu:", "coloringbooksu:bm90IGEgcGljdHVyZQ==",
                                  // An escaped "+" or "/" corrupts the picture.
                                  "coloringbooksu:" + platform::crypto::base64Encode(pngPicture()).insert(8, "%2B")}) {
        // Each one is expected to return false, like the good payload in the first test.
        EXPECT_FALSE(t.navigate(payload));
    }
    // Nothing reaches the album and no sheet or alert is shown for any of the three.
    EXPECT_TRUE(platform::PhotoAlbum::current().assets().empty());
    EXPECT_FALSE(t.topAlert());
}

// The user is told the picture was not saved; no sheet offers it.
TEST(SharedPicture, AnAlbumThatRefusesItMeansNoSheetAndNoAnswer) {
    TestApp t;
    // The album now refuses every write; clearEvents drops earlier events so pageCalls holds only
    // what this command does.
    platform::PhotoAlbum::current().setWritesFail(true);
    t.clearEvents();
    EXPECT_FALSE(t.navigate("coloringbooksu:" + platform::crypto::base64Encode(pngPicture())));
    // Exactly one alert is open, the failure notice, with no share sheet beneath it.
    EXPECT_EQ(alertTexts(t), std::vector<std::string>{R"("Save Image" | "Image could not be saved" | ["OK"])"});
    EXPECT_TRUE(t.pageCalls().empty());
}

// ---- the share sheet's branches ----

TEST(ShareSheet, EMailAttachesThePictureAsJpegWithTheTextAsPlainBody) {
    TestApp t;
    // socialShareimage opens the sheet without any navigation; tapButton returns whether a button
    // with that title was found.
    t.mainScreen().socialShareimage(picture(), "Look at this");
    ASSERT_TRUE(t.topAlert()->tapButton("EMail"));
    // runUntilIdle lets the sheet's dismissal and the composer's presentation run before topScreen
    // is read.
    t.runUntilIdle();
    auto* mail = dynamic_cast<MailComposer*>(t.topScreen());
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->subject(), "");
    EXPECT_EQ(mail->messageBody(), "Look at this");
    EXPECT_FALSE(mail->isHTML());
    // The recipient list holds one empty string, not zero entries.
    EXPECT_EQ(mail->toRecipients(), std::vector<std::string>{""});
    ASSERT_EQ(mail->attachments().size(), 1u);
    EXPECT_EQ(mail->attachments()[0].mimeType, "image/jpeg");
    EXPECT_EQ(mail->attachments()[0].fileName, "images.jpeg");
    // The attachment is decoded again and its width checked, so the JPEG is the 2 x 2 picture and
    // not just any bytes.
    auto attached = Image::fromData(mail->attachments()[0].data);
    ASSERT_TRUE(attached);
    EXPECT_EQ(attached->size.width, 2);
    // The result is the usual notice.
    ASSERT_TRUE(mail->finish(platform::ui::ComposeAnswer::Send));
    t.runUntilIdle();
    EXPECT_EQ(t.topAlert()->title, "Sent mail");
}

TEST(ShareSheet, EMailWithoutAMailAccountOnlyClosesTheSheet) {
    TestApp t;
    // ComposeAccounts::current() is shared state; with mail turned off, the EMail branch has no
    // composer to show.
    ComposeAccounts::current().mail = false;
    t.mainScreen().socialShareimage(picture(), "text");
    ASSERT_TRUE(t.topAlert()->tapButton("EMail"));
    t.runUntilIdle();
    // No alert remains and the main screen is on top: the sheet closed and nothing took its place.
    EXPECT_FALSE(t.topAlert());
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
}

TEST(ShareSheet, ADirectoryEntrysSubjectWaitsForTheNextMailOfTheSheet) {
    TestApp t;
    auto& main = t.mainScreen();
    // This app name becomes the prefix of the subject expected further down.
    main.configurationForTesting().appName = "Rosa's";
    // Fields are split on "$,$": an empty picture field, a percent-escaped heading, then the other
    // texts; the sheet it opens is answered through Twitter, so it sends no mail itself.
    ASSERT_FALSE(t.navigate("sharedirectory:$,$Caf%C3%A9$,$Open$,$Food$,$"));
    ASSERT_TRUE(t.topAlert()->tapButton("Twitter"));
    t.runUntilIdle();
    ASSERT_TRUE(dynamic_cast<TweetComposer*>(t.topScreen())->finish(platform::ui::ComposeAnswer::Cancel));
    t.runUntilIdle();

    // A later picture mailed from the sheet gets the directory's subject, once.
    for (const char* subject : {"Rosa's-Directory details", ""}) {
        main.socialShareimage(picture(), "");
        ASSERT_TRUE(t.topAlert()->tapButton("EMail"));
        t.runUntilIdle();
        auto* mail = dynamic_cast<MailComposer*>(t.topScreen());
        ASSERT_TRUE(mail);
        EXPECT_EQ(mail->subject(), subject);
        mail->finish(platform::ui::ComposeAnswer::Cancel);
        // Moves the app's clock 1.5 seconds before the next round opens a new sheet.
        t.advance(1.5);
    }
}

TEST(ShareSheet, AnUnreadableDirectoryPictureLeavesTheMailWithoutAttachment) {
    TestApp t;
    // The picture field names a file that is no image; the sheet still opens, and so does the
    // mail.
    ASSERT_FALSE(t.navigate("sharedirectory:/etc/passwd$,$A$,$B$,$C$,$http://a.test"));
    ASSERT_TRUE(t.topAlert()->tapButton("EMail"));
    t.runUntilIdle();
    auto* mail = dynamic_cast<MailComposer*>(t.topScreen());
    ASSERT_TRUE(mail);
    EXPECT_TRUE(mail->attachments().empty());
    // The body comes from the text fields after the picture: Header, Summary, Body and Url, each
    // value followed by a space and a blank line.
    EXPECT_EQ(mail->messageBody(), "Header:A \n\nSummary:B \n\nBody: C \n\n Url: http://a.test\n");
}

// A directory entry's picture on the web is fetched without holding the app,
// and the share sheet comes with the picture.
TEST(ShareSheet, ADirectoryPictureOnTheWebIsFetchedWithoutHoldingTheApp) {
    LoopbackServer pictures;
    // The server's answer is a 200 with the PNG; hold keeps it back until release, so the app can
    // be inspected while the fetch is still open.
    pictures.reply("/entry.png", {200, pngPicture(), "image/png", {}});
    pictures.hold("/entry.png");
    TestAppOptions o;
    o.settings[platform::ui::ImageLoader::kTimeoutKey] = "10";
    TestApp t(o);
    ASSERT_FALSE(t.navigate("sharedirectory:" + pictures.url("/entry.png") +
                            "$,$A$,$B$,$C$,$http://a.test"));
    // Waits until the fetch has reached the server and is being held.
    ASSERT_TRUE(pictures.waitForHeld("/entry.png", 1));
    // inFlight counts open requests; at least one open request here means navigate returned before
    // the picture arrived.
    EXPECT_GE(platform::HttpClient::inFlight(), 1u) << "the command did not wait for the picture";
    EXPECT_FALSE(t.topAlert()) << "the sheet comes with its picture";
    pictures.release("/entry.png");
    // settleFetches lets the released answer reach the app and the sheet be shown.
    settleFetches(t);
    ASSERT_TRUE(t.topAlert());
    ASSERT_TRUE(t.topAlert()->tapButton("EMail"));
    t.runUntilIdle();
    auto* mail = dynamic_cast<MailComposer*>(t.topScreen());
    ASSERT_TRUE(mail);
    EXPECT_EQ(mail->attachments().size(), 1u) << "the picture came along";
}

struct TweetCase {
    // How many "é" the text holds; the text's byte length is twice this.
    std::size_t characters;  // "é", two bytes each
    // How many whole characters the tweet's initial text is expected to keep.
    std::size_t kept;
};

class TweetText : public ::testing::TestWithParam<TweetCase> {};

TEST_P(TweetText, IsCutToOneHundredFortyCharactersNeverInsideOne) {
    const auto& c = GetParam();
    TestApp t;
    std::string text;
    // Each pass appends the two UTF-8 bytes of "é".
    for (std::size_t i = 0; i < c.characters; ++i) text += "\xC3\xA9";
    t.mainScreen().shareTextOnTwitter(picture(), text);
    auto* tweet = dynamic_cast<TweetComposer*>(t.topScreen());
    ASSERT_TRUE(tweet);
    // For 141 characters (282 bytes) the expected text is the first 280 bytes, that is 140 whole
    // characters; a cut by byte count could end in half a character.
    EXPECT_EQ(tweet->initialText(), text.substr(0, 2 * c.kept));
    EXPECT_EQ(tweet->images().size(), 1u);
    // Sent or cancelled, the sheet goes.
    ASSERT_TRUE(tweet->finish(platform::ui::ComposeAnswer::Send));
    t.runUntilIdle();
    EXPECT_EQ(t.topScreen(), &t.mainScreen());
}

INSTANTIATE_TEST_SUITE_P(Lengths, TweetText,
                         ::testing::Values(TweetCase{140, 140}, TweetCase{141, 140}, TweetCase{3, 3}));

TEST(ShareSheet, TwitterWithoutAnAccountSaysSo) {
    TestApp t;
    ComposeAccounts::current().twitter = false;
    // No picture is passed: without an account the alert is all that is expected.
    t.mainScreen().shareTextOnTwitter(std::nullopt, "hi");
    ASSERT_TRUE(t.topAlert());
    // The two raw strings join into one message, which is matched character for character.
    EXPECT_EQ(t.topAlert()->describe(),
              R"("No Twitter Account" | "There are no Twitter accounts configured You can add or create a Twitter )"
              R"(account in settings" | ["OK"])");
}

TEST(ShareSheet, FacebookCopiesTheTextShowsTheDialogAndANoticeForFourSeconds) {
    TestApp t;
    // The text goes to the pasteboard and the edit menu is shown, since the dialog starts with an
    // empty text (checked below).
    t.mainScreen().shareimageOnFacebook(picture(), "Our new menu");
    EXPECT_EQ(platform::Pasteboard::general().string(), "Our new menu");
    EXPECT_TRUE(platform::ui::EditMenu::shared().menuVisible());
    auto* dialog = dynamic_cast<platform::ui::FacebookComposer*>(t.topScreen());
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->initialText(), "");
    EXPECT_TRUE(dialog->image());
    // The paste notice is an alert without any buttons.
    EXPECT_EQ(alertTexts(t),
              std::vector<std::string>{R"("Share on Facebook" | "Kindly paste on clipboard to share" | [])"});
    // Still shown at 3.9 seconds and gone at 4.1, which pins the dismissal to four seconds.
    t.advance(3.9);
    EXPECT_TRUE(t.topAlert());
    t.advance(0.2);
    EXPECT_FALSE(t.topAlert());
}

struct PostCase {
    const char* name;
    // Whether a login session exists before the share.
    bool session;
    // The permissions that session already holds.
    std::set<std::string> permissions;
    // Whether a request for more permissions is granted.
    bool grants;
    // The error the post returns, if any.
    std::optional<std::string> postError;
    std::vector<std::string> alerts;  // after the paste notice
};

// Lets gtest print a case by its name rather than by its bytes.
void PrintTo(const PostCase& c, std::ostream* os) { *os << c.name; }

class FacebookWithoutDialog : public ::testing::TestWithParam<PostCase> {};

TEST_P(FacebookWithoutDialog, PostsAStatusThroughTheLoginSession) {
    const auto& c = GetParam();
    TestApp t;
    // Without the Facebook composer, the share goes through SocialNetworkClient.
    ComposeAccounts::current().facebook = false;
    auto& client = SocialNetworkClient::shared();
    client.setSession(c.session, c.permissions);
    client.setGrantsPermissions(c.grants);
    client.setPostError(c.postError);
    t.mainScreen().shareimageOnFacebook(picture(), "text");
    t.runUntilIdle();
    auto alerts = alertTexts(t);
    // The paste notice is always first; the alerts after it are compared with the case.
    ASSERT_FALSE(alerts.empty());
    EXPECT_EQ(alerts.front(), R"("Share on Facebook" | "Kindly paste on clipboard to share" | [])");
    EXPECT_EQ(std::vector<std::string>(alerts.begin() + 1, alerts.end()), c.alerts);
}

// With publish_actions the post goes straight out; without it the permission is asked for first; a
// refusal adds no alert; a post error shows its text; with no session the user is told to add an
// account.
INSTANTIATE_TEST_SUITE_P(
    Sessions, FacebookWithoutDialog,
    ::testing::Values(
        PostCase{"Allowed",
                 true,
                 {"publish_actions"},
                 true,
                 std::nullopt,
                 {R"("Success" | "Successfully posted" | ["OK"])"}},
        PostCase{"AskedFirst", true, {}, true, std::nullopt, {R"("Success" | "Successfully posted" | ["OK"])"}},
        PostCase{"Refused", true, {}, false, std::nullopt, {}},
        PostCase{"PostFails",
                 true,
                 {"publish_actions"},
                 true,
                 "The post was refused",
                 {R"("Error" | "The post was refused" | ["OK"])"}},
        PostCase{"NoSession",
                 false,
                 {},
                 true,
                 std::nullopt,
                 {R"("No Facebook Account" | "There are no Facebook accounts configured. You can add or create a )"
                  R"(Facebook account in settings" | ["OK"])"}}));

// ---- login and user lookup ----

struct LoginCase {
    const char* name;
    // Whether an access token is stored before the login command runs.
    bool tokenHeld;
    std::optional<SocialLoginAnswer> answer;  // none: no login may be shown
    // Makes the login report "email" as a declined permission.
    bool declinesEmail;
    nlohmann::json user;  // null: the lookup fails
    // The script the page is expected to receive, or empty for none.
    std::string pageCall;
    std::string alert;  // the message of the "Error" alert, or none
};

void PrintTo(const LoginCase& c, std::ostream* os) { *os << c.name; }

class LoginTree : public ::testing::TestWithParam<LoginCase> {};

TEST_P(LoginTree, EndsInTheUserOrAnAlertAndTheLoaderHidden) {
    const auto& c = GetParam();
    TestApp t;
    auto& client = SocialNetworkClient::shared();
    if (c.tokenHeld) {
        // Stores a fresh token; the assertion makes sure the case really starts with one.
        ASSERT_TRUE(client.keepNewAccessToken());
    }
    // Cases without an answer set expect that no login is shown at all.
    if (c.answer) client.setNextLoginAnswer(*c.answer);
    if (c.declinesEmail) client.setDeclinedPermissions({"email"});
    // A null user JSON makes the lookup fail with this error.
    if (c.user.is_null())
        client.setMeError("The lookup failed");
    else
        client.setMeAnswer(c.user);
    // Drops startup events so pageCalls holds only this login's calls.
    t.clearEvents();
    EXPECT_FALSE(t.navigate("facebooklogin:"));
    t.runUntilIdle();

    // A login is shown only without a token, and asks for the three read permissions.
    std::vector<std::string> logins;
    // Only client calls that begin with "logIn " count; the lookup and other calls are left out.
    for (const auto& call : client.calls())
        if (call.starts_with("logIn ")) logins.push_back(call);
    EXPECT_EQ(logins, c.tokenHeld ? std::vector<std::string>{}
                                  : std::vector<std::string>{"logIn public_profile,email,user_friends"});
    std::vector<std::string> expectedCalls;
    // The page gets the user call on success, and the loader is hidden only on the error paths.
    if (!c.pageCall.empty()) expectedCalls.push_back(c.pageCall);
    if (!c.alert.empty()) expectedCalls.push_back("$('.tovimar-loader').hide();");
    EXPECT_EQ(t.pageCalls(), expectedCalls);
    if (c.alert.empty())
        EXPECT_FALSE(t.topAlert());
    else
        EXPECT_EQ(alertTexts(t), std::vector<std::string>{R"("Error" | ")" + c.alert + R"(" | ["ok"])"});
}

// A user with id, name and email, used by several cases.
const nlohmann::json kAnn = {{"id", "42"}, {"name", "Ann"}, {"email", "ann@example.com"}};

// A held token skips the login; a declined email fails even though the lookup would work; a
// missing or non-text email counts as unverified; each quote in the name is escaped with a
// backslash inside the quoted argument.
INSTANTIATE_TEST_SUITE_P(
    Answers, LoginTree,
    ::testing::Values(
        LoginCase{"TokenHeld", true, std::nullopt, false, kAnn, "loadFBUser('Ann','ann@example.com','42')", ""},
        LoginCase{"Granted", false, SocialLoginAnswer::Grant, false, kAnn, "loadFBUser('Ann','ann@example.com','42')",
                  ""},
        LoginCase{"LoginError", false, SocialLoginAnswer::Error, false, kAnn, "", "Login process error"},
        LoginCase{"Cancelled", false, SocialLoginAnswer::Cancel, false, kAnn, "", "User cancelled login"},
        LoginCase{"NoEmailPermission", false, SocialLoginAnswer::Grant, true, kAnn, "", "privacy settings error"},
        LoginCase{"LookupError", true, std::nullopt, false, nullptr, "", "unknown error"},
        LoginCase{"NoEmail",
                  true,
                  std::nullopt,
                  false,
                  {{"id", "42"}, {"name", "Ann"}},
                  "",
                  "Facebook email is not verified"},
        LoginCase{"EmailNotText",
                  true,
                  std::nullopt,
                  false,
                  {{"id", "42"}, {"name", "Ann"}, {"email", 7}},
                  "",
                  "Facebook email is not verified"},
        // The user's texts reach the page as string content, never as script.
        LoginCase{"QuoteInTheName",
                  true,
                  std::nullopt,
                  false,
                  {{"id", "1"}, {"name", "Ann O'Neil');alert('x"}, {"email", "a@b.test"}},
                  R"(loadFBUser('Ann O\'Neil\');alert(\'x','a@b.test','1'))",
                  ""}));

TEST(Login, SocialAnswersItsOwnPageFunction) {
    TestApp t;
    auto& client = SocialNetworkClient::shared();
    client.setMeAnswer(kAnn);
    client.setNextLoginAnswer(SocialLoginAnswer::Grant);
    t.clearEvents();
    // The social command runs the same login and lookup but calls loadFBUser_social.
    EXPECT_FALSE(t.navigate("social:"));
    t.runUntilIdle();
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{"loadFBUser_social('Ann','ann@example.com','42')"});
}

TEST(Login, LogoutForgetsTheTokenSoALookupDoesNothing) {
    TestApp t;
    auto& client = SocialNetworkClient::shared();
    // A token is stored first so the logout has one to forget.
    ASSERT_TRUE(client.keepNewAccessToken());
    EXPECT_FALSE(t.navigate("facebooklogout:"));
    EXPECT_FALSE(client.currentAccessToken());
    t.clearEvents();
    // Both lookups run after the logout; with no token, neither reaches the page nor shows an
    // alert.
    t.mainScreen().fetchUserInfo();
    t.mainScreen().fetchUserInfo1();
    t.runUntilIdle();
    EXPECT_TRUE(t.pageCalls().empty());
    EXPECT_FALSE(t.topAlert());
}

TEST(Login, TheTokenIsNeverRecordedNorHandedToThePage) {
    TestApp t;
    auto& client = SocialNetworkClient::shared();
    client.setMeAnswer(kAnn);
    client.setNextLoginAnswer(SocialLoginAnswer::Grant);
    EXPECT_FALSE(t.navigate("facebooklogin:"));
    t.runUntilIdle();
    EXPECT_FALSE(t.navigate("social:"));
    t.runUntilIdle();
    auto token = client.currentAccessToken();
    ASSERT_TRUE(token);
    // Every recorded event's text is searched for the token, whichever kind of event it is.
    for (const auto& event : t.env().recorder().events())
        EXPECT_EQ(event.text.find(*token), std::string::npos) << event.kind << ": " << event.text;
    // Kept only in the keychain's owner-only file.
    auto mode = std::filesystem::status(platform::Keychain::shared().file()).permissions();
    // Masking with perms::all compares only permission bits: owner read and write, nothing for
    // group or others.
    EXPECT_EQ(mode & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

}  // namespace
}  // namespace tovimar::test
