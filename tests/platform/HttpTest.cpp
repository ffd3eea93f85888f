#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include <curl/curl.h>
#include <gtest/gtest.h>
#include <zlib.h>

#include "platform/core/Queues.h"
#include "platform/core/Recorder.h"
#include "platform/core/Settings.h"
#include "platform/net/Http.h"
#include "platform/net/TlsTrust.h"
#include "support/LoopbackServer.h"
#include "support/ScratchEnvironment.h"
#include "support/TestCertificates.h"

using platform::HttpClient;
using platform::HttpRequest;
using platform::HttpResponse;
using platform::MultipartForm;
namespace http_error = platform::http_error;
using tovimar::test::LoopbackServer;
using tovimar::test::RawReplyServer;
using tovimar::test::ScratchEnvironment;
using tovimar::test::ServerReply;
using tovimar::test::TestCertificates;

namespace {

class HttpTest : public ::testing::Test {
protected:
    HttpRequest get(const std::string& path, double timeout = 5) {
        HttpRequest r;
        r.url = server.url(path);
        r.timeout = timeout;
        return r;
    }

    ScratchEnvironment scratch;
    LoopbackServer server;
};

std::string allByteValues() {
    std::string s;
    for (int i = 0; i < 256; ++i) s.push_back(static_cast<char>(i));
    return s + "\r\n--not-a-boundary\r\n";
}

// `text` packed with gzip, as a server sends it under "Content-Encoding: gzip".
std::string gzipped(const std::string& text) {
    z_stream zs{};
    EXPECT_EQ(deflateInit2(&zs, Z_BEST_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY), Z_OK);
    std::string out(deflateBound(&zs, static_cast<uLong>(text.size())), '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(text.data()));
    zs.avail_in = static_cast<uInt>(text.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = static_cast<uInt>(out.size());
    EXPECT_EQ(deflate(&zs, Z_FINISH), Z_STREAM_END);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

}  // namespace

// ---- the length of an answer ----

// A request that names no limit still has one: an answer longer than the
// default cap is no answer at all, however it comes (with a length, chunked
// without one, or packed small on the wire).
TEST_F(HttpTest, AnAnswerPastTheDefaultCapIsNoAnswer) {
    const std::size_t cap = platform::kDefaultMaxBodyBytes;
    const std::string atCap(cap, 'a');
    const std::string pastCap(cap + 1, 'a');
    server.reply("/at-cap", {200, atCap, "application/octet-stream", {}});
    server.reply("/past-cap", {200, pastCap, "application/octet-stream", {}});
    server.reply("/chunked", ServerReply{200, pastCap, "application/octet-stream", {}, false});
    server.reply("/packed", {200, gzipped(pastCap), "application/octet-stream", {{"Content-Encoding", "gzip"}}});
    struct Case {
        const char* path;
        bool answered;
    };
    for (const Case& c : {Case{"/at-cap", true}, Case{"/past-cap", false}, Case{"/chunked", false},
                          Case{"/packed", false}}) {
        SCOPED_TRACE(c.path);
        HttpRequest request = get(c.path);
        std::optional<HttpResponse> later;
        HttpClient::sendAsync(request, [&](const HttpResponse& r) { later = r; });
        // A request that asks for no limit (0) gets the default one too.
        request.maxBodyBytes = 0;
        for (const HttpResponse& r : {HttpClient::send(get(c.path)), HttpClient::send(request)}) {
            if (c.answered) {
                EXPECT_TRUE(r.ok());
                EXPECT_EQ(r.body, atCap);
            } else {
                EXPECT_EQ(r.error, http_error::DataLengthExceedsMaximum);
                EXPECT_EQ(r.status, 0);
                EXPECT_TRUE(r.body.empty());
            }
            EXPECT_TRUE(r.answered) << "the server answered, however long";
        }
        ASSERT_TRUE(scratch.loop().runUntil([&] { return later.has_value(); }, 5));
        EXPECT_EQ(later->error, c.answered ? http_error::None : http_error::DataLengthExceedsMaximum);
        EXPECT_EQ(later->body.size(), c.answered ? cap : 0u);
    }
}

// ---- time-outs, retries and errors ----

TEST_F(HttpTest, HeldRequestTimesOutAfterTheShortLimit) {
    server.hold("/slow");
    HttpResponse r = HttpClient::send(get("/slow", 0.25));
    EXPECT_EQ(r.error, http_error::TimedOut);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.answered) << "a silent server never answered";
    EXPECT_EQ(r.attempts, 1);
    EXPECT_FALSE(r.ok());
    // On a loaded machine the client can give up before the server's thread has
    // read the request; it reads it all the same, once.
    EXPECT_TRUE(server.waitForHeld("/slow", 1));
    EXPECT_EQ(server.requestsTo("/slow").size(), 1u);
}

TEST_F(HttpTest, RetriesAfterTimeOutsUntilTheServerAnswers) {
    server.holdFirst("/flaky", 2);
    server.reply("/flaky", {200, "third time", "text/plain", {}});
    HttpRequest request = get("/flaky", 0.25);
    request.retries = 2;
    HttpResponse r = HttpClient::send(request);
    EXPECT_TRUE(r.ok()) << r.errorMessage;
    EXPECT_EQ(r.body, "third time");
    EXPECT_EQ(r.attempts, 3);
    EXPECT_EQ(server.requestsTo("/flaky").size(), 3u);
}

TEST_F(HttpTest, RetriesRunOutAfterTheAllowedNumber) {
    server.hold("/never");
    HttpRequest request = get("/never", 0.2);
    request.retries = 1;
    HttpResponse r = HttpClient::send(request);
    EXPECT_EQ(r.error, http_error::TimedOut);
    EXPECT_EQ(r.attempts, 2);
}

TEST_F(HttpTest, AnHttpAnswerIsNeverRetriedWhateverItsStatus) {
    for (int status : {500, 503, 404, 401}) {
        std::string path = "/status" + std::to_string(status);
        server.reply(path, {status, "no", "text/plain", {}});
        HttpRequest request = get(path);
        request.retries = 3;
        HttpResponse r = HttpClient::send(request);
        EXPECT_EQ(r.status, status);
        EXPECT_EQ(r.error, http_error::None);
        EXPECT_EQ(r.attempts, 1);
        EXPECT_EQ(server.requestsTo(path).size(), 1u) << status;
    }
}

TEST_F(HttpTest, RefusedConnectionMapsToCannotConnectAndIsRetried) {
    HttpRequest request;
    request.url = LoopbackServer::refusedUrl("/");
    request.timeout = 2;
    request.retries = 2;
    HttpResponse r = HttpClient::send(request);
    EXPECT_EQ(r.error, http_error::CannotConnectToHost);
    EXPECT_EQ(r.status, 0);
    EXPECT_FALSE(r.answered);
    EXPECT_EQ(r.attempts, 3);
}

TEST_F(HttpTest, BrokenPeersMapToTheirErrorCodes) {
    RawReplyServer silent("");
    RawReplyServer garbage("this is not http\r\n\r\n");
    struct Case {
        std::string url;
        int error;
    } cases[] = {
        {silent.url("/"), http_error::NetworkConnectionLost},
        {garbage.url("/"), http_error::BadServerResponse},
        // A TLS handshake against a plain HTTP server fails.
        {"https://127.0.0.1:" + std::to_string(server.port()) + "/", http_error::SecureConnectionFailed},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.url = c.url;
        // Each peer answers at once; the limit is room for a loaded machine,
        // where a handshake's turn may come seconds late.
        request.timeout = 60;
        request.retries = 2;
        HttpResponse r = HttpClient::send(request);
        EXPECT_EQ(r.error, c.error) << c.url << ": " << r.errorMessage;
        EXPECT_EQ(r.attempts, 1) << c.url;  // none of these is a failure to connect
    }
}

TEST_F(HttpTest, OnlyHttpAndHttpsAddressesAreFetched) {
    struct Case {
        std::string url;
        int error;
    } cases[] = {
        {"", http_error::BadURL},
        {"ftp://127.0.0.1/file", http_error::UnsupportedURL},
        {"file:///etc/passwd", http_error::UnsupportedURL},
        {"gopher://127.0.0.1/", http_error::UnsupportedURL},
        {"127.0.0.1/no-scheme", http_error::UnsupportedURL},
        {"http://127.0.0.1:" + std::to_string(server.port()) + "/a b", http_error::BadURL},
    };
    for (const auto& c : cases) {
        HttpRequest request;
        request.url = c.url;
        request.timeout = 2;
        HttpResponse r = HttpClient::send(request);
        EXPECT_EQ(r.error, c.error) << "'" << c.url << "'";
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

TEST_F(HttpTest, RedirectToAnotherSchemeIsRefused) {
    server.reply("/to-file", {302, "", "text/plain", {{"Location", "file:///etc/passwd"}}});
    HttpResponse r = HttpClient::send(get("/to-file"));
    EXPECT_EQ(r.error, http_error::UnsupportedURL);
    EXPECT_TRUE(r.body.empty());
}

TEST(HttpErrors, HostNotFoundAndOtherLibraryFailuresMapToPlatformCodes) {
    // Host look-ups cannot be made to fail without leaving the machine; the
    // mapping is checked directly.
    using platform::detail::httpErrorForCurlCode;
    EXPECT_EQ(httpErrorForCurlCode(CURLE_COULDNT_RESOLVE_HOST), http_error::CannotFindHost);
    EXPECT_EQ(httpErrorForCurlCode(CURLE_PEER_FAILED_VERIFICATION), http_error::ServerCertificateUntrusted);
    EXPECT_EQ(httpErrorForCurlCode(CURLE_SSL_CONNECT_ERROR), http_error::SecureConnectionFailed);
    EXPECT_EQ(httpErrorForCurlCode(CURLE_TOO_MANY_REDIRECTS), http_error::BadServerResponse);
    EXPECT_EQ(httpErrorForCurlCode(CURLE_RECV_ERROR), http_error::NetworkConnectionLost);
}

TEST_F(HttpTest, HeaderWithALineBreakIsRefusedBeforeAnythingIsSent) {
    for (auto header : std::vector<std::pair<std::string, std::string>>{
             {"X-Token", "abc\r\nX-Admin: yes"}, {"X-Token", "abc\nX-Admin: yes"}, {"X-Bad\r\nName", "v"}, {"", "v"}}) {
        HttpRequest request = get("/h");
        request.headers.push_back(header);
        HttpResponse r = HttpClient::send(request);
        EXPECT_EQ(r.error, http_error::BadURL);
    }
    EXPECT_EQ(server.requestCount(), 0u);
}

// ---- TLS ----

// An https server is accepted only when an authority the client trusts vouches
// for its certificate and the certificate names the host asked for. A server
// the client does not trust never sees the request.
TEST(HttpTls, APeerIsTrustedOnlyWithACertificateForItsNameFromATrustedAuthority) {
    ScratchEnvironment scratch;
    TestCertificates ours;
    TestCertificates otherAuthority;
    TestCertificates otherName({"other.test"});
    struct Case {
        const char* label;
        const TestCertificates& served;
        const TestCertificates* trusted;  // the authority the setting names; none: the system's
        int error;
    };
    const Case cases[] = {
        {"the system's authorities", ours, nullptr, http_error::ServerCertificateUntrusted},
        {"the test authority", ours, &ours, http_error::None},
        {"another authority", ours, &otherAuthority, http_error::ServerCertificateUntrusted},
        {"a certificate for another name", otherName, &otherName, http_error::ServerCertificateUntrusted},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LoopbackServer server(c.served);
        server.reply("/secret", {200, "over TLS", "text/plain", {}});
        if (c.trusted)
            scratch.env().settings().set(platform::kTestCaFileKey, c.trusted->authorityFile().string());
        else
            scratch.env().settings().unset(platform::kTestCaFileKey);
        HttpRequest request;
        request.url = server.url("/secret");
        request.timeout = 30;  // a handshake on a loaded machine can take seconds
        ASSERT_EQ(request.url.rfind("https://", 0), 0u);
        std::optional<HttpResponse> later;
        HttpClient::sendAsync(request, [&](const HttpResponse& r) { later = r; });
        HttpResponse now = HttpClient::send(request);
        ASSERT_TRUE(scratch.loop().runUntil([&] { return later.has_value(); }, 30));
        for (const HttpResponse& r : {now, *later}) {
            EXPECT_EQ(r.error, c.error) << r.errorMessage;
            EXPECT_EQ(r.body, c.error == http_error::None ? "over TLS" : "");
        }
        EXPECT_EQ(server.requestCount(), c.error == http_error::None ? 2u : 0u);
    }
}

// ---- what goes out and comes back ----

TEST_F(HttpTest, HeadersAndBodyArriveAsSent) {
    server.reply("/echo", {201, "made", "application/json", {{"X-Reply", "yes"}, {"Set-Cookie", "a=1"}}});
    std::string body = std::string("caf\xC3\xA9 \0 bytes", 12) + allByteValues();
    HttpRequest request = get("/echo?q=1&r=two");
    request.method = "POST";
    request.header("X-One", "first")
        .header("X-Two", "with spaces, and commas")
        .header("Content-Type", "application/octet-stream");
    request.body = body;
    HttpResponse r = HttpClient::send(request);
    ASSERT_TRUE(r.ok()) << r.errorMessage;
    EXPECT_EQ(r.status, 201);
    EXPECT_EQ(r.body, "made");
    EXPECT_EQ(r.header("x-reply"), "yes");
    EXPECT_EQ(r.header("SET-COOKIE"), "a=1");
    EXPECT_EQ(r.header("content-type"), "application/json");
    EXPECT_FALSE(r.header("X-Missing"));

    auto seen = server.requestsTo("/echo");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].query, "q=1&r=two");
    EXPECT_EQ(seen[0].header("X-One"), "first");
    EXPECT_EQ(seen[0].header("X-Two"), "with spaces, and commas");
    EXPECT_EQ(seen[0].header("Content-Type"), "application/octet-stream");
    EXPECT_EQ(seen[0].body, body);
    // Content-Length counts bytes, not characters.
    EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(body.size()));
}

TEST_F(HttpTest, RepliesComeAsGivenUnlessCompressedAndDecodeEitherWay) {
    const std::string text = "<rss>" + std::string(64 * 1024, 'x') + "</rss>";
    server.reply("/plain", {200, text, "text/xml", {}});
    ServerReply compressed{200, text, "text/xml", {}};
    compressed.compressed = true;
    server.reply("/packed", compressed);
    for (const char* path : {"/plain", "/packed"}) {
        HttpResponse r = HttpClient::send(get(path));
        ASSERT_TRUE(r.ok()) << r.errorMessage;
        EXPECT_EQ(r.body, text) << path;
        EXPECT_EQ(r.header("Content-Encoding").has_value(), std::string(path) == "/packed") << path;
    }
    // The client asked for compression both times.
    for (const auto& seen : server.requests()) EXPECT_TRUE(seen.header("Accept-Encoding").has_value());
}

TEST_F(HttpTest, MethodsCarryTheirBodies) {
    struct Case {
        std::string method;
        std::string body;
    } cases[] = {{"GET", ""}, {"PUT", "put-body"}, {"PATCH", "patch-body"}, {"DELETE", ""}, {"POST", ""}};
    for (const auto& c : cases) {
        HttpRequest request = get("/m");
        request.method = c.method;
        request.body = c.body;
        HttpResponse r = HttpClient::send(request);
        ASSERT_TRUE(r.ok()) << c.method << ": " << r.errorMessage;
        auto seen = server.requests().back();
        EXPECT_EQ(seen.method, c.method);
        EXPECT_EQ(seen.body, c.body) << c.method;
    }
    HttpRequest head = get("/m");
    head.method = "HEAD";
    HttpResponse r = HttpClient::send(head);
    EXPECT_EQ(r.status, 200);
    EXPECT_TRUE(r.body.empty());
    EXPECT_EQ(server.requests().back().method, "HEAD");
}

TEST_F(HttpTest, RedirectsAreFollowedOnlyWhenAsked) {
    server.reply("/old", {302, "", "text/plain", {{"Location", "/new"}}});
    server.reply("/new", {200, "new place", "text/plain", {}});
    HttpResponse followed = HttpClient::send(get("/old"));
    EXPECT_EQ(followed.status, 200);
    EXPECT_EQ(followed.body, "new place");
    EXPECT_EQ(followed.effectiveUrl, server.url("/new"));

    HttpRequest request = get("/old");
    request.followRedirects = false;
    HttpResponse stopped = HttpClient::send(request);
    EXPECT_EQ(stopped.status, 302);
    EXPECT_EQ(stopped.header("Location"), "/new");
    EXPECT_EQ(stopped.effectiveUrl, server.url("/old"));
}

TEST_F(HttpTest, BasicAndDigestCredentialsAreAccepted) {
    server.requireBasicAuth("/basic", "ann", "s3cret", "Members");
    server.requireDigestAuth("/digest", "bob", "pa:ss", "Staff");
    server.reply("/basic", {200, "basic ok", "text/plain", {}});
    server.reply("/digest", {200, "digest ok", "text/plain", {}});
    struct Case {
        std::string path, user, password;
        platform::AuthScheme scheme;
        int status;
    } cases[] = {
        {"/basic", "ann", "s3cret", platform::AuthScheme::Any, 200},
        {"/basic", "ann", "s3cret", platform::AuthScheme::Basic, 200},
        {"/basic", "ann", "wrong", platform::AuthScheme::Any, 401},
        {"/digest", "bob", "pa:ss", platform::AuthScheme::Any, 200},
        {"/digest", "bob", "pa:ss", platform::AuthScheme::Digest, 200},
        {"/digest", "bob", "wrong", platform::AuthScheme::Digest, 401},
    };
    for (const auto& c : cases) {
        HttpRequest request = get(c.path);
        request.credentials = std::make_pair(c.user, c.password);
        request.authScheme = c.scheme;
        HttpResponse r = HttpClient::send(request);
        EXPECT_EQ(r.status, c.status) << c.path << " " << c.password;
    }
    EXPECT_EQ(HttpClient::send(get("/basic")).status, 401);
}

// ---- the record of what left the device ----

TEST_F(HttpTest, EveryRequestIsRecordedWithoutBodyOrCredentials) {
    HttpRequest request;
    request.url = "http://ann:pw-secret@127.0.0.1:" + std::to_string(server.port()) + "/rec?x=1";
    request.method = "POST";
    request.body = "body-secret";
    HttpClient::send(request);
    HttpClient::send(get("/plain"));
    auto texts = scratch.env().recorder().texts("request");
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], "POST http://127.0.0.1:" + std::to_string(server.port()) + "/rec?x=1");
    EXPECT_EQ(texts[1], "GET " + server.url("/plain"));
    for (const auto& e : scratch.env().recorder().events()) {
        EXPECT_EQ(e.text.find("secret"), std::string::npos) << e.text;
    }
}

