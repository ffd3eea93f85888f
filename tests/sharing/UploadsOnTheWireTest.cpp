// The form uploads as the builder's server receives them (a loopback server
// standing in for it), and the page's answer to each outcome: replies compared
// exactly, error statuses, no connection, a held request tried three times,
// the background uploads and their overlay.

#include <chrono>
#include <map>

#include <gtest/gtest.h>

#include "UploadParts.h"
#include "common/AppSettings.h"
#include "platform/core/NumberSettings.h"
#include "platform/net/Http.h"
#include "platform/services/Pasteboard.h"
#include "platform/ui/ImageLoader.h"
#include "support/AppWaits.h"
#include "support/LoopbackServer.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

// The app with the builder's hosts served at `address` and one second of
// silence before an upload times out.
TestAppOptions servedAt(const std::string& address) {
    TestAppOptions o;
    o.settings[settings::kResellerServiceAddress] = address;
    o.settings[settings::kUploadInactivityTimeout] = "1";
    return o;
}

// As `servedAt`, but only the uploads' whole deadline of 30 s ends an upload
// within a test: silence never ends a try.
TestAppOptions servedUntilTheDeadline(const std::string& address) {
    TestAppOptions o = servedAt(address);
    o.settings[std::string(platform::kSettleLimitSetting)] = "86400";
    o.settings[settings::kUploadInactivityTimeout] = "86400";
    o.settings[settings::kUploadDeadline] = "30";
    return o;
}

std::string listingUrl(const std::string& pictures) {
    auto fields = numberedFields(32);
    fields[31] = pictures;
    return "directoryaddupdatelisting:" + joined(fields, "$$$$$");
}

std::string fieldsUrl(const std::string& command, std::size_t count, const std::string& separator,
                      std::map<std::size_t, std::string> set = {}) {
    auto fields = numberedFields(count);
    for (const auto& [i, v] : set) fields[i] = v;
    return command + ":" + joined(fields, separator);
}

// Lets background uploads end and their handlers run.
void finishBackgroundWork(TestApp& t) {
    ASSERT_TRUE(platform::HttpClient::waitForAll(20));
    t.runUntilIdle();
}

// The page hears an upload's outcome once the server has answered, the app
// going on meanwhile: waits (real time, with room) for its first page call.
bool pageAnswered(TestApp& t) {
    return waitFor(
        t, [&] { return !t.pageCalls().empty(); }, 30);
}

// The listing's answers the page heard.
std::vector<std::string> listingAnswers(const TestApp& t) {
    auto answers = callsStartingWith(t, "successFormSubmitDir");
    for (auto& call : callsStartingWith(t, "errorFormSubmitDir")) answers.push_back(call);
    return answers;
}

TEST(UploadsOnTheWire, TheListingSendsItsFieldsAndTheBytesOfItsPictures) {
    LoopbackServer server;
    server.reply("/directory/save-mobile-listing", {200, "success", "text/plain", {}});
    TestApp t(servedAt(server.url("")));
    t.writeHomeFile("Documents/photo.jpg", "\xFF\xD8 picture bytes");
    TempDir elsewhere;
    writeFile(elsewhere.path() / "secret.jpg", "not the app's");
    std::string inside = (t.home() / "Documents/photo.jpg").string();
    std::string outside = (elsewhere.path() / "secret.jpg").string();
    t.clearEvents();

    EXPECT_FALSE(t.navigate(listingUrl("," + inside + "," + outside)));
    ASSERT_TRUE(pageAnswered(t));
    auto requests = server.requestsTo("/directory/save-mobile-listing");
    ASSERT_EQ(requests.size(), 1u);
    const auto& r = requests[0];
    EXPECT_EQ(r.method, "POST");
    const ServerFormPart* first = r.part("uploadedfile1");
    const ServerFormPart* second = r.part("uploadedfile2");
    ASSERT_TRUE(first && second);
    EXPECT_FALSE(r.part("uploadedfile0"));
    EXPECT_EQ(first->data, "\xFF\xD8 picture bytes");
    EXPECT_EQ(first->fileName, inside);
    EXPECT_EQ(first->contentType, "image/jpeg");
    EXPECT_EQ(second->data, "") << "a picture outside the app's folders is not read";
    ASSERT_TRUE(r.part("listId"));
    EXPECT_EQ(r.part("listId")->data, "f30");
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{"successFormSubmitDir()"});
}

struct ReplyCase {
    int status;  // 0: no server answers
    const char* reply;
    const char* pageCall;
};

class ListingReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ListingReply, IsComparedExactly) {
    const auto& c = GetParam();
    LoopbackServer server;
    server.reply("/directory/mobile-add-data", {c.status, c.reply, "text/plain", {}});
    TestApp t(servedAt(c.status ? server.url("") : LoopbackServer::refusedUrl()));
    t.clearEvents();
    EXPECT_FALSE(t.navigate(fieldsUrl("dirctoryform", 19, "$$$$$", {{14, "video"}})));
    ASSERT_TRUE(pageAnswered(t));
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{c.pageCall});
}

INSTANTIATE_TEST_SUITE_P(Replies, ListingReply,
                         ::testing::Values(ReplyCase{200, "success", "successFormSubmitDir()"},
                                           ReplyCase{200, "success\n", "errorFormSubmitDir('error')"},
                                           ReplyCase{200, "Success", "errorFormSubmitDir('error')"},
                                           ReplyCase{200, "listing_heading_exist",
                                                     "errorFormSubmitDir('listing_heading_exist')"},
                                           ReplyCase{500, "oops", "errorFormSubmitDir('error')"},
                                           ReplyCase{0, "", "errorFormSubmitDir('error')"}));

class ProfileReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ProfileReply, IsHandedToThePageUnlessTheUploadFailed) {
    const auto& c = GetParam();
    LoopbackServer server;
    server.reply("/directory/directory-setting", {c.status, c.reply, "text/plain", {}});
    TestApp t(servedAt(c.status ? server.url("") : LoopbackServer::refusedUrl()));
    t.clearEvents();
    EXPECT_FALSE(t.navigate(fieldsUrl("savesetting", 5, "$,$", {{4, ""}})));
    ASSERT_TRUE(pageAnswered(t));
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{c.pageCall});
}

INSTANTIATE_TEST_SUITE_P(
    Replies, ProfileReply,
    ::testing::Values(ReplyCase{200, "Saved", "successFormSaveProfile('success','Saved')"},
                      ReplyCase{200, "no such user", "successFormSaveProfile('success','no such user')"},
                      // The reply is string content for the page, never script.
                      ReplyCase{200, "it's');x('", R"(successFormSaveProfile('success','it\'s\');x(\''))"},
                      ReplyCase{500, "Internal Server Error", "successFormSaveProfile('fail')"},
                      ReplyCase{0, "", "successFormSaveProfile('fail')"}));

class ServiceRequestReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(ServiceRequestReply, SaysSuccessForAnyAcceptedReply) {
    const auto& c = GetParam();
    LoopbackServer server;
    server.reply("/directory/insert-list-form-bulder", {c.status, c.reply, "text/plain", {}});
    TestApp t(servedAt(c.status ? server.url("") : LoopbackServer::refusedUrl()));
    t.clearEvents();
    EXPECT_FALSE(t.navigate(fieldsUrl("requestservice", 14, "$$@@$$", {{10, "first.jpg"}, {11, ""}})));
    ASSERT_TRUE(pageAnswered(t));
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{c.pageCall});
    if (c.status) {
        // No pictures still means one empty part 0, in a multipart body.
        auto requests = server.requests();
        ASSERT_EQ(requests.size(), 1u);
        const ServerFormPart* part = requests[0].part("uploadedfile0");
        ASSERT_TRUE(part);
        EXPECT_EQ(part->fileName, "first.jpg");
        EXPECT_EQ(part->data, "");
    }
}

INSTANTIATE_TEST_SUITE_P(Replies, ServiceRequestReply,
                         ::testing::Values(ReplyCase{200, "anything", "sendSuccessServiceRequest('Success')"},
                                           ReplyCase{404, "Not Found", "sendSuccessServiceRequest('Fail')"},
                                           ReplyCase{0, "", "sendSuccessServiceRequest('Fail')"}));

// Each try ends within the second of silence it is allowed plus one.
TEST(UploadsOnTheWire, AHeldUploadIsTriedThreeTimesThenFails) {
    LoopbackServer server;
    server.hold("/directory/save-mobile-listing");
    TestApp t(servedAt(server.url("")));
    t.clearEvents();
    auto started = std::chrono::steady_clock::now();
    EXPECT_FALSE(t.navigate(listingUrl("")));
    ASSERT_TRUE(pageAnswered(t));
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_LT(seconds, 3 * (1 + 1));
    EXPECT_EQ(server.requestsTo("/directory/save-mobile-listing").size(), 3u);
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{"errorFormSubmitDir('error')"});
    server.release("/directory/save-mobile-listing");
}

