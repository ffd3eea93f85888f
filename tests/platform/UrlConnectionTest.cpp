/*
 * Drives UrlConnection against a local loopback server that demands Basic or Digest authentication
 * on some paths, while a recording delegate keeps every callback in order. Each test starts a
 * connection with a request built by the fixture, runs the scratch environment's loop until the
 * delegate has seen a challenge or reached an end, and then checks the callback order, how many
 * requests the server received and how many carried an Authorization header, and what the shared
 * credential storage kept. Challenges are answered through the sender carried on each
 * AuthChallenge, either from a test's onChallenge hook or directly once the loop stops. Timing
 * tests move the loop forward by set amounts.
 */
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/net/UrlConnection.h"
#include "support/LoopbackServer.h"
#include "support/ScratchEnvironment.h"

using platform::AuthChallenge;
using platform::Credential;
using platform::CredentialPersistence;
using platform::CredentialStorage;
using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::ProtectionSpace;
using platform::UrlConnection;
using platform::UrlError;
namespace http_error = platform::http_error;
using tovimar::test::LoopbackServer;
using tovimar::test::ScratchEnvironment;

namespace {

// Records what the connection told it, in order. The test decides how each
// challenge is answered; by default a challenge is left unanswered.
class RecordingDelegate : public platform::UrlConnectionDelegate {
public:
    // The challenge is recorded before the hook runs, so a hook that answers at once still leaves
    // the challenge in the list; with no hook the test answers later through the stored copy's
    // sender.
    void didReceiveAuthenticationChallenge(UrlConnection&, const AuthChallenge& challenge) override {
        events.push_back("challenge");
        challenges.push_back(challenge);
        if (onChallenge) onChallenge(challenge);
    }
    // True by default; DelegateCanTurnCredentialStorageOff sets it false to check that a stored
    // credential then goes unused.
    bool connectionShouldUseCredentialStorage(UrlConnection&) override { return useStorage; }
    // Keeps only the latest response, whose status and effectiveUrl the tests read after the load
    // ends.
    void didReceiveResponse(UrlConnection&, const HttpResponse& r) override {
        events.push_back("response");
        response = r;
    }
    // Appends each chunk, so data holds the whole body however the connection splits it.
    void didReceiveData(UrlConnection&, const std::string& d) override {
        events.push_back("data");
        data += d;
    }
    void didFinishLoading(UrlConnection&) override { events.push_back("finish"); }
    void didFailWithError(UrlConnection&, const UrlError& e) override {
        events.push_back("fail");
        error = e;
    }

    // The tests wait on this; the timeout and cancel tests then check that no further event
    // follows the end.
    bool ended() const { return !events.empty() && (events.back() == "finish" || events.back() == "fail"); }

    std::function<void(const AuthChallenge&)> onChallenge;
    bool useStorage = true;
    std::vector<std::string> events;
    std::vector<AuthChallenge> challenges;
    std::optional<HttpResponse> response;
    std::string data;
    std::optional<UrlError> error;
};

// Every test gets its own scratch environment and loopback server, with /members answering
// "welcome" only to Basic credentials ann and s3cret in realm Members.
class UrlConnectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The first bare request to /members draws a 401, which the challenge test sees as
        // failureResponse.status.
        server.requireBasicAuth("/members", "ann", "s3cret", "Members");
        server.reply("/members", {200, "welcome", "text/html", {}});
    }

    // Timeout is in the request's own units, 30 by default; the unanswered-challenge test counts
    // from it.
    HttpRequest request(const std::string& path, double timeout = 30) {
        HttpRequest r;
        r.url = server.url(path);
        r.timeout = timeout;
        return r;
    }
    // Returns false when the limit of 5 passes first, so ASSERT_TRUE stops a test instead of
    // letting it index an empty challenge list.
    bool runUntil(const std::function<bool()>& done) { return scratch.loop().runUntil(done, 5); }
    // The space a Members challenge is expected to carry; tests store credentials under it or
    // under copies with one field changed.
    ProtectionSpace membersSpace() const { return {"127.0.0.1", server.port(), "Members", "Basic", "http"}; }
    // Together with requestsTo it tells bare tries from answered ones: 2 requests with 1
    // authorized means one request drew the 401 and one carried the credential.
    std::size_t authorizedRequests(const std::string& path) const {
        std::size_t n = 0;
        for (const auto& r : server.requestsTo(path))
            if (r.header("Authorization")) ++n;
        return n;
    }

    ScratchEnvironment scratch;
    LoopbackServer server;
    // Shared so a test can drop its own reference and watch through a weak_ptr whether the
    // connection kept a delegate alive.
    std::shared_ptr<RecordingDelegate> delegate = std::make_shared<RecordingDelegate>();
};

}  // namespace

