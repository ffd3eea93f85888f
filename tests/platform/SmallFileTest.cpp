// The one reader of files read whole: a small file is taken up to its cap and
// no further, whatever its status said, and any cap, the largest included,
// reads a file that keeps within it whole.

#include <cstdint>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Sandbox.h"
#include "platform/core/SmallFile.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

TEST(SmallFile, AFileIsReadWholeUpToItsCapAndRefusedPastIt) {
    TempDir dir;
    const fs::path file = dir / "small.json";
    writeFile(file, std::string(100, 'x'));
    EXPECT_EQ(platform::readSmallFile(file, 100).text, std::string(100, 'x'));
    const platform::SmallFileRead over = platform::readSmallFile(file, 99);
    EXPECT_FALSE(over.text.has_value());
    EXPECT_EQ(over.fault, "is larger than 99 bytes");
    // The largest cap there is leaves no room for one byte more: the file is
    // read as any other.
    EXPECT_EQ(platform::readSmallFile(file, SIZE_MAX).text, std::string(100, 'x'));
    writeFile(file, "");
    EXPECT_EQ(platform::readSmallFile(file, 0).text, "");
}

// A file of /proc is a regular file whose status says it is empty: it is read
// to its end within the cap, and refused when it holds more than its status
// said and more than the cap, as a file that grew while read is.
TEST(SmallFile, AFileHoldingMoreThanItsStatusSaidIsRefusedPastTheCap) {
    const fs::path status = "/proc/self/status";
    const platform::SmallFileRead whole = platform::readSmallFile(status);
    ASSERT_TRUE(whole.text.has_value()) << whole.fault;
    EXPECT_NE(whole.text->find("\nVmRSS:"), std::string::npos);
    const platform::SmallFileRead cut = platform::readSmallFile(status, 64);
    EXPECT_FALSE(cut.text.has_value());
    EXPECT_EQ(cut.fault, "is larger than 64 bytes");
    // Without a cap it is read to its end.
    const auto read = platform::readFile(status);
    ASSERT_TRUE(read.has_value());
    EXPECT_GT(read->size(), 64u);
}

}  // namespace
}  // namespace tovimar::test