TEST(UploadsOnTheWire, AListingWithoutPicturesArrivesAsAUrlEncodedForm) {
    LoopbackServer server;
    TestApp t(servedAt(server.url("")));
    auto fields = numberedFields(32);
    fields[1] = "Caf%C3%A9%20%26%20Bar";
    fields[31] = "";
    t.clearEvents();
    EXPECT_FALSE(t.navigate("directoryaddupdatelisting:" + joined(fields, "$$$$$")));
    ASSERT_TRUE(pageAnswered(t));
    auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded; charset=utf-8");
    auto pairs = formPairs(requests[0].body);
    ASSERT_EQ(pairs.size(), 31u);
    EXPECT_EQ(pairs[1], (std::pair<std::string, std::string>{"heading", "Caf\xC3\xA9 & Bar"}));
}

// ---- uploads that never hold the app ----

// A server that sends its reply a byte a second, or never answers: the
// upload goes on while the user does (the command returns at once, and the
// app answers other commands), and fails once its whole deadline has passed
// on the app's clock, however long each try has before its silence counts.
struct SlowServer {
    const char* name;
    bool trickles;  // else it holds the request unanswered
};

class AnUploadToASlowServer : public ::testing::TestWithParam<SlowServer> {};

TEST_P(AnUploadToASlowServer, NeverHoldsTheAppAndFailsAtItsDeadline) {
    const char* const path = "/directory/save-mobile-listing";
    LoopbackServer server;
    if (GetParam().trickles) {
        ServerReply reply{200, std::string(3600, 'x'), "text/plain", {}};
        reply.bytesPerSecond = 1;
        server.reply(path, reply);
    } else {
        server.hold(path);
    }
    TestApp t(servedUntilTheDeadline(server.url("")));
    t.clearEvents();

    EXPECT_FALSE(t.navigate(listingUrl("")));
    ASSERT_TRUE(server.waitForRequests(1, 30)) << "the upload is under way";
    EXPECT_EQ(listingAnswers(t), std::vector<std::string>{}) << "the command did not wait for the server";
    // The user goes on meanwhile.
    EXPECT_FALSE(t.navigate("coupan:next"));
    EXPECT_EQ(platform::Pasteboard::general().string(), "next");

    t.advance(29.9);
    EXPECT_EQ(listingAnswers(t), std::vector<std::string>{});
    t.advance(0.1);
    EXPECT_EQ(listingAnswers(t), std::vector<std::string>{"errorFormSubmitDir('error')"});
    t.advance(60);
    EXPECT_EQ(listingAnswers(t).size(), 1u) << "the page hears the outcome once";
    server.release(path);
}

INSTANTIATE_TEST_SUITE_P(Servers, AnUploadToASlowServer,
                         ::testing::Values(SlowServer{"AByteASecond", true}, SlowServer{"NeverAnswering", false}),
                         [](const ::testing::TestParamInfo<SlowServer>& info) { return std::string(info.param.name); });

// Two uploads under way at once go on side by side: the one answered first is
// heard first, a held one does not hold the other, and the page hears each once.
TEST(UploadsOnTheWire, TwoUploadsAtOnceAreEachHeardOnce) {
    const char* const listing = "/directory/save-mobile-listing";
    LoopbackServer server;
    server.reply(listing, {200, "success", "text/plain", {}});
    server.reply("/directory/insert-list-form-bulder", {200, "done", "text/plain", {}});
    server.hold(listing);
    TestApp t(servedUntilTheDeadline(server.url("")));
    t.clearEvents();
    // The two uploads' answers, in the order the page heard them.
    auto answers = [&t] {
        std::vector<std::string> heard;
        for (const auto& call : t.pageCalls())
            if (call.starts_with("successFormSubmitDir") || call.starts_with("errorFormSubmitDir") ||
                call.starts_with("sendSuccessServiceRequest"))
                heard.push_back(call);
        return heard;
    };

    EXPECT_FALSE(t.navigate(listingUrl("")));
    ASSERT_TRUE(server.waitForHeld(listing, 1, 30));
    EXPECT_FALSE(t.navigate(fieldsUrl("requestservice", 14, "$$@@$$", {{10, "first.jpg"}, {11, ""}})));
    ASSERT_TRUE(waitFor(
        t, [&] { return !answers().empty(); }, 30));
    EXPECT_EQ(answers(), std::vector<std::string>{"sendSuccessServiceRequest('Success')"});

    server.release(listing);
    ASSERT_TRUE(waitFor(
        t, [&] { return answers().size() == 2; }, 30));
    t.advance(60);
    EXPECT_EQ(answers(), (std::vector<std::string>{"sendSuccessServiceRequest('Success')", "successFormSubmitDir()"}));
}