TEST(HttpUrls, CredentialsAreRemovedFromRecordedAddresses) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"http://u:p@host/path", "http://host/path"},
        {"https://user@host:8443?q=a@b", "https://host:8443?q=a@b"},
        {"http://a:b@c@host/", "http://host/"},
        {"http://host/path@x", "http://host/path@x"},
        {"http://host", "http://host"},
        {"mailto:a@b.c", "mailto:a@b.c"},
        {"http://", "http://"},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::urlWithoutCredentials(c.in), c.out) << c.in;
}

// The debug log names an address without what may carry the user's data: a
// web address without its credentials, a command or mail address by its scheme.
TEST(HttpUrls, TheDebugLogsAddressesKeepTheUsersDataOut) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"https://u:p@host/a?b=c", "https://host/a?b=c"},
        {"HTTP://host/", "HTTP://host/"},
        {"file:///data/www/index.html", "file:///data/www/index.html"},
        {"about:blank", "about:blank"},
        {"callstripe:4242424242424242", "callstripe:..."},
        {"mailto:someone@example.org", "mailto:..."},
        {"no scheme at all", "(an address with no scheme)"},
    };
    for (const auto& c : cases) EXPECT_EQ(platform::loggedAddress(c.in), c.out) << c.in;
}

TEST_F(HttpTest, RequestsSentFromAWorkerAreRecordedOnTheMainLoop) {
    std::atomic<bool> sent{false};
    platform::dispatchGlobal([&] {
        HttpClient::send(get("/from-worker"));
        sent = true;
    });
    ASSERT_TRUE(scratch.loop().runUntil([&] { return sent && !scratch.env().recorder().texts("request").empty(); }, 5));
    EXPECT_EQ(scratch.env().recorder().texts("request")[0], "GET " + server.url("/from-worker"));
}