TEST_F(UrlConnectionTest, ChallengeAnsweredWithACredentialLoadsThePage) {
    UrlConnection::start(request("/members"), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->challenges.size() == 1; }));
    const AuthChallenge& c = delegate->challenges[0];
    EXPECT_EQ(c.protectionSpace.host, "127.0.0.1");
    EXPECT_EQ(c.protectionSpace.port, server.port());
    EXPECT_EQ(c.protectionSpace.realm, "Members");
    EXPECT_EQ(c.protectionSpace.scheme, "Basic");
    EXPECT_EQ(c.protectionSpace.protocol, "http");
    EXPECT_EQ(c.previousFailureCount, 0);
    EXPECT_FALSE(c.proposedCredential);
    EXPECT_EQ(c.failureResponse.status, 401);

    // ForSession is what lets the storage keep this credential; the tests answering with None
    // expect nothing kept.
    c.sender->useCredential({"ann", "s3cret", CredentialPersistence::ForSession});
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"challenge", "response", "data", "finish"}));
    EXPECT_EQ(delegate->response->status, 200);
    EXPECT_EQ(delegate->response->effectiveUrl, server.url("/members"));
    EXPECT_EQ(delegate->data, "welcome");
    EXPECT_EQ(server.requestsTo("/members").size(), 2u);
    EXPECT_EQ(authorizedRequests("/members"), 1u);
    // Kept for the session, for this protection space.
    auto kept = CredentialStorage::shared().credentialFor(membersSpace());
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->user, "ann");
}

// The first answer is wrong, so the server refuses it; the second challenge counts that failure
// and proposes the refused credential back.
TEST_F(UrlConnectionTest, WrongCredentialBringsASecondChallengeCountingTheFailure) {
    delegate->onChallenge = [](const AuthChallenge& c) {
        if (c.previousFailureCount == 0)
            c.sender->useCredential({"ann", "wrong", CredentialPersistence::None});
        else
            c.sender->useCredential({"ann", "s3cret", CredentialPersistence::None});
    };
    UrlConnection::start(request("/members"), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
    ASSERT_EQ(delegate->challenges.size(), 2u);
    EXPECT_EQ(delegate->challenges[1].previousFailureCount, 1);
    ASSERT_TRUE(delegate->challenges[1].proposedCredential);
    EXPECT_EQ(delegate->challenges[1].proposedCredential->password, "wrong");
    EXPECT_EQ(delegate->response->status, 200);
    // A credential for this answer only is not kept.
    EXPECT_EQ(CredentialStorage::shared().size(), 0u);
}

// Each stored credential differs from the Members space in exactly one of host, port or realm;
// none may be sent, so the single request goes out bare and the challenge counts no failure.
TEST_F(UrlConnectionTest, StoredCredentialOfAnotherProtectionSpaceIsNotSent) {
    ProtectionSpace otherHost = membersSpace(), otherPort = membersSpace(), otherRealm = membersSpace();
    otherHost.host = "other.example";
    otherPort.port = server.port() + 1;
    otherRealm.realm = "Staff";
    for (const auto& space : {otherHost, otherPort, otherRealm})
        CredentialStorage::shared().setCredential({"ann", "s3cret", CredentialPersistence::ForSession}, space);

    UrlConnection::start(request("/members"), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->challenges.size() == 1; }));
    EXPECT_EQ(delegate->challenges[0].previousFailureCount, 0);
    EXPECT_EQ(authorizedRequests("/members"), 0u);
    EXPECT_EQ(server.requestsTo("/members").size(), 1u);
}

// This copy equals membersSpace, so the stored credential answers the server and no challenge
// reaches the delegate.
TEST_F(UrlConnectionTest, StoredCredentialOfTheSameSpaceAnswersWithoutAsking) {
    ProtectionSpace space = membersSpace();
    space.host = "127.0.0.1";
    CredentialStorage::shared().setCredential({"ann", "s3cret", CredentialPersistence::ForSession}, space);
    UrlConnection::start(request("/members"), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
    EXPECT_TRUE(delegate->challenges.empty());
    EXPECT_EQ(delegate->response->status, 200);
    EXPECT_EQ(authorizedRequests("/members"), 1u);
}

// The server refuses the stored "old" password, so the first challenge the delegate sees already
// counts one failure and proposes that credential.
TEST_F(UrlConnectionTest, RefusedStoredCredentialIsOfferedToTheDelegateAsAFailure) {
    CredentialStorage::shared().setCredential({"ann", "old", CredentialPersistence::ForSession}, membersSpace());
    UrlConnection::start(request("/members"), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->challenges.size() == 1; }));
    EXPECT_EQ(delegate->challenges[0].previousFailureCount, 1);
    ASSERT_TRUE(delegate->challenges[0].proposedCredential);
    EXPECT_EQ(delegate->challenges[0].proposedCredential->password, "old");
    // A new credential for the session replaces the refused one.
    delegate->challenges[0].sender->useCredential({"ann", "s3cret", CredentialPersistence::ForSession});
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->response->status, 200);
    // The successful ForSession answer has replaced "old" under the same space.
    EXPECT_EQ(CredentialStorage::shared().credentialFor(membersSpace())->password, "s3cret");
}