// An upload under way when the app ends goes with it: its request, or a
// picture fetch it waits for, is abandoned, not left running on a worker for
// as long as the server keeps it (a slow server's exchange has no whole limit
// of its own, and nothing in the new run would ever hear its answer).
TEST(UploadsOnTheWire, AnUploadUnderWayEndsWithTheApp) {
    for (bool atItsPicture : {false, true}) {
        SCOPED_TRACE(atItsPicture ? "held at its picture" : "held at its request");
        const std::string held = atItsPicture ? "/picture.jpg" : "/directory/save-mobile-listing";
        LoopbackServer server;
        server.hold(held);
        TestAppOptions o = servedAt(server.url(""));
        o.settings[std::string(platform::kSettleLimitSetting)] = "86400";
        o.settings[platform::ui::ImageLoader::kTimeoutKey] = "86400";
        o.settings[settings::kUploadInactivityTimeout] = "86400";
        o.settings[settings::kUploadDeadline] = "86400";
        {
            TestApp t(o);
            EXPECT_FALSE(t.navigate(listingUrl(atItsPicture ? server.url(held) + "," : "")));
            ASSERT_TRUE(server.waitForHeld(held, 1, 30));
        }
        EXPECT_TRUE(platform::HttpClient::waitForAll(30)) << "the exchange was abandoned with the app";
        EXPECT_EQ(server.requestsTo("/directory/save-mobile-listing").size(), atItsPicture ? 0u : 1u);
        server.release(held);
    }
}

// The page's pictures on the web are fetched without holding the app either,
// side by side, within the same deadline.
TEST(UploadsOnTheWire, PicturesOnTheWebAreFetchedWithoutHoldingTheApp) {
    LoopbackServer server;
    server.reply("/directory/save-mobile-listing", {200, "success", "text/plain", {}});
    for (int i = 0; i < 5; ++i) server.hold("/picture" + std::to_string(i) + ".jpg");
    TestAppOptions o = servedAt(server.url(""));
    o.settings[std::string(platform::kSettleLimitSetting)] = "86400";
    o.settings[platform::ui::ImageLoader::kTimeoutKey] = "86400";
    o.settings[settings::kUploadDeadline] = "30";
    TestApp t(o);
    t.clearEvents();
    std::string pictures;
    for (int i = 0; i < 5; ++i) pictures += server.url("/picture" + std::to_string(i) + ".jpg") + ",";

    EXPECT_FALSE(t.navigate(listingUrl(pictures)));
    EXPECT_TRUE(server.waitForRequests(5, 30)) << "the five pictures are asked for at once";
    EXPECT_EQ(listingAnswers(t), std::vector<std::string>{});
    EXPECT_EQ(server.requestsTo("/directory/save-mobile-listing").size(), 0u);
    t.advance(30);
    EXPECT_EQ(listingAnswers(t), std::vector<std::string>{"errorFormSubmitDir('error')"});
    EXPECT_EQ(server.requestsTo("/directory/save-mobile-listing").size(), 0u) << "nothing is sent after the deadline";
    for (int i = 0; i < 5; ++i) server.release("/picture" + std::to_string(i) + ".jpg");
}

// Pictures that come in time are sent with the upload, whatever order they come in.
TEST(UploadsOnTheWire, PicturesOnTheWebThatComeInTimeAreSent) {
    LoopbackServer server;
    server.reply("/directory/save-mobile-listing", {200, "success", "text/plain", {}});
    server.reply("/first.jpg", {200, "first bytes", "image/jpeg", {}});
    server.reply("/second.jpg", {200, "second bytes", "image/jpeg", {}});
    server.reply("/missing.jpg", {404, "no", "text/plain", {}});
    server.hold("/second.jpg");
    TestApp t(servedAt(server.url("")));
    t.clearEvents();
    EXPECT_FALSE(t.navigate(
        listingUrl(server.url("/first.jpg") + "," + server.url("/second.jpg") + "," + server.url("/missing.jpg"))));
    ASSERT_TRUE(server.waitForHeld("/second.jpg", 1, 30));
    server.release("/second.jpg");
    ASSERT_TRUE(pageAnswered(t));
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{"successFormSubmitDir()"});
    auto requests = server.requestsTo("/directory/save-mobile-listing");
    ASSERT_EQ(requests.size(), 1u);
    for (const auto& [part, bytes] : std::vector<std::pair<std::string, std::string>>{
             {"uploadedfile0", "first bytes"}, {"uploadedfile1", "second bytes"}, {"uploadedfile2", ""}}) {
        const ServerFormPart* p = requests[0].part(part);
        ASSERT_TRUE(p) << part;
        EXPECT_EQ(p->data, bytes) << part;
    }
}