// ---- multipart forms ----

TEST_F(HttpTest, MultipartFormArrivesFieldByField) {
    MultipartForm form;
    std::string picture = allByteValues();
    form.addField("title",
                  "Gr\xC3\xBC\xC3\x9F"
                  "e \xE2\x98\x83");
    form.addField("empty", "");
    form.addFile("photo", "holiday pic.jpg", "image/jpeg", picture);
    HttpRequest request = get("/upload");
    form.applyTo(request);
    EXPECT_EQ(request.method, "POST");
    HttpResponse r = HttpClient::send(request);
    ASSERT_TRUE(r.ok()) << r.errorMessage;

    auto seen = server.requestsTo("/upload");
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].header("Content-Type"), form.contentType());
    EXPECT_EQ(seen[0].header("Content-Length"), std::to_string(form.body().size()));
    ASSERT_EQ(seen[0].parts.size(), 3u);
    const auto* title = seen[0].part("title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->data,
              "Gr\xC3\xBC\xC3\x9F"
              "e \xE2\x98\x83");
    EXPECT_TRUE(title->fileName.empty());
    ASSERT_TRUE(seen[0].part("empty"));
    EXPECT_EQ(seen[0].part("empty")->data, "");
    const auto* photo = seen[0].part("photo");
    ASSERT_TRUE(photo);
    EXPECT_EQ(photo->fileName, "holiday pic.jpg");
    EXPECT_EQ(photo->contentType, "image/jpeg");
    EXPECT_EQ(photo->data, picture);
}

