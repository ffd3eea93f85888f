// Nothing the app keeps is readable by other users of the device: after a run
// that writes every store (user defaults, the configuration copy, the keychain,
// the token store), the app's folders are 0700 and every file in the sandbox 0600.

#include <filesystem>

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "app/AppDelegate.h"
#include "notifications/SaveDataInTable.h"
#include "platform/core/Sandbox.h"
#include "support/TempFiles.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;

TEST(FileModes, EveryStoreTheAppWritesIsItsOwnersAlone) {
    mode_t old = ::umask(022);  // the common mask, which leaves others reading
    {
        TestApp t;
        t.advance(10);                                        // the configuration is copied into Documents
        t.appDelegate().getUniqueDeviceIdentifierAsString();  // the keychain
        ASSERT_TRUE(SaveDataInTable(t.appDelegate().managedObjectContext()).saveDeviceToken("0a1b2c3d"));
        t.defaults().setString("defined", "firsttime");

        const auto& sandbox = t.env().sandbox();
        ASSERT_TRUE(fs::exists(sandbox.documents() / "Tovimar.xml"));
        ASSERT_TRUE(fs::exists(sandbox.documents() / "TovimarDataBase.sqlite"));
        for (const auto& folder :
             {sandbox.documents(), sandbox.library(), sandbox.caches(), sandbox.preferences(), sandbox.tmp()})
            EXPECT_EQ(modeOf(folder), 0700u) << folder;
        int files = 0;
        for (const auto& entry : fs::recursive_directory_iterator(sandbox.home())) {
            if (!entry.is_regular_file()) continue;
            ++files;
            EXPECT_EQ(modeOf(entry.path()) & 077, 0u) << entry.path();
        }
        EXPECT_GE(files, 4);
    }
    ::umask(old);
}

}  // namespace
}  // namespace tovimar::test
