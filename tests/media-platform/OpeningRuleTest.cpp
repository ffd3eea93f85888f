// The opening rule: which addresses reach FFmpeg and how, files kept inside the
// app's folders (links and nested playlist entries included), https peers
// verified, and inputs read from memory without any protocol.

#include <fstream>

#include <gtest/gtest.h>

#include "media-platform/MediaTestSupport.h"
#include "platform/core/Settings.h"
#include "platform/media/MediaInput.h"
#include "platform/media/SegmentCache.h"
#include "support/LoopbackServer.h"
#include "support/TestCertificates.h"

using namespace platform;
using namespace tovimar::test;
namespace fs = std::filesystem;

namespace {

void writeText(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << text;
}

class OpeningRuleTest : public MediaTest {};

// Accepted cases must come back as the Network kind with an ffmpegUrl identical to the input. The
// uppercase scheme, the %20 and the query in the second case are not rewritten. The refused cases
// are an http address with no host, schemes other than http and https, FFmpeg protocol prefixes
// such as concat and subfile whose arguments name local files, a bare relative name, and the empty
// string.
TEST_F(OpeningRuleTest, NetworkAddressesPassAsTheyAreAndOtherSchemesAreRefused) {
    struct Case {
        std::string address;
        bool accepted;
    };
    const Case cases[] = {
        {"http://radio.test/stream.mp3", true},
        {"HTTPS://radio.test/a%20b.mp3?x=1", true},
        {"http:///no-host.mp3", false},
        {"ftp://radio.test/a.mp3", false},
        {"concat:/etc/hosts|/etc/passwd", false},
        {"subfile:,,start,0,end,100,,:/etc/hosts", false},
        {"tcp://127.0.0.1:9/", false},
        {"tls://radio.test:443/", false},
        {"data:audio/mpeg;base64,AAAA", false},
        {"rtmp://radio.test/live", false},
        {"song.mp3", false},
        {"", false},
    };
    // The only root passed here is the sandbox home, so no case can be accepted for lying inside
    // some other folder.
    for (const auto& c : cases) {
        // `why` is declared afresh for each case, so a reason left by an earlier refusal cannot
        // satisfy the non-empty check below.
        std::string why;
        auto resolved = resolveMediaAddress(c.address, {env().sandbox().home()}, &why);
        EXPECT_EQ(resolved.has_value(), c.accepted) << c.address;
        if (resolved) {
            EXPECT_EQ(resolved->kind, MediaAddress::Kind::Network);
            EXPECT_EQ(resolved->ffmpegUrl, c.address);
        } else {
            EXPECT_FALSE(why.empty()) << c.address;
        }
    }
}

TEST_F(OpeningRuleTest, FilesAreCanonicalAndMustStayInsideTheAppsFolders) {
    const fs::path outside = outsideFolder();
    writeText(outside / "secret.mp3", "x");
    writeText(documents() / "a b.mp3", "x");
    // The link sits inside Documents but points at the outside folder. The refusal expected
    // through "linked" shows the check is made on where a path leads, not on how it is spelled.
    fs::create_symlink(outside, documents() / "linked");
    const std::string docs = documents().string();
    struct Case {
        std::string address;
        std::string file;  // the canonical file, or "" when refused
    };
    const Case cases[] = {
        {docs + "/a b.mp3", docs + "/a b.mp3"},
        {"file://" + docs + "/a%20b.mp3", docs + "/a b.mp3"},
        {"file://localhost" + docs + "/a%20b.mp3", docs + "/a b.mp3"},
        {docs + "/newStandData/../a b.mp3", docs + "/a b.mp3"},
        {docs + "/../../" + outside.filename().string() + "/secret.mp3", ""},
        {docs + "/linked/secret.mp3", ""},
        {"file://evil.test" + docs + "/a%20b.mp3", ""},
        {"file://" + docs + "/bad%ZZ.mp3", ""},
        {(outside / "secret.mp3").string(), ""},
        {"/etc/hosts", ""},
    };
    for (const auto& c : cases) {
        auto resolved = resolveMediaAddress(c.address, defaultMediaRoots());
        // ASSERT stops the test at the first case whose acceptance is wrong, before its file and
        // URL comparisons add noise.
        ASSERT_EQ(resolved.has_value(), !c.file.empty()) << c.address;
        if (resolved) {
            EXPECT_EQ(resolved->kind, MediaAddress::Kind::File);
            EXPECT_EQ(resolved->file, fs::path(c.file)) << c.address;
            EXPECT_EQ(resolved->ffmpegUrl, "file:" + c.file);
        }
    }
}

// Both playlists are the same one-segment HLS list and both sit in Documents. Only the entry
// differs: a name beside the playlist, or a file: URL outside the app's folders. The outside entry
// must be refused while FFmpeg reads the list, although the playlist's own address passes the
// rule.
TEST_F(OpeningRuleTest, EntriesOfAPlaylistPassTheSameRule) {
    // The same tone as a segment inside Documents and outside the app's folders.
    // (Without an ID3 tag: FFmpeg's playlist reader keeps a segment's ID3
    // dictionary past its life, which the leak checker would report.)
    const fs::path outside = outsideFolder();
    ToneFile spec;
    spec.seconds = 1;
    spec.id3v2 = false;
    ASSERT_TRUE(writeTone(outside / "segment.mp3", spec));
    // A copy of the tone in Documents under the same name, so the relative entry of inside.m3u8
    // finds a segment beside it.
    tone("segment.mp3", spec);
    auto playlist = [](const std::string& entry) {
        return "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\n" + entry + "\n#EXT-X-ENDLIST\n";
    };
    writeText(documents() / "inside.m3u8", playlist("segment.mp3"));
    writeText(documents() / "outside.m3u8", playlist("file:" + (outside / "segment.mp3").string()));

    std::string error;
    EXPECT_NE(MediaInput::open((documents() / "inside.m3u8").string(), {}, &error), nullptr) << error;
    // `error` is reused from the call above; only the null result is checked here.
    EXPECT_EQ(MediaInput::open((documents() / "outside.m3u8").string(), {}, &error), nullptr);
}

TEST_F(OpeningRuleTest, AFileOutsideTheFoldersIsRefusedBeforeFFmpegSeesIt) {
    const fs::path outside = outsideFolder();
    ASSERT_TRUE(writeTone(outside / "tone.mp3", {}));
    std::string error;
    EXPECT_EQ(MediaInput::open((outside / "tone.mp3").string(), {}, &error), nullptr);
    // The refusal carries this exact text, so the caller can tell the rule apart from a failure to
    // decode.
    EXPECT_EQ(error, "a file outside the app's folders");
    // The same file is read when the caller names its folder.
    MediaOpenOptions options;
    // With the roots set to the outside folder alone, the path the default roots refused is
    // accepted and the file opens.
    options.roots = {outside};
    EXPECT_NE(MediaInput::open((outside / "tone.mp3").string(), options, &error), nullptr) << error;
}

TEST_F(OpeningRuleTest, MemoryInputsOpenNothingTheyName) {
    ToneFile spec;
    spec.seconds = 1;
    std::string error;
    auto input = MediaInput::openMemory(makeTone(spec), {}, &error);
    ASSERT_NE(input, nullptr) << error;
    EXPECT_NEAR(input->durationSeconds().value_or(0), 1.0, 0.1);
    EXPECT_EQ(input->formatName(), "mp3");

    // A playlist in memory naming a readable file inside the app's folders.
    auto segment = tone("segment.mp3", spec);
    std::string playlist =
        "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\nfile:" + segment.string() + "\n#EXT-X-ENDLIST\n";
    // The segment this playlist names is inside Documents and readable. The memory input must
    // still refuse, so nothing it names is opened, whatever the address.
    EXPECT_EQ(MediaInput::openMemory(playlist, {}, &error), nullptr);
    // No bytes, plain text, and 4096 bytes of 0xff: none is media, and each must give a null
    // input.
    for (const std::string& bytes : {std::string(), std::string("not media at all"), std::string(4096, (char)0xff)})
        EXPECT_EQ(MediaInput::openMemory(bytes, {}, &error), nullptr);
}

TEST_F(OpeningRuleTest, HttpsMediaComesOnlyFromPeersWithATrustedCertificate) {
    // The same tone behind a server the test's authority vouches for and
    // behind one that another authority does; a playlist on the first names
    // a segment on each.
    TestCertificates trusted;
    TestCertificates untrusted;
    // Each server presents a certificate from a different authority; only `trusted` is ever
    // installed below.
    LoopbackServer good(trusted);
    LoopbackServer bad(untrusted);
    ToneFile spec;
    spec.seconds = 1;
    spec.id3v2 = false;
    const std::string tone = makeTone(spec);
    auto playlist = [](const std::string& entry) {
        return "#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:1.0,\n" + entry + "\n#EXT-X-ENDLIST\n";
    };
    // Both servers serve the same tone bytes at /tone.mp3. The two playlists on `good` name the
    // tone on `good` and on `bad` respectively.
    for (auto* server : {&good, &bad}) server->reply("/tone.mp3", {200, tone, "audio/mpeg", {}});
    good.reply("/good.m3u8", {200, playlist(good.url("/tone.mp3")), "application/vnd.apple.mpegurl", {}});
    good.reply("/bad.m3u8", {200, playlist(bad.url("/tone.mp3")), "application/vnd.apple.mpegurl", {}});

    std::string error;
    // Without the test's authority, FFmpeg's TLS must refuse the peer.
    MediaOpenOptions system;
    EXPECT_FALSE(system.certificateAuthorities);
    EXPECT_EQ(MediaInput::open(good.url("/tone.mp3"), system, &error), nullptr);
    // No request reached the server, so the refusal came during the TLS handshake, before any HTTP
    // was sent.
    EXPECT_EQ(good.requestCount(), 0u);

    // A MediaOpenOptions made after this setting is written carries the authority file, as the
    // next line checks. `system` above was made and checked before it.
    env().settings().set(kTestCaFileKey, trusted.authorityFile().string());
    MediaOpenOptions options;
    EXPECT_EQ(options.certificateAuthorities, trusted.authorityFile().string());
    EXPECT_NE(MediaInput::open(good.url("/tone.mp3"), options, &error), nullptr) << error;
    EXPECT_NE(MediaInput::open(good.url("/good.m3u8"), options, &error), nullptr) << error;
    EXPECT_EQ(MediaInput::open(bad.url("/tone.mp3"), options, &error), nullptr);
    // The playlist itself comes from the trusted peer, but its entry on the untrusted one must
    // fail the same check.
    EXPECT_EQ(MediaInput::open(good.url("/bad.m3u8"), options, &error), nullptr);
    // The video cache's own range requests trust the same way.
    for (auto* server : {&good, &bad}) {
        // Creating the cache succeeds for both servers; the trust check shows only when bytes are
        // read.
        auto cache = SegmentCache::create(server->url("/tone.mp3"), documents() / "cache", 5, &error);
        ASSERT_NE(cache, nullptr) << error;
        std::uint8_t bytes[16];
        // The cache's error status is printed on failure, showing why a read returned nothing.
        EXPECT_EQ(cache->read(bytes, sizeof bytes) > 0, server == &good) << cache->status().error;
    }
    // After every attempt on `bad`, including the cache's reads, no request has reached it: each
    // one stopped at the handshake.
    EXPECT_EQ(bad.requestCount(), 0u);
}

TEST_F(OpeningRuleTest, ADeadPeerEndsAtTheTimeOutAndCancellingEndsAtOnce) {
    LoopbackServer server;
    // The server holds its reply to /stream.mp3, so the peer connects but never answers.
    server.hold("/stream.mp3");
    MediaOpenOptions options;
    options.timeoutSeconds = 0.3;
    std::string error;
    // With a 0.3 s limit the open must give up and report a reason.
    EXPECT_EQ(MediaInput::open(server.url("/stream.mp3"), options, &error), nullptr);
    EXPECT_FALSE(error.empty());

    options.timeoutSeconds = 30;
    // The cancel flag is already set before the call, and the timeout is raised to 30 s. The
    // expected error is "cancelled", not a timeout.
    options.cancel = std::make_shared<std::atomic<bool>>(true);
    EXPECT_EQ(MediaInput::open(server.url("/stream.mp3"), options, &error), nullptr);
    EXPECT_EQ(error, "cancelled");
    // Lets the held reply go before the server is destroyed.
    server.release("/stream.mp3");
}

}  // namespace