TEST(Multipart, BodyParsesBackToTheSameParts) {
    MultipartForm form;
    form.addField("plain", "value");
    form.addField("quote\"and\r\nbreak", "multi\r\nline");
    form.addFile("file", "evil\".txt\r\nX-Injected: 1", "", std::string("\0\1\2", 3));
    std::string body = form.body();
    EXPECT_EQ(body.find("X-Injected: 1\r\n"), std::string::npos);  // the name could not start a header
    auto parts = platform::parseMultipart(body, form.boundary());
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 3u);
    EXPECT_EQ((*parts)[0].name, "plain");
    EXPECT_EQ((*parts)[0].data, "value");
    EXPECT_FALSE((*parts)[0].fileName);
    EXPECT_EQ((*parts)[1].name, "quote\"and\r\nbreak");
    EXPECT_EQ((*parts)[1].data, "multi\r\nline");
    EXPECT_EQ((*parts)[2].fileName, "evil\".txt\r\nX-Injected: 1");
    EXPECT_EQ((*parts)[2].contentType, "application/octet-stream");
    EXPECT_EQ((*parts)[2].data, std::string("\0\1\2", 3));
}

TEST(Multipart, EachFormGetsItsOwnBoundary) {
    MultipartForm a, b;
    EXPECT_NE(a.boundary(), b.boundary());
    EXPECT_GE(a.boundary().size(), 24u);
    EXPECT_EQ(a.contentType(), "multipart/form-data; boundary=" + a.boundary());
    MultipartForm fixed("XyZ");
    EXPECT_EQ(fixed.body(), "--XyZ--\r\n");
}

