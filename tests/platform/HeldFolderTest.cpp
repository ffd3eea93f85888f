// A private temporary folder held by its process for its whole life, and the
// clean-up of the folders of its kind that no process holds (those of runs
// killed outright): in a temporary parent folder, with the lock taken and let
// go as a live process and an ended one would.

#include <filesystem>
#include <optional>
#include <set>
#include <string>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/HeldFolder.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;
using platform::HeldFolder;
using platform::removeUnheldFolders;

constexpr const char* kPrefix = "tovimar-webkit-";

std::set<std::string> namesIn(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& e : fs::directory_iterator(folder)) names.insert(e.path().filename().string());
    return names;
}

// Whether another holder could take the folder's lock now (an open file of its own).
bool lockFree(const fs::path& folder) {
    int fd = ::open((folder / platform::kHeldFolderLockFile).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool free = ::flock(fd, LOCK_EX | LOCK_NB) == 0;
    ::close(fd);
    return free;
}

// A folder a run left behind: made and held, then let go as its process ended.
fs::path leftBehind(const fs::path& parent) {
    auto held = HeldFolder::make(parent, kPrefix);
    EXPECT_TRUE(held);
    if (!held) return {};
    writeFile(held->path() / "cache-home" / "shaders.bin", std::string(4096, 'x'));
    return held->path();
}

TEST(HeldFolder, IsAPrivateFolderOfItsKindHeldWhileItsHolderLives) {
    TempDir parent("tovimar-held-folder");
    fs::path path;
    {
        auto held = HeldFolder::make(parent.path(), kPrefix);
        ASSERT_TRUE(held);
        path = held->path();
        EXPECT_EQ(path.parent_path(), parent.path());
        const std::string name = path.filename().string();
        EXPECT_EQ(name.size(), std::string(kPrefix).size() + 6) << name;
        EXPECT_TRUE(name.starts_with(kPrefix)) << name;
        struct stat st{};
        ASSERT_EQ(::lstat(path.c_str(), &st), 0);
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u);
        EXPECT_FALSE(lockFree(path)) << "held while its holder lives";
        HeldFolder moved = std::move(*held);
        EXPECT_FALSE(lockFree(path)) << "a move keeps it held";
    }
    EXPECT_TRUE(fs::is_directory(path)) << "its holder's end leaves the folder to its owner";
    EXPECT_TRUE(lockFree(path)) << "and lets its lock go";
}

// The clean-up removes the folders of its kind that no process holds, and
// nothing else: not a held one, not one without a lock file (made another way,
// perhaps by a run of an older build still going), not a link, not a name of
// another kind, and a FIFO in the lock's place holds it up in no way.
TEST(HeldFolder, TheCleanUpRemovesOnlyTheFoldersNoProcessHolds) {
    TempDir parent("tovimar-held-folder");
    TempDir elsewhere("tovimar-held-elsewhere");
    const fs::path first = leftBehind(parent.path()), second = leftBehind(parent.path());
    auto live = HeldFolder::make(parent.path(), kPrefix);
    ASSERT_TRUE(live);
    const std::string liveName = live->path().filename().string();

    fs::create_directory(parent / "tovimar-webkit-nolock");
    writeFile(parent / "tovimar-webkit-nolock" / "data", "kept");
    // Names of another kind, each with a lock nobody holds.
    for (const char* name : {"tovimar-webkit-12345", "tovimar-webkit-1234567", "tovimar-other-123456"}) {
        fs::create_directory(parent / name);
        writeFile(parent / name / platform::kHeldFolderLockFile, "");
    }
    writeFile(parent / "tovimar-webkit-afile1", "a file of that name");
    // A link of that name to a folder nobody holds.
    const fs::path target = leftBehind(elsewhere.path());
    fs::create_directory_symlink(target, parent / "tovimar-webkit-link00");
    // A FIFO where the lock would be.
    fs::create_directory(parent / "tovimar-webkit-fifo00");
    ASSERT_EQ(::mkfifo((parent / "tovimar-webkit-fifo00" / platform::kHeldFolderLockFile).c_str(), 0600), 0);

    EXPECT_EQ(removeUnheldFolders(parent.path(), kPrefix), 2u);
    EXPECT_EQ(namesIn(parent.path()),
              (std::set<std::string>{liveName, "tovimar-webkit-nolock", "tovimar-webkit-12345",
                                     "tovimar-webkit-1234567", "tovimar-other-123456", "tovimar-webkit-afile1",
                                     "tovimar-webkit-link00", "tovimar-webkit-fifo00"}));
    EXPECT_FALSE(fs::exists(first));
    EXPECT_FALSE(fs::exists(second));
    EXPECT_TRUE(fs::is_directory(target)) << "a link's folder is not followed";
    EXPECT_EQ(readFileOrEmpty(parent / "tovimar-webkit-nolock" / "data"), "kept");
    EXPECT_FALSE(lockFree(live->path())) << "the live folder is still held";

    // Once its holder has ended, the next clean-up removes it too.
    const fs::path livePath = live->path();
    live.reset();
    EXPECT_EQ(removeUnheldFolders(parent.path(), kPrefix), 1u);
    EXPECT_FALSE(fs::exists(livePath));
}

// A parent that cannot be listed, or where no folder can be made, gives no
// folder and removes nothing, without a fault.
TEST(HeldFolder, AParentThatIsNoFolderGivesNone) {
    TempDir parent("tovimar-held-folder");
    writeFile(parent / "file", "x");
    EXPECT_FALSE(HeldFolder::make(parent / "file", kPrefix));
    EXPECT_FALSE(HeldFolder::make(parent / "missing", kPrefix));
    EXPECT_EQ(removeUnheldFolders(parent / "missing", kPrefix), 0u);
    EXPECT_EQ(removeUnheldFolders(parent / "file", kPrefix), 0u);
}

}  // namespace
}  // namespace tovimar::test