// ---- the background uploads ----

TEST(FormBuilder, AnswersAtOnceAndAFailedUploadShowsANetworkError) {
    for (bool up : {true, false}) {
        SCOPED_TRACE(up ? "server up" : "no server");
        LoopbackServer server;
        TestApp t(servedAt(up ? server.url("") : LoopbackServer::refusedUrl()));
        t.clearEvents();
        EXPECT_FALSE(t.navigate(fieldsUrl("formbuilder", 11, "$$@@$$")));
        EXPECT_EQ(t.pageCalls(), std::vector<std::string>{"sendOnServerSuccess()"});
        finishBackgroundWork(t);
        EXPECT_EQ(t.pageCalls().size(), 1u) << "the page is answered once";
        if (up) {
            EXPECT_EQ(server.requestsTo("/formbuilder/send-custom-mail-template").size(), 1u);
            EXPECT_FALSE(t.topAlert());
        } else {
            ASSERT_TRUE(t.topAlert());
            EXPECT_EQ(t.topAlert()->describe(), R"("Network Error" | "Please check your network connection" | ["OK"])");
        }
    }
}

class AppointmentFilesReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(AppointmentFilesReply, AnswersThePageWhenTheUploadEndsAndTheOverlayGoes) {
    const auto& c = GetParam();
    LoopbackServer server;
    const std::string path = "/formbuilder/send-appointment-custom";
    server.reply(path, {c.status, c.reply, "text/plain", {}});
    // The server holds the upload, so the overlay is seen while it is under way
    // (a refused connection answers at once, so there it may be gone already).
    if (c.status) server.hold(path);
    TestApp t(servedAt(c.status ? server.url("") : LoopbackServer::refusedUrl()));
    t.clearEvents();
    EXPECT_FALSE(t.navigate(fieldsUrl("uploadmultiplefilesappointment", 19, "$$@@$$", {{18, ""}})));
    if (c.status) {
        EXPECT_EQ(t.events("progress"), std::vector<std::string>{"show \"Sending\""});
        ASSERT_TRUE(server.waitForHeld(path, 1));
        server.release(path);
    }
    finishBackgroundWork(t);
    EXPECT_EQ(t.events("progress"), (std::vector<std::string>{"show \"Sending\"", "hide \"Sending\""}));
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{c.pageCall});
}

INSTANTIATE_TEST_SUITE_P(Replies, AppointmentFilesReply,
                         ::testing::Values(ReplyCase{200, "success", "appointementDataSendSuccess('success')"},
                                           ReplyCase{200, "Success", "appointementDataSendFail('false')"},
                                           ReplyCase{200, "success ", "appointementDataSendFail('false')"},
                                           ReplyCase{0, "", "appointementDataSendFail('false')"}));

class SignupReply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(SignupReply, HandsThePageWhateverTheServerSaid) {
    const auto& c = GetParam();
    LoopbackServer server;
    server.reply("/appuser/user-registration-save", {c.status, c.reply, "text/plain", {}});
    TestApp t(servedAt(c.status ? server.url("") : LoopbackServer::refusedUrl()));
    t.clearEvents();
    EXPECT_FALSE(t.navigate(fieldsUrl("uploadsignup", 11, "$$@@$$", {{6, ""}})));
    ASSERT_TRUE(pageAnswered(t));
    EXPECT_EQ(t.pageCalls(), std::vector<std::string>{c.pageCall});
}

INSTANTIATE_TEST_SUITE_P(Replies, SignupReply,
                         ::testing::Values(ReplyCase{200, "registered", "successFileuploaded('registered')"},
                                           ReplyCase{500, "email taken", "successFileuploaded('email taken')"},
                                           ReplyCase{0, "", "successFileuploaded('false')"}));

}  // namespace
}  // namespace tovimar::test