TEST(Multipart, EveryShortenedBodyIsRefusedWithoutReadingPastItsEnd) {
    MultipartForm form("b0und");
    form.addField("a", "1");
    form.addFile("f", "x.bin", "application/octet-stream", "data");
    std::string body = form.body();
    // A body is whole once its closing delimiter is there (the final CRLF is optional).
    std::size_t whole = body.size() - 2;
    for (std::size_t cut = 0; cut < whole; ++cut) {
        // A separate allocation of exactly the cut size, so a read past it is caught.
        std::string shortened(body.data(), cut);
        EXPECT_FALSE(platform::parseMultipart(shortened, "b0und")) << "cut at " << cut;
    }
    EXPECT_TRUE(platform::parseMultipart(body.substr(0, whole), "b0und"));
}

TEST(Multipart, MalformedBodiesGiveNoValue) {
    struct Case {
        const char* why;
        std::string body, boundary;
    } cases[] = {
        {"empty boundary", "--\r\n", ""},
        {"other boundary", "--zzz\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--zzz--\r\n", "b"},
        {"no disposition", "--b\r\nContent-Type: text/plain\r\n\r\n1\r\n--b--\r\n", "b"},
        {"not form-data", "--b\r\nContent-Disposition: attachment; name=\"a\"\r\n\r\n1\r\n--b--\r\n", "b"},
        {"unclosed quote", "--b\r\nContent-Disposition: form-data; name=\"a\r\n\r\n1\r\n--b--\r\n", "b"},
        {"no name", "--b\r\nContent-Disposition: form-data\r\n\r\n1\r\n--b--\r\n", "b"},
        {"junk after delimiter", "--bjunk\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n--b--\r\n", "b"},
        {"no close", "--b\r\nContent-Disposition: form-data; name=\"a\"\r\n\r\n1\r\n", "b"},
        {"bare LF framing", "--b\nContent-Disposition: form-data; name=\"a\"\n\n1\n--b--\n", "b"},
    };
    for (const auto& c : cases) EXPECT_FALSE(platform::parseMultipart(c.body, c.boundary)) << c.why;
}

