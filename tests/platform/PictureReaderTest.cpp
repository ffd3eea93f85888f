// The reader of picture addresses: web pictures are fetched beside the main
// thread (the reader that answers at once reads files alone), files are read
// only from the app's own folders for them, everything else is unreadable.

#include <filesystem>

#include <gtest/gtest.h>

#include "support/TempFiles.h"
#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/ui/PictureReader.h"
#include "support/LoopbackServer.h"
#include "support/ScratchEnvironment.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;
using platform::ui::readPictureBytes;
using platform::ui::readPictureBytesLater;

class PictureReader : public ::testing::Test {
protected:
    // Puts one file in each of the three readable folders, one in the preferences folder and one
    // outside the home. It also adds two symbolic links from documents to the outside, so the
    // tests can tell allowed paths from lookalikes.
    PictureReader() {
        auto& sandbox = scratch.env().sandbox();
        put(sandbox.documents() / "a.jpg", "documents");
        put(sandbox.caches() / "pics" / "b.jpg", "caches");
        put(sandbox.tmp() / "c.jpg", "tmp");
        put(sandbox.preferences() / "store.plist", "the app's store");
        put(outside / "secret.jpg", "outside");
        // A file link and a folder link inside documents point outside it, and both are expected
        // to be refused, so looking only at how a path is spelled would not be enough.
        fs::create_symlink(outside / "secret.jpg", sandbox.documents() / "link.jpg");
        fs::create_directory_symlink(outside.path(), sandbox.documents() / "linked");
    }
    static void put(const fs::path& file, const std::string& bytes) {
        fs::create_directories(file.parent_path());
        platform::writeFileAtomically(file, bytes);
    }
    std::string home() const { return scratch.home().string(); }
    // What the reader that answers later gives for `address`.
    std::optional<std::string> readLater(const std::string& address) {
        // The outer optional records whether the callback has answered at all. The inner one is
        // the answer itself, where nullopt means unreadable.
        std::optional<std::optional<std::string>> got;
        readPictureBytesLater(address, [&got](std::optional<std::string> bytes) { got = std::move(bytes); });
        // Turns the scratch loop until the callback has answered, with a limit of 30, so a missing
        // answer fails the test instead of hanging it; value_or then maps no answer to nullopt.
        EXPECT_TRUE(scratch.loop().runUntil([&] { return got.has_value(); }, 30)) << address;
        return got.value_or(std::nullopt);
    }

    ScratchEnvironment scratch;
    TempDir outside;
};

TEST_F(PictureReader, ReadsFilesOfTheAppsPictureFolders) {
    // The same documents file is reachable as a plain path and as file URLs whose host is empty or
    // localhost.
    const std::vector<std::pair<std::string, std::string>> readable = {
        {home() + "/Documents/a.jpg", "documents"},
        {home() + "/Library/Caches/pics/b.jpg", "caches"},
        {home() + "/tmp/c.jpg", "tmp"},
        {"file://" + home() + "/Documents/a.jpg", "documents"},
        {"file://localhost" + home() + "/Documents/a.jpg", "documents"},
    };
    for (const auto& [address, bytes] : readable) {
        // Every address is tried on both readers, so the immediate and the deferred reader have to
        // agree about files.
        EXPECT_EQ(readPictureBytes(address), bytes) << address;
        EXPECT_EQ(readLater(address), bytes) << address;
    }
}

TEST_F(PictureReader, AnythingElseIsUnreadable) {
    // Paths with . or .. segments are refused even when they would land inside a readable folder.
    // The folder itself, a missing file, a relative path, another host or scheme, a data URL and
    // the empty string are all refused too.
    const std::vector<std::string> unreadable = {
        home() + "/Library/Preferences/store.plist",
        home() + "/Documents/../Library/Preferences/store.plist",
        home() + "/Documents/../Documents/a.jpg",
        home() + "/Documents/./a.jpg",
        home() + "/Documents/link.jpg",
        home() + "/Documents/linked/secret.jpg",
        home() + "/Documents/missing.jpg",
        home() + "/Documents",
        (outside.path() / "secret.jpg").string(),
        "file://elsewhere" + home() + "/Documents/a.jpg",
        "Documents/a.jpg",
        "ftp://example.test/a.jpg",
        "data:image/png;base64,iVBORw0KGgo=",
        "",
    };
    for (const auto& address : unreadable) {
        EXPECT_EQ(readPictureBytes(address), std::nullopt) << address;
        EXPECT_EQ(readLater(address), std::nullopt) << address;
    }
}

TEST_F(PictureReader, FetchesWebPicturesLaterAndTakesOnlyASuccessfulAnswer) {
    LoopbackServer server;
    server.reply("/p.jpg", {200, "web picture", "image/jpeg", {}});
    // The 404 reply carries a body, which must not be passed on as picture bytes.
    server.reply("/gone.jpg", {404, "not found", "text/plain", {}});
    EXPECT_EQ(readLater(server.url("/p.jpg")), "web picture");
    EXPECT_EQ(readLater(server.url("/gone.jpg")), std::nullopt);
    // An address whose connection is refused also answers nullopt rather than never answering.
    EXPECT_EQ(readLater(LoopbackServer::refusedUrl("/p.jpg")), std::nullopt);
    // The reader that answers at once asks the network nothing.
    EXPECT_EQ(readPictureBytes(server.url("/p.jpg")), std::nullopt);
    // Only the readLater at the start reached /p.jpg, so the immediate read sent no request.
    EXPECT_EQ(server.requestsTo("/p.jpg").size(), 1u);
}

}  // namespace
}  // namespace tovimar::test
