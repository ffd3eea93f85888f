/*
 * Tests Network's connectivity check against a loopback server, and its backup-marking methods
 * against a file in the test home folder. In Connectivity, SetUp points the check-URL setting at
 * the server, so each test only chooses how the server replies, holds or refuses. The answer
 * arrives through a callback on the main run loop, and connected() waits for it.
 * NetworkBackupMarks writes a file under Documents and turns log capture on before each test and
 * off after it, so a test can look for logged errors.
 */
#include <filesystem>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "AppWorld.h"
#include "common/AppSettings.h"
#include "common/Network.h"
#include "platform/core/FileAttributes.h"
#include "platform/core/Log.h"
#include "platform/core/Settings.h"
#include "platform/net/Url.h"
#include "platform/services/BackupExclusion.h"
#include "support/LoopbackServer.h"

using platform::Url;
using tovimar::Network;
using tovimar::test::AppWorld;
namespace fs = std::filesystem;

namespace {

// --- Connectivity ---

class Connectivity : public ::testing::Test {
protected:
    // Settings written here are in force when a test calls the check. Tests that need another URL
    // or timeout overwrite the setting before calling connected().
    void SetUp() override {
        world.env().settings().set(tovimar::settings::kConnectivityCheckUrl, server.url("/home"));
        // Short, but long enough for a loopback answer on a loaded machine under the sanitizers.
        world.env().settings().set(tovimar::settings::kConnectivityTimeout, "2");
    }
    // The check's answer, which comes on the main run loop.
    bool connected() {
        // answer stays empty until the callback runs. waitFor drives the loop until it is set; if
        // the check never answers, the expectation fails and the result counts as not connected.
        std::optional<bool> answer;
        network.connectedToInternet([&answer](bool up) { answer = up; });
        EXPECT_TRUE(world.waitFor([&] { return answer.has_value(); })) << "the check answers";
        return answer.value_or(false);
    }
    AppWorld world;
    tovimar::test::LoopbackServer server;
    Network network;
};

TEST_F(Connectivity, ConnectedWhenTheConfiguredPageAnswersWithText) {
    // Status 200 with a text body counts as connected, and the check sends exactly one GET request
    // to the page.
    server.reply("/home", {200, "<html>hello</html>", "text/html", {}});
    EXPECT_TRUE(connected());
    auto requests = server.requestsTo("/home");
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "GET");
}

// The status code does not decide the result: a 503 that still carries a body counts as connected.
TEST_F(Connectivity, AServerErrorWithAPageStillShowsTheNetworkWorks) {
    server.reply("/home", {503, "down for maintenance", "text/plain", {}});
    EXPECT_TRUE(connected());
}

// An empty body gives false under status 500 and under status 200. The third reply's body is six
// raw bytes built with an explicit length, so its zero byte stays in the body; because it is not
// read as text, it also gives false.
TEST_F(Connectivity, NotConnectedWhenNoTextArrives) {
    server.reply("/home", {500, "", "text/plain", {}});
    EXPECT_FALSE(connected());
    server.reply("/home", {200, "", "text/plain", {}});
    EXPECT_FALSE(connected());
    server.reply("/home", {200,
                           std::string("\xff\xfe\x00"
                                       "bad",
                                       6),
                           "application/octet-stream",
                           {}});
    EXPECT_FALSE(connected());
}

// The check URL is replaced with an address where nothing accepts connections, so the request
// fails and the answer is false.
TEST_F(Connectivity, NotConnectedWhenTheHostRefuses) {
    world.env().settings().set(tovimar::settings::kConnectivityCheckUrl,
                               tovimar::test::LoopbackServer::refusedUrl("/"));
    EXPECT_FALSE(connected());
}

// hold keeps the request open without a reply, so the 2-second timeout set in SetUp ends it as not
// connected. Exactly one request is made, with no retry. release frees the held connection before
// the server is torn down.
TEST_F(Connectivity, ADeadNetworkEndsAtTheShortTimeOut) {
    server.hold("/home");
    EXPECT_FALSE(connected());
    EXPECT_EQ(server.requestsTo("/home").size(), 1u);
    server.release("/home");
}

// The check holds nothing: it is asked, and the caller goes on until the answer comes.
TEST_F(Connectivity, TheCheckAnswersLaterAndWaitsForNothing) {
    // A long timeout keeps the held request from timing out while the test checks that no answer
    // has arrived yet.
    world.env().settings().set(tovimar::settings::kConnectivityTimeout, "30");
    server.hold("/home");
    std::optional<bool> answer;
    network.connectedToInternet([&answer](bool up) { answer = up; });
    // Waits until the server actually holds the request, so that the runUntilIdle below runs while
    // the check is in flight.
    ASSERT_TRUE(server.waitForHeld("/home", 1));
    world.env().runLoop().runUntilIdle();
    EXPECT_FALSE(answer.has_value()) << "no answer while the server is silent";
    server.reply("/home", {200, "<html>hello</html>", "text/html", {}});
    server.release("/home");
    EXPECT_TRUE(world.waitFor([&] { return answer.has_value(); }));
    EXPECT_EQ(answer, true);
}