TEST(Multipart, PreambleAndUnquotedParametersAreAccepted) {
    std::string body =
        "preamble text\r\n--b\r\ncontent-disposition: form-data; name=field; filename=\"a;b.txt\"\r\n"
        "Content-Type: text/plain\r\n\r\nhello\r\n--b--";
    auto parts = platform::parseMultipart(body, "b");
    ASSERT_TRUE(parts);
    ASSERT_EQ(parts->size(), 1u);
    EXPECT_EQ((*parts)[0].name, "field");
    EXPECT_EQ((*parts)[0].fileName, "a;b.txt");
    EXPECT_EQ((*parts)[0].data, "hello");
}

// ---- asynchronous requests ----

TEST_F(HttpTest, AsyncAnswerArrivesOnTheMainRunLoop) {
    server.reply("/async", {200, "later", "text/plain", {}});
    const std::uint64_t started = HttpClient::exchangesStarted(), ended = HttpClient::exchangesEnded();
    std::optional<HttpResponse> answer;
    std::thread::id answeredOn;
    auto handle = HttpClient::sendAsync(get("/async"), [&](const HttpResponse& r) {
        answer = r;
        answeredOn = std::this_thread::get_id();
    });
    EXPECT_TRUE(handle.active());
    EXPECT_EQ(HttpClient::exchangesStarted(), started + 1);
    ASSERT_TRUE(scratch.loop().runUntil([&] { return answer.has_value(); }, 5));
    EXPECT_EQ(answeredOn, std::this_thread::get_id());
    EXPECT_EQ(answer->body, "later");
    EXPECT_FALSE(handle.active());
    EXPECT_TRUE(HttpClient::waitForAll(5));
    EXPECT_EQ(HttpClient::inFlight(), 0u);
    EXPECT_EQ(HttpClient::exchangesEnded(), ended + 1);
    EXPECT_EQ(scratch.env().recorder().texts("request"), std::vector<std::string>{"GET " + server.url("/async")});
}