// With storage off, the matching stored credential is never sent and the delegate is asked
// instead.
TEST_F(UrlConnectionTest, DelegateCanTurnCredentialStorageOff) {
    CredentialStorage::shared().setCredential({"ann", "s3cret", CredentialPersistence::ForSession}, membersSpace());
    delegate->useStorage = false;
    UrlConnection::start(request("/members"), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->challenges.size() == 1; }));
    EXPECT_EQ(authorizedRequests("/members"), 0u);
}

// With a 30 interval, 29.5 after the challenge nothing has ended; one more step, 30.5 in all,
// fails the connection with TimedOut.
TEST_F(UrlConnectionTest, UnansweredChallengeFailsWithATimeOutAfterTheInterval) {
    auto connection = UrlConnection::start(request("/members", 30), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->challenges.size() == 1; }));
    scratch.loop().advance(29.5);
    EXPECT_FALSE(delegate->ended());
    scratch.loop().advance(1);
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code, http_error::TimedOut);
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"challenge", "fail"}));
    EXPECT_TRUE(connection->isFinished());
    // A late answer changes nothing.
    delegate->challenges[0].sender->useCredential({"ann", "s3cret", CredentialPersistence::None});
    // Waiting for all client work and then draining the loop lets any request the late answer
    // might start reach the server before counting.
    ASSERT_TRUE(HttpClient::waitForAll(5));
    scratch.loop().runUntilIdle();
    EXPECT_EQ(server.requestsTo("/members").size(), 1u);
    EXPECT_EQ(delegate->events.size(), 2u);
}

// Declining to answer delivers the 401 as an ordinary load ending in finish, not as a failure.
TEST_F(UrlConnectionTest, ContinuingWithoutCredentialDeliversTheRefusal) {
    delegate->onChallenge = [](const AuthChallenge& c) { c.sender->continueWithoutCredential(); };
    UrlConnection::start(request("/members"), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"challenge", "response", "data", "finish"}));
    EXPECT_EQ(delegate->response->status, 401);
}

// Cancelling a challenge fails the connection with UserCancelledAuthentication rather than
// delivering the 401.
TEST_F(UrlConnectionTest, CancellingTheChallengeFailsTheConnection) {
    delegate->onChallenge = [](const AuthChallenge& c) { c.sender->cancel(); };
    UrlConnection::start(request("/members"), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code, http_error::UserCancelledAuthentication);
}

// The repeated answer and the cancel are ignored: the page loads and the server sees exactly two
// requests, one bare and one answered.
TEST_F(UrlConnectionTest, OnlyTheFirstAnswerToAChallengeCounts) {
    delegate->onChallenge = [](const AuthChallenge& c) {
        c.sender->useCredential({"ann", "s3cret", CredentialPersistence::None});
        c.sender->useCredential({"ann", "s3cret", CredentialPersistence::None});
        c.sender->cancel();
    };
    UrlConnection::start(request("/members"), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->response->status, 200);
    EXPECT_EQ(server.requestsTo("/members").size(), 2u);
}