// --- Backup marks ---

class NetworkBackupMarks : public ::testing::Test {
protected:
    // Documents exists before each test. The log is captured, enabled and emptied so that logged()
    // sees only this test's lines.
    void SetUp() override {
        fs::create_directories(world.home() / "Documents");
        item = world.home() / "Documents/Tovimar.xml";
        tovimar::test::writeFile(item, "<xml/>");
        platform::Log::capture(true);
        platform::Log::enable(true);
        platform::Log::clearCaptured();
    }
    void TearDown() override {
        platform::Log::capture(false);
        platform::Log::enable(false);
        platform::Log::clearCaptured();
    }

    // True when any captured log line contains the text as a substring.
    bool logged(const std::string& text) const {
        for (const auto& line : platform::Log::captured())
            if (line.find(text) != std::string::npos) return true;
        return false;
    }

    AppWorld world;
    fs::path item;
    Network network;
};

// The 0 and 9 forms both set the backup-exclusion resource value on the item. When they succeed,
// neither one writes anything to the log.
TEST_F(NetworkBackupMarks, ResourceValueMarksTheItem) {
    EXPECT_TRUE(network.addSkipBackupAttributeToItemAtURL0(Url::fileUrl(item.string())));
    EXPECT_TRUE(platform::isExcludedFromBackup(item));
    fs::path other = world.home() / "Documents/b.txt";
    tovimar::test::writeFile(other, "b");
    EXPECT_TRUE(network.addSkipBackupAttributeToItemAtURL9(Url::fileUrl(other.string())));
    EXPECT_TRUE(platform::isExcludedFromBackup(other));
    EXPECT_TRUE(platform::Log::captured().empty());
}

// Both forms fail on a missing file, but only the 0 form logs the error, naming the file's last
// path component. A URL that is not a file URL also fails.
TEST_F(NetworkBackupMarks, ResourceValueOnAMissingItemFailsAndIsLoggedOnlyByTheLoggingForm) {
    Url missing = Url::fileUrl((world.home() / "Documents/gone.txt").string());
    EXPECT_FALSE(network.addSkipBackupAttributeToItemAtURL9(missing));
    EXPECT_TRUE(platform::Log::captured().empty());
    EXPECT_FALSE(network.addSkipBackupAttributeToItemAtURL0(missing));
    EXPECT_TRUE(logged("Error excluding gone.txt from backup "));
    EXPECT_FALSE(network.addSkipBackupAttributeToItemAtURL0(*Url::parse("http://example.test/a.txt")));
}

// A probe attribute is written first, and the test is skipped where the file system refuses
// extended attributes. The 2 form writes the attribute as one byte of value 1.
TEST_F(NetworkBackupMarks, ExtendedAttributeIsTheSingleByteOne) {
    if (!platform::setExtendedAttribute(item, "probe", "1"))
        GTEST_SKIP() << "the temporary folder keeps no extended attributes";
    EXPECT_TRUE(network.addSkipBackupAttributeToItemAtURL2(Url::fileUrl(item.string())));
    EXPECT_EQ(platform::extendedAttribute(item, "com.apple.MobileBackup"), std::string(1, '\1'));
    // A missing item is not marked.
    fs::path missing = world.home() / "Documents/gone.txt";
    EXPECT_FALSE(network.addSkipBackupAttributeToItemAtURL2(Url::fileUrl(missing.string())));
    EXPECT_FALSE(fs::exists(missing));
}

// The 99 form marks the Documents folder that holds the item, not the item itself, and logs the
// URL it was given. Once Documents is removed, the same call fails.
TEST_F(NetworkBackupMarks, DocumentsFormMarksTheDocumentsFolderNotTheItem) {
    EXPECT_TRUE(network.addSkipBackupAttributeToItemAtURL99(Url::fileUrl(item.string())));
    EXPECT_TRUE(platform::isExcludedFromBackup(world.home() / "Documents"));
    EXPECT_FALSE(platform::isExcludedFromBackup(item));
    EXPECT_TRUE(logged("in Network : file://"));

    fs::remove_all(world.home() / "Documents");
    EXPECT_FALSE(network.addSkipBackupAttributeToItemAtURL99(Url::fileUrl(item.string())));
}

// The form without a suffix returns false and sets neither the resource value nor the extended
// attribute.
TEST_F(NetworkBackupMarks, PlainFormMarksNothing) {
    EXPECT_FALSE(network.addSkipBackupAttributeToItemAtURL(Url::fileUrl(item.string())));
    EXPECT_FALSE(platform::isExcludedFromBackup(item));
    EXPECT_FALSE(platform::extendedAttribute(item, "com.apple.MobileBackup"));
}

}  // namespace