TEST_F(HttpTest, AsyncAnswerWaitsForTheMainLoopToTurn) {
    std::optional<HttpResponse> answer;
    HttpClient::sendAsync(get("/queued"), [&](const HttpResponse& r) { answer = r; });
    ASSERT_TRUE(HttpClient::waitForAll(5));
    EXPECT_FALSE(answer);  // the exchange ended; its answer waits for the main thread
    scratch.loop().runUntilIdle();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->status, 200);
}

TEST_F(HttpTest, CancelledAsyncRequestNeverCallsBack) {
    server.hold("/held");
    bool called = false;
    auto handle = HttpClient::sendAsync(get("/held", 0.3), [&](const HttpResponse&) { called = true; });
    ASSERT_TRUE(server.waitForHeld("/held", 1));
    handle.cancel();
    EXPECT_FALSE(handle.active());
    ASSERT_TRUE(HttpClient::waitForAll(5));
    scratch.loop().runUntilIdle();
    EXPECT_FALSE(called);
}

TEST_F(HttpTest, CancellingAfterTheExchangeEndedStillSuppressesTheAnswer) {
    bool called = false;
    auto handle = HttpClient::sendAsync(get("/fast"), [&](const HttpResponse&) { called = true; });
    ASSERT_TRUE(HttpClient::waitForAll(5));
    handle.cancel();
    scratch.loop().runUntilIdle();
    EXPECT_FALSE(called);
}

TEST(HttpAsync, AnswerForAnEnvironmentThatEndedIsDropped) {
    LoopbackServer server;
    server.hold("/late");
    bool called = false;
    {
        ScratchEnvironment scratch;
        HttpRequest request;
        request.url = server.url("/late");
        request.timeout = 5;
        HttpClient::sendAsync(request, [&](const HttpResponse&) { called = true; });
        ASSERT_TRUE(server.waitForHeld("/late", 1));
    }
    server.release("/late");
    ASSERT_TRUE(HttpClient::waitForAll(5));
    ScratchEnvironment next;
    next.loop().runUntilIdle();
    EXPECT_FALSE(called);
}

// The app that asked has ended (its run loop is gone): nobody would hear the
// answer, so the exchange is abandoned at once, not at its time-out.
TEST(HttpAsync, AnExchangeWhoseAppEndedIsAbandoned) {
    LoopbackServer server;
    server.hold("/never");
    {
        ScratchEnvironment scratch;
        HttpRequest request;
        request.url = server.url("/never");
        request.timeout = 60;
        HttpClient::sendAsync(request, [](const HttpResponse&) {});
        ASSERT_TRUE(server.waitForHeld("/never", 1));
        EXPECT_EQ(HttpClient::inFlight(), 1u);
    }
    EXPECT_TRUE(HttpClient::waitForAll(10)) << "abandoned with its app, long before its time-out";
    EXPECT_EQ(server.heldCount("/never"), 1u) << "the server never answered";
    server.release("/never");
}