// The Digest demand on /staff reaches the delegate with scheme Digest and realm Staff, and the
// same kind of credential answer loads the page.
TEST_F(UrlConnectionTest, DigestChallengeIsAnsweredWithDigestCredentials) {
    server.requireDigestAuth("/staff", "bob", "pa55", "Staff");
    server.reply("/staff", {200, "staff room", "text/html", {}});
    delegate->onChallenge = [](const AuthChallenge& c) {
        c.sender->useCredential({"bob", "pa55", CredentialPersistence::None});
    };
    UrlConnection::start(request("/staff"), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
    ASSERT_EQ(delegate->challenges.size(), 1u);
    EXPECT_EQ(delegate->challenges[0].protectionSpace.scheme, "Digest");
    EXPECT_EQ(delegate->challenges[0].protectionSpace.realm, "Staff");
    EXPECT_EQ(delegate->data, "staff room");
}

// The entry server replies 302 to the main server's /members; the challenge then names the main
// server's port, not the entry's.
TEST_F(UrlConnectionTest, CredentialGoesOnlyToTheServerThatAskedAfterARedirect) {
    LoopbackServer entry;
    entry.reply("/go", {302, "", "text/plain", {{"Location", server.url("/members")}}});
    auto redirected = std::make_shared<RecordingDelegate>();
    redirected->onChallenge = [](const AuthChallenge& c) {
        c.sender->useCredential({"ann", "s3cret", CredentialPersistence::None});
    };
    HttpRequest r;
    r.url = entry.url("/go");
    r.timeout = 30;
    UrlConnection::start(r, redirected);
    ASSERT_TRUE(runUntil([&] { return redirected->ended(); }));
    ASSERT_EQ(redirected->challenges.size(), 1u);
    EXPECT_EQ(redirected->challenges[0].protectionSpace.port, server.port());
    EXPECT_EQ(redirected->response->status, 200);
    EXPECT_EQ(redirected->response->effectiveUrl, server.url("/members"));
    // The first server saw one request and no credential; the answer went straight to the second.
    ASSERT_EQ(entry.requestsTo("/go").size(), 1u);
    EXPECT_FALSE(entry.requestsTo("/go")[0].header("Authorization"));
    EXPECT_EQ(authorizedRequests("/members"), 1u);
}

// With no demand for credentials the delegate hears response, data and finish and nothing else.
TEST_F(UrlConnectionTest, UnprotectedPageLoadsWithoutChallenge) {
    server.reply("/open", {200, "open page", "text/html", {}});
    UrlConnection::start(request("/open"), delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
    EXPECT_EQ(delegate->events, (std::vector<std::string>{"response", "data", "finish"}));
}

// The refused address fails the connection with CannotConnectToHost within its 2 interval.
TEST_F(UrlConnectionTest, NetworkFailureReachesTheDelegate) {
    HttpRequest r;
    r.url = LoopbackServer::refusedUrl("/");
    r.timeout = 2;
    UrlConnection::start(r, delegate);
    ASSERT_TRUE(runUntil([&] { return delegate->ended(); }));
    ASSERT_TRUE(delegate->error);
    EXPECT_EQ(delegate->error->code, http_error::CannotConnectToHost);
}

// One connection is cancelled at once; the other's delegate is dropped by the test, and after all
// work settles the weak_ptr shows nothing kept it alive.
TEST_F(UrlConnectionTest, CancelledConnectionAndGoneDelegateHearNothingMore) {
    auto cancelled = UrlConnection::start(request("/members"), delegate);
    cancelled->cancel();
    auto other = std::make_shared<RecordingDelegate>();
    UrlConnection::start(request("/members"), other);
    std::weak_ptr<RecordingDelegate> watch = other;
    other.reset();
    ASSERT_TRUE(HttpClient::waitForAll(5));
    scratch.loop().runUntilIdle();
    EXPECT_TRUE(cancelled->isFinished());
    EXPECT_TRUE(delegate->events.empty());
    EXPECT_TRUE(watch.expired());
}

// The environment is ended while its challenge waits; the sender still exists afterward but its
// answer sends no second request.
TEST_F(UrlConnectionTest, EnvironmentEndingWithAChallengePendingIsClean) {
    auto pending = std::make_unique<ScratchEnvironment>();
    auto d = std::make_shared<RecordingDelegate>();
    UrlConnection::start(request("/members"), d);
    ASSERT_TRUE(pending->loop().runUntil([&] { return d->challenges.size() == 1; }, 5));
    pending->end();
    // The sender outlives its connection; answering it does nothing.
    d->challenges[0].sender->useCredential({"ann", "s3cret", CredentialPersistence::None});
    EXPECT_EQ(server.requestsTo("/members").size(), 1u);
}

// A comma inside a quoted value does not split, an escaped quote becomes a plain quote, an
// unquoted token such as abc is a value, and a new scheme name starts a new item.
TEST(AuthHeader, ChallengesSplitIntoSchemesAndParameters) {
    auto items = platform::parseAuthHeader(
        "Digest realm=\"a, \\\"b\\\"\", qop=\"auth,auth-int\", nonce=abc, Basic realm=\"Plain\"");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].scheme, "Digest");
    EXPECT_EQ(items[0].params["realm"], "a, \"b\"");
    EXPECT_EQ(items[0].params["qop"], "auth,auth-int");
    EXPECT_EQ(items[0].params["nonce"], "abc");
    EXPECT_EQ(items[1].scheme, "Basic");
    EXPECT_EQ(items[1].params["realm"], "Plain");
}

// Each malformed header gives back at most three items; an unterminated quoted value takes the
// rest of the text.
TEST(AuthHeader, MalformedHeadersNeverHangOrCrash) {
    for (std::string text : {"", ",,,", "Basic", "Basic realm=", "Basic realm=\"open", "Basic ==", "\"quoted\"",
                             "Basic realm=\"x\" junk", "Bearer abc==", "Basic realm=\"x\",, ,"}) {
        auto items = platform::parseAuthHeader(text);
        EXPECT_LE(items.size(), 3u) << text;
    }
    auto open = platform::parseAuthHeader("Basic realm=\"unterminated");
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(open[0].params["realm"], "unterminated");
}
