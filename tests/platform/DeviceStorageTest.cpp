// The device's free storage: this machine's figure, or, once a test or the
// host gives the device less room, that room less what the app's home grows
// by (and more again for what it removes), whatever else the machine writes.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "platform/services/DeviceStorage.h"
#include "support/ScratchEnvironment.h"
#include "support/TempFiles.h"

namespace {

namespace fs = std::filesystem;
using namespace tovimar::test;

TEST(DeviceStorage, TheRoomGivenFallsByWhatTheAppsHomeGrowsBy) {
    ScratchEnvironment scratch;
    auto& storage = platform::DeviceStorage::current();
    const fs::path documents = scratch.env().sandbox().documents();
    fs::create_directories(documents / "Recordings");
    const fs::path take = documents / "Recordings" / "take.CAF";

    // The machine's own figure, as the file system gives it.
    const auto machine = storage.freeBytes(take);
    ASSERT_TRUE(machine);
    EXPECT_NEAR(*machine, static_cast<double>(fs::space(documents).available), 1e9);
    EXPECT_FALSE(storage.freeBytes("/no/such/folder/file"));

    storage.setFreeBytes(10'000'000);
    EXPECT_EQ(storage.freeBytes(take), 10'000'000);
    writeFile(take, std::string(1'000'000, 'a'));
    EXPECT_EQ(storage.freeBytes(take), 9'000'000);
    // What lies outside the home is none of the device's room.
    TempDir outside("tovimar-device-storage");
    writeFile(outside.path() / "big", std::string(2'000'000, 'b'));
    EXPECT_EQ(storage.freeBytes(take), 9'000'000);
    fs::remove(take);
    EXPECT_EQ(storage.freeBytes(take), 10'000'000);
    storage.setFreeBytes(0);
    writeFile(take, std::string(100, 'c'));
    EXPECT_EQ(storage.freeBytes(take), -100) << "less than none: an app past its room";

    storage.setFreeBytes(std::nullopt);
    EXPECT_NEAR(storage.freeBytes(take).value_or(0), static_cast<double>(fs::space(documents).available), 1e9);
}

}  // namespace