// A blocking exchange made on the main thread of a running app is counted
// (the tests that hold the app to asking off that thread read the count);
// one made on another thread is not.
TEST_F(HttpTest, BlockingExchangesOnTheMainThreadAreCounted) {
    const std::size_t before = HttpClient::sendsOnMainThread();
    HttpClient::send(get("/main"));
    EXPECT_EQ(HttpClient::sendsOnMainThread(), before + 1);
    std::thread worker([&] { HttpClient::send(get("/worker")); });
    worker.join();
    EXPECT_EQ(HttpClient::sendsOnMainThread(), before + 1);
    HttpClient::sendAsync(get("/later"), [](const HttpResponse&) {});
    ASSERT_TRUE(HttpClient::waitForAll(5));
    scratch.loop().runUntilIdle();
    EXPECT_EQ(HttpClient::sendsOnMainThread(), before + 1);
}

TEST_F(HttpTest, SilenceEndsAnExchangeThatHasNoOtherLimitAndIsRetried) {
    server.holdFirst("/quiet", 1);
    server.reply("/quiet", {200, "second time", "text/plain", {}});
    HttpRequest request = get("/quiet");
    request.timeout = 0;  // no limit on the whole exchange
    request.inactivityTimeout = 1;
    request.retries = 1;
    HttpResponse r = HttpClient::send(request);
    EXPECT_TRUE(r.ok()) << r.errorMessage;
    EXPECT_EQ(r.attempts, 2);
    EXPECT_EQ(r.body, "second time");

    server.hold("/silent");
    request.url = server.url("/silent");
    request.retries = 0;
    r = HttpClient::send(request);
    EXPECT_EQ(r.error, http_error::TimedOut);
    EXPECT_EQ(r.attempts, 1);
    server.release("/silent");
}

// Silence is counted from the last byte that moved, whichever way: an upload
// the server holds times out a second after its body went (not after the
// bytes it sent have dropped out of an average speed), and an answer that
// keeps coming, slowly, never does.
TEST_F(HttpTest, InactivityIsCountedFromTheLastByteThatMoved) {
    server.hold("/held-upload");
    HttpRequest upload = get("/held-upload", 0);
    upload.method = "POST";
    upload.body = std::string(256 * 1024, 'x');
    upload.header("Content-Type", "application/octet-stream");
    upload.inactivityTimeout = 1;
    auto started = std::chrono::steady_clock::now();
    HttpResponse r = HttpClient::send(upload);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    EXPECT_EQ(r.error, http_error::TimedOut);
    EXPECT_EQ(r.errorMessage, "no byte moved in 1 s");
    EXPECT_LT(seconds, 1 + 1) << "the setting plus one second at most";
    server.release("/held-upload");

    // Three pieces a fifth of a second apart: longer than the setting in all,
    // never silent for it.
    ServerReply slow{200, std::string(3 * 1024, 'y'), "text/plain", {}};
    slow.bytesPerSecond = 5 * 1024;
    server.reply("/slow", slow);
    HttpRequest trickle = get("/slow", 0);
    trickle.inactivityTimeout = 0.5;
    r = HttpClient::send(trickle);
    EXPECT_TRUE(r.ok()) << r.errorMessage;
    EXPECT_EQ(r.body.size(), 3u * 1024);
}

// The watch on its own, on a clock of its own, with the uploads' settings:
// idle exactly when the setting has passed since the count last moved.
TEST(IdleWatch, EndsAnExchangeWhenTheSettingHasPassedSinceTheLastByte) {
    for (double limit : {1.0, 20.0, 30.0}) {
        SCOPED_TRACE(limit);
        platform::detail::IdleWatch watch(limit, 0);
        EXPECT_FALSE(watch.idle(limit - 0.5, 0)) << "connecting";
        EXPECT_FALSE(watch.idle(limit - 0.5, 512)) << "the body goes";
        EXPECT_FALSE(watch.idle(2 * limit - 0.6, 512));
        EXPECT_TRUE(watch.idle(2 * limit - 0.5, 512));
    }
    platform::detail::IdleWatch silent(20, 0);
    EXPECT_TRUE(silent.idle(20, 0)) << "a peer that never answers";
}
