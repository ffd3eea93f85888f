/*
 * Exercises the platform layer's path confinement and file helpers against a real folder tree
 * built fresh for each test. resolveInside and resolveInsideFolder must keep every result under a
 * base folder, even through symlinks, relative links and a base given through a link.
 * writeFileAtomically, moveFileAtomically and moveToTemporary must replace targets whole and
 * owner-only, and leave no temporaries. Sandbox must create its folders with mode 0700 and clear
 * the temporaries of ended processes. Bundle must read Info.json, find resources only inside its
 * root, and fall back to a default identifier when the given one cannot name a file.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/core/StoreFile.h"
#include "platform/core/UserDefaults.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;
using platform::resolveInside;
using tovimar::test::modeOf;
using tovimar::test::TempDir;

namespace {

// Runs the test body under the common umask 022, which would leave new files
// 0644 and folders 0755 unless the code asks for less.
class CommonUmask {
public:
    // Sets the process umask and keeps the previous one so the destructor can restore it. The
    // umask is process-wide, so every file or folder created while this object lives gets the 022
    // mask.
    CommonUmask() : old_(::umask(022)) {}
    ~CommonUmask() { ::umask(old_); }

private:
    // The umask in force before construction, put back on destruction.
    mode_t old_;
};

class SandboxTest : public ::testing::Test {
protected:
    // Runs before every test. secret.txt exists so that a path escaping the base would reach an
    // existing file, and the test does not pass merely because the file is missing.
    void SetUp() override {
        base_ = dir_ / "base";
        outside_ = dir_ / "outside";
        fs::create_directories(base_ / "www/images");
        fs::create_directories(outside_);
        std::ofstream(base_ / "www/index.html") << "<html/>";
        std::ofstream(outside_ / "secret.txt") << "secret";
    }
    // Compares against the canonical base because resolveInside returns canonical paths.
    // lexically_relative gives an empty path when the roots differ, and a first element of ".."
    // when p lies above or beside the base. For example, base /t/base and p /t/outside/x give
    // ../outside/x, which is outside. p equal to the base gives ".", which counts as inside.
    bool isInside(const fs::path& p) const {
        auto rel = p.lexically_relative(fs::canonical(base_));
        return !rel.empty() && *rel.begin() != "..";
    }
    // Root folder of the test tree; base_ and outside_ are set from it in SetUp.
    TempDir dir_;
    fs::path base_;
    fs::path outside_;
};

}  // namespace

TEST_F(SandboxTest, ResolveInsideRefusesPathsThatLeaveTheFolder) {
    // Each entry must yield no value. The list covers the empty name, ways back up that end at or
    // above the base, including "www/.." (which lands on the base itself), absolute paths in both
    // the single-slash and double-slash forms, and an absolute path to the real outside file.
    const std::vector<std::string> refused = {
        "",
        "..",
        "../outside/secret.txt",
        "www/../../outside/secret.txt",
        "www/..",
        "a/b/../../..",
        "/etc/passwd",
        "//etc/passwd",
        (outside_ / "secret.txt").string(),
    };
    for (const auto& rel : refused) {
        // Tags any failure with the string being tried, since the loop otherwise reports only the
        // shared assertion line.
        SCOPED_TRACE(rel);
        EXPECT_FALSE(resolveInside(base_, rel).has_value());
    }
}

TEST_F(SandboxTest, ResolveInsideAcceptsPathsThatStayInside) {
    // Pairs of input and expected path relative to the canonical base. Leading "./", doubled
    // slashes and "." parts fold away, and paths that do not exist are still accepted. Names that
    // merely contain ".." as part of a name are not treated as going up.
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"www/index.html", "www/index.html"},
        {"./www/index.html", "www/index.html"},
        {"www//images/./logo.png", "www/images/logo.png"},  // need not exist
        {"new/folder/file.txt", "new/folder/file.txt"},
        {"..hidden", "..hidden"},
        {"name..txt", "name..txt"},
    };
    for (const auto& [rel, expected] : accepted) {
        SCOPED_TRACE(rel);
        auto p = resolveInside(base_, rel);
        ASSERT_TRUE(p.has_value());
        // The expected value is the canonical base joined to the expected part, so resolveInside
        // must return the resolved base rather than the one passed in.
        EXPECT_EQ(*p, fs::canonical(base_) / expected);
    }
}

TEST_F(SandboxTest, ResolveInsideRefusesLinksThatLeadOut) {
    // Sets up three escapes: an absolute folder link at the top, an absolute file link, and a
    // relative link whose target, read from www, is base/../outside.
    fs::create_directory_symlink(outside_, base_ / "escape");
    fs::create_symlink(outside_ / "secret.txt", base_ / "www/secret-link.txt");
    fs::create_directory_symlink("../../outside", base_ / "www/relative-escape");
    EXPECT_FALSE(resolveInside(base_, "escape").has_value());
    EXPECT_FALSE(resolveInside(base_, "escape/secret.txt").has_value());
    // A name under an escaping link is refused even when the file does not exist, so the refusal
    // cannot hinge on the last component existing.
    EXPECT_FALSE(resolveInside(base_, "escape/not-there.txt").has_value());
    EXPECT_FALSE(resolveInside(base_, "www/secret-link.txt").has_value());
    EXPECT_FALSE(resolveInside(base_, "www/relative-escape/secret.txt").has_value());
}

TEST_F(SandboxTest, ResolveInsideFollowsLinksThatStayInside) {
    // A relative link from the base into www/images. logo.png does not exist, yet the result
    // follows the link and stays inside.
    fs::create_directory_symlink("www/images", base_ / "pictures");
    auto p = resolveInside(base_, "pictures/logo.png");
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, fs::canonical(base_) / "www/images/logo.png");
}

TEST_F(SandboxTest, ResolveInsideWorksWhenTheFolderIsGivenThroughALinkOrWithATrailingSlash) {
    fs::create_directory_symlink(base_, dir_ / "base-link");
    // Three spellings of the same base: through a symlink, with a trailing slash, and with a
    // trailing "www/..". Each must still resolve to an existing file that isInside places under
    // the canonical base.
    for (const fs::path& given : {dir_ / "base-link", fs::path(base_.string() + "/"), base_ / "www/.."}) {
        SCOPED_TRACE(given.string());
        auto p = resolveInside(given, "www/index.html");
        ASSERT_TRUE(p.has_value());
        EXPECT_TRUE(isInside(*p));
        EXPECT_TRUE(fs::exists(*p));
    }
}

TEST_F(SandboxTest, APathIsInsideAFolderWhenItsResolvedFormIs) {
    fs::create_directory_symlink(base_, dir_ / "base-link");
    fs::create_directory_symlink(outside_, base_ / "escape");
    fs::create_directory_symlink("www/images", base_ / "pictures");
    // resolveInsideFolder takes the folder as given, its canonical form computed once here, and
    // the path to check.
    const fs::path canonical = fs::canonical(base_);
    const fs::path linked = dir_ / "base-link";
    // One row: the folder as passed, the path to test, and the expected resolved path, or none for
    // a refusal.
    struct Case {
        const char* name;
        fs::path folder, path;
        std::optional<fs::path> expected;
    };
    // Paths named through the folder, through its resolved form or through a link to it are
    // accepted and come back canonical. A missing file keeps its name under the resolved folder,
    // and the folder itself is accepted. Links or ".." leading out, paths outside the folder, and
    // a relative path are refused.
    const Case cases[] = {
        {"named under the folder", base_, base_ / "www/index.html", canonical / "www/index.html"},
        {"named under the resolved folder", linked, canonical / "www/index.html", canonical / "www/index.html"},
        {"named under a link to the folder", linked, linked / "www/index.html", canonical / "www/index.html"},
        {"named through a link the folder is not", base_, linked / "www/index.html", canonical / "www/index.html"},
        {"the folder itself", base_, base_, canonical},
        {"a missing file stays as named", base_, base_ / "www/new.txt", canonical / "www/new.txt"},
        {"a link that stays inside", base_, base_ / "pictures/logo.png", canonical / "www/images/logo.png"},
        {"a link that leads out", base_, base_ / "escape/secret.txt", std::nullopt},
        {"a way back up that stays inside", base_, base_ / "www/../www/index.html", canonical / "www/index.html"},
        {"a way back up that leaves", base_, base_ / "www/../../outside/secret.txt", std::nullopt},
        {"outside the folder", base_, outside_ / "secret.txt", std::nullopt},
        {"a relative path", base_, fs::path("www/index.html"), std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // EXPECT_EQ on optionals compares presence first and then value, so a refusal must be
        // nullopt and an acceptance must match exactly.
        EXPECT_EQ(platform::resolveInsideFolder(c.folder, canonical, c.path), c.expected);
    }
}

TEST_F(SandboxTest, SiblingFolderWithTheSamePrefixIsOutside) {
    // base-other begins with the same text as the base folder's path, so a string-prefix test
    // would take dir/base-other/x as inside. The link to it must be refused.
    fs::create_directories(dir_ / "base-other");
    fs::create_directory_symlink(dir_ / "base-other", base_ / "sibling");
    EXPECT_FALSE(resolveInside(base_, "sibling/x").has_value());
}

TEST_F(SandboxTest, WriteFileAtomicallyWritesReplacesAndLeavesNoTemporaryFile) {
    // Library/Preferences does not exist yet, so the first write must create both folders before
    // it can succeed.
    auto target = base_ / "Library/Preferences/store.json";  // the folders do not exist yet
    // Four bytes built with an explicit length so the embedded NUL is kept; the write and read
    // must be byte-exact rather than text.
    std::string binary("a\0b\xFF", 4);
    ASSERT_TRUE(platform::writeFileAtomically(target, binary));
    EXPECT_EQ(platform::readFile(target), binary);
    ASSERT_TRUE(platform::writeFileAtomically(target, "second"));
    EXPECT_EQ(platform::readFile(target), "second");
    // Empty content must still replace the file, leaving it present and with no bytes.
    ASSERT_TRUE(platform::writeFileAtomically(target, ""));
    EXPECT_EQ(platform::readFile(target), "");
    std::vector<std::string> names;
    // After three writes the folder must hold only the target; no other entry may be left by the
    // replacements.
    for (const auto& e : fs::directory_iterator(target.parent_path())) names.push_back(e.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"store.json"});
}

TEST_F(SandboxTest, WriteFileAtomicallyFailsWithoutTouchingTheTarget) {
    // The target is a folder: the rename fails and the folder stays.
    fs::create_directories(base_ / "folder/child");
    // Writing over a folder fails, and the folder and its child survive.
    EXPECT_FALSE(platform::writeFileAtomically(base_ / "folder", "data"));
    EXPECT_TRUE(fs::is_directory(base_ / "folder/child"));
    // The count also shows the failed write left no stray file in the base.
    EXPECT_EQ(std::distance(fs::directory_iterator(base_), fs::directory_iterator()), 2);  // www, folder

    // The parent is a file: nothing can be written.
    EXPECT_FALSE(platform::writeFileAtomically(base_ / "www/index.html/inner.txt", "data"));
    // The regular file used as a parent keeps its old contents.
    EXPECT_EQ(platform::readFile(base_ / "www/index.html"), "<html/>");
}

TEST_F(SandboxTest, MoveFileAtomicallyPutsAFinishedFileInPlaceOwnerOnly) {
    tovimar::test::writeFile(base_ / "finished", "sound");
    // Opens the source to every permission bit, so the check below shows that the move narrows the
    // mode rather than keeping the source's.
    fs::permissions(base_ / "finished", fs::perms::all);
    tovimar::test::writeFile(base_ / "stored", "older");
    ASSERT_TRUE(platform::moveFileAtomically(base_ / "finished", base_ / "stored"));
    EXPECT_FALSE(fs::exists(base_ / "finished"));
    EXPECT_EQ(platform::readFile(base_ / "stored"), "sound");
    // Of the permission bits, only owner read and write remain, which is mode 0600.
    EXPECT_EQ(fs::status(base_ / "stored").permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // Nothing to move, or a folder in the way: both stay as they were.
    EXPECT_FALSE(platform::moveFileAtomically(base_ / "finished", base_ / "stored"));
    EXPECT_EQ(platform::readFile(base_ / "stored"), "sound");
    fs::create_directories(base_ / "folder/child");
    // Moving onto a folder fails and leaves the source in place.
    EXPECT_FALSE(platform::moveFileAtomically(base_ / "stored", base_ / "folder"));
    EXPECT_EQ(platform::readFile(base_ / "stored"), "sound");
    EXPECT_TRUE(fs::is_directory(base_ / "folder/child"));
}

// A finished file on another file system (a tmpfs) cannot be renamed into
// place: its bytes are copied to a temporary on the target's and that is
// renamed over the target, owner-only; then the original goes.
TEST_F(SandboxTest, MoveFileAtomicallyCopiesAFileFromAnotherFileSystem) {
    // Runs only when /dev/shm exists and its device number differs from the base's; otherwise
    // there is no cross-file-system case to check, and the test is skipped.
    const fs::path shm = "/dev/shm";
    struct stat there {}, here {};
    if (::stat(shm.c_str(), &there) != 0 || ::stat(base_.c_str(), &here) != 0 || there.st_dev == here.st_dev)
        GTEST_SKIP() << "no second file system at " << shm;
    std::string pattern = (shm / "tovimar-move-XXXXXX").string();
    // mkdtemp fills in the six X characters in place, so pattern holds the real folder name
    // afterwards.
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    const fs::path other = pattern;
    // Removes the made folder when the test body ends, including when an ASSERT returns early. The
    // error_code overload keeps the destructor from throwing.
    struct Removed {
        fs::path folder;
        ~Removed() {
            std::error_code ec;
            fs::remove_all(folder, ec);
        }
    } removed{other};
    std::string sound;
    // 200000 bytes whose values step by 13. Since 13 and 256 share no factor, every byte value
    // occurs.
    for (int i = 0; i < 200000; ++i) sound.push_back(static_cast<char>(i * 13));
    tovimar::test::writeFile(other / "finished", sound);
    fs::permissions(other / "finished", fs::perms::all);
    tovimar::test::writeFile(base_ / "stored", "older");
    // The source is on another device, so the move has to copy the bytes rather than rename the
    // file.
    ASSERT_TRUE(platform::moveFileAtomically(other / "finished", base_ / "stored"));
    EXPECT_FALSE(fs::exists(other / "finished"));
    EXPECT_EQ(platform::readFile(base_ / "stored"), sound);
    EXPECT_EQ(modeOf(base_ / "stored"), 0600u);
    // The source folder must be empty afterwards: the original is removed once the copy is in
    // place.
    EXPECT_TRUE(fs::is_empty(other));
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(base_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    // Sorted because directory order is unspecified. Only the target and the fixture's www may be
    // in the base.
    EXPECT_EQ(names, (std::vector<std::string>{"stored", "www"})) << "no temporary is left";

    // A folder in the way: the copy goes, the original and the folder stay.
    tovimar::test::writeFile(other / "again", "sound");
    fs::create_directories(base_ / "folder/child");
    // With a folder at the target, the move fails. The source stays, and the listing below shows
    // that no copy was left in the base either.
    EXPECT_FALSE(platform::moveFileAtomically(other / "again", base_ / "folder"));
    EXPECT_EQ(platform::readFile(other / "again"), "sound");
    EXPECT_TRUE(fs::is_directory(base_ / "folder/child"));
    names.clear();
    for (const auto& e : fs::directory_iterator(base_)) names.push_back(e.path().filename());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"folder", "stored", "www"}));
}

// A file moved out of the way takes a temporary name of this process in the
// app's tmp folder, one rename away from the target; a file that is not there
// leaves no temporary behind.
TEST_F(SandboxTest, MoveToTemporaryTakesAFileOutOfItsFolder) {
    fs::path home = dir_ / "home";
    // The Environment gets a home under the test root, which is where the assertions below expect
    // tmp to be.
    platform::Environment env({.home = home, .bundle = dir_ / "bundle"});
    tovimar::test::writeFile(home / "Documents" / "take_temp.CAF", "sound");
    // The second argument is the target the held file is meant for; the result is where the file
    // now lies.
    auto held = platform::moveToTemporary(home / "Documents" / "take_temp.CAF", home / "Documents" / "take.CAF");
    ASSERT_TRUE(held.has_value());
    EXPECT_EQ(held->parent_path(), home / "tmp");
    // The temporary name begins with .write-, this process's id and a dash, which is what a later
    // Sandbox checks to tell whose temporaries they are.
    EXPECT_TRUE(held->filename().string().starts_with(".write-" + std::to_string(::getpid()) + "-"));
    EXPECT_EQ(platform::readFile(*held), "sound");
    EXPECT_TRUE(fs::is_empty(home / "Documents"));

    // A missing source yields no value, and the tmp listing below shows no new temporary was left.
    EXPECT_FALSE(platform::moveToTemporary(home / "Documents" / "missing", home / "Documents" / "take.CAF"));
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(home / "tmp")) left.push_back(e.path());
    EXPECT_EQ(left, std::vector<fs::path>{*held});
}

TEST_F(SandboxTest, TemporariesLieInTmpAndThoseOfEndedProcessesGoWhenTheSandboxOpens) {
    fs::path home = dir_ / "home";
    platform::Environment env({.home = home, .bundle = dir_ / "bundle"});
    // Prefix carried by every temporary of this process.
    const std::string ours = ".write-" + std::to_string(::getpid()) + "-";
    // Renamed later to a file of the home, or to one elsewhere on the same file system.
    for (const fs::path& target : {home / "Documents" / "a.txt", outside_ / "b.txt"}) {
        // For both targets, the pattern lies in home/tmp and is the process prefix followed by
        // XXXXXX, even for a target outside the home.
        std::string pattern = platform::temporaryPattern(target);
        EXPECT_EQ(fs::path(pattern).parent_path(), home / "tmp");
        EXPECT_EQ(fs::path(pattern).filename().string(), ours + "XXXXXX");
    }
    ASSERT_TRUE(platform::writeFileAtomically(home / "Documents" / "a.txt", "a"));
    // A completed write leaves tmp empty.
    EXPECT_TRUE(fs::is_empty(home / "tmp"));

    // A process that has ended: its temporaries are a write it never finished.
    pid_t ended = ::fork();
    // _exit in the child skips the atexit handlers and test teardown that belong to the parent.
    if (ended == 0) ::_exit(0);
    ::waitpid(ended, nullptr, 0);
    const std::string theirs = ".write-" + std::to_string(ended) + "-";
    // The parent of the test process is still alive, so its temporaries must be kept.
    const std::string parents = ".write-" + std::to_string(::getppid()) + "-";
    // A temporary of an ended process may be a folder with contents, and it must go as a whole.
    fs::create_directories(home / "tmp" / (theirs + "folder") / "OEBPS");
    // Creates files of the ended process, of this one and of the parent, an unrelated file, and a
    // name whose pid part is not a number.
    for (const std::string& name : {theirs + "file", ours + "file", parents + "file", std::string("movie.mov"),
                                    std::string(".write-x-file")})
        std::ofstream(home / "tmp" / name) << "partial";
    // Opening a Sandbox on the home clears tmp of the ended process's temporaries.
    platform::Sandbox again(home);
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(home / "tmp")) left.push_back(e.path().filename());
    // Only the ended process's file and folder are removed; everything else is kept.
    std::vector<std::string> kept{".write-x-file", ours + "file", parents + "file", "movie.mov"};
    std::sort(left.begin(), left.end());
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(left, kept);
}

TEST_F(SandboxTest, ReadFileGivesTheWholeFileAndNoValueForAMissingFileOrAFolder) {
    // A missing file and a folder both give no value, not an empty string.
    EXPECT_FALSE(platform::readFile(base_ / "missing.txt").has_value());
    EXPECT_FALSE(platform::readFile(base_ / "www").has_value());
    // Longer than one read, with bytes of every value.
    std::string big;
    // Written in binary mode so no byte is translated on the way out; 7 and 256 share no factor,
    // so every byte value occurs.
    for (int i = 0; i < 200000; ++i) big.push_back(static_cast<char>(i * 7));
    std::ofstream(base_ / "big.bin", std::ios::binary) << big;
    EXPECT_EQ(platform::readFile(base_ / "big.bin"), big);
    // A file whose size its status does not tell is read to its end.
    auto status = platform::readFile("/proc/self/status");
    ASSERT_TRUE(status.has_value());
    // Files under /proc report a size of 0, so a read that trusted the size would return nothing.
    // Finding the VmRSS line shows the content was read to its end.
    EXPECT_NE(status->find("\nVmRSS:"), std::string::npos);
}

TEST_F(SandboxTest, AStoreWhoseFolderWasRemovedMakesItAgainOnItsNextWrite) {
    auto file = base_ / "Library/store.json";
    std::string content = "one";
    // The callback gives the content at each write, so changing content below changes what the
    // next write stores. The third argument is null here.
    platform::StoreFile store(
        file, [&] { return content; }, nullptr);
    store.changed();
    EXPECT_EQ(platform::readFile(file), "one");
    // Removes Library as a whole, so the next write must recreate the folder before it can
    // succeed.
    fs::remove_all(file.parent_path());
    content = "two";
    store.changed();
    // Reports the outcome of the write triggered by the latest changed().
    EXPECT_TRUE(store.lastWriteOk());
    EXPECT_EQ(platform::readFile(file), "two");
}

TEST_F(SandboxTest, SandboxCreatesTheAppFolders) {
    platform::Sandbox sandbox(dir_ / "home");
    // Each app folder must exist and lie under the given home, not above it.
    for (const auto& p : {sandbox.documents(), sandbox.caches(), sandbox.preferences(), sandbox.tmp()}) {
        SCOPED_TRACE(p.string());
        EXPECT_TRUE(fs::is_directory(p));
        EXPECT_NE(p.lexically_relative(dir_ / "home").begin()->string(), "..");
    }
    // library() is the home joined with Library exactly as given, not a canonical path.
    EXPECT_EQ(sandbox.library(), dir_ / "home/Library");
}

TEST_F(SandboxTest, TheAppsFoldersAndStoreFilesAreReadableByTheirOwnerOnly) {
    // Under umask 022 a plain mkdir would give 0755, so mode 0700 shows the code sets the mode
    // itself.
    CommonUmask umask;
    platform::Sandbox sandbox(dir_ / "home");
    for (const auto& p : {sandbox.home(), sandbox.documents(), sandbox.library(), sandbox.caches(),
                          sandbox.preferences(), sandbox.tmp()})
        EXPECT_EQ(modeOf(p), 0700u) << p;
    // A store written into a folder that does not exist yet.
    auto store = sandbox.library() / "Stores" / "deep" / "store.json";
    // Stores and deep do not exist, so this also checks that the folders made on the way get 0700.
    ASSERT_TRUE(platform::writeFileAtomically(store, "{}"));
    EXPECT_EQ(modeOf(store), 0600u);
    EXPECT_EQ(modeOf(store.parent_path()), 0700u);
    EXPECT_EQ(modeOf(store.parent_path().parent_path()), 0700u);
    // A file an earlier version left open is replaced by a private one.
    ::chmod(store.c_str(), 0644);
    // chmod opened the file to 0644. After the rewrite it must be 0600 again, so the mode is not
    // taken from the old file.
    ASSERT_TRUE(platform::writeFileAtomically(store, "{\"a\":1}"));
    EXPECT_EQ(modeOf(store), 0600u);
}

TEST_F(SandboxTest, FoldersAnEarlierRunLeftOpenAreClosedAgain) {
    // The folders below already exist, so the umask does not decide their modes; the checks show
    // that opening the sandbox narrows them.
    CommonUmask umask;
    auto home = dir_ / "old-home";
    for (const char* folder : {"Documents", "Library/Caches", "Library/Preferences", "tmp"}) {
        // Each folder is created and opened to 0755, as an earlier run might have left it; the
        // Library and home modes are set just after.
        fs::create_directories(home / folder);
        ::chmod((home / folder).c_str(), 0755);
    }
    ::chmod((home / "Library").c_str(), 0775);
    ::chmod(home.c_str(), 0750);
    // Opening the sandbox narrows each app folder to 0700 but, as checked after, leaves the home
    // as it was.
    platform::Sandbox sandbox(home);
    for (const auto& p :
         {sandbox.documents(), sandbox.library(), sandbox.caches(), sandbox.preferences(), sandbox.tmp()})
        EXPECT_EQ(modeOf(p), 0700u) << p;
    // The home was chosen by whoever started the app: its mode stays.
    EXPECT_EQ(modeOf(home), 0750u);
}

TEST_F(SandboxTest, CreatePrivateDirectoriesKeepsFoldersThatExistAndFailsOnAFile) {
    CommonUmask umask;
    ::chmod(base_.c_str(), 0755);
    // Two new levels are created, each 0700, while base keeps the 0755 it had.
    EXPECT_TRUE(platform::createPrivateDirectories(base_ / "new" / "inner"));
    EXPECT_EQ(modeOf(base_ / "new"), 0700u);
    EXPECT_EQ(modeOf(base_ / "new" / "inner"), 0700u);
    EXPECT_EQ(modeOf(base_), 0755u);
    // A path that runs through a regular file cannot be created, so the call gives false.
    EXPECT_FALSE(platform::createPrivateDirectories(base_ / "www/index.html/inner"));
}

TEST_F(SandboxTest, BundleReadsInfoKeysAndFindsResourcesInsideOnly) {
    // Info.json holds two string keys and a numeric CFBundleVersion.
    std::ofstream(base_ / "Info.json") << R"({"CFBundleName": "Demo", "CFBundleIdentifier": "com.example.demo",
                                            "CFBundleVersion": 7})";
    std::ofstream(base_ / "www/images/logo.png") << "png";
    fs::create_directory_symlink(outside_, base_ / "escape");
    // The Bundle is constructed only after Info.json and the resources are in place.
    platform::Bundle bundle(base_);
    EXPECT_EQ(bundle.bundleName(), "Demo");
    EXPECT_EQ(bundle.bundleIdentifier(), "com.example.demo");
    EXPECT_FALSE(bundle.infoString("CFBundleVersion").has_value());  // a number is not a string
    EXPECT_FALSE(bundle.infoString("Missing").has_value());

    // The name, extension and folder are joined into www/index.html, and the result is compared as
    // a canonical path.
    EXPECT_EQ(bundle.pathForResource("index", "html", "www"), fs::canonical(base_ / "www/index.html"));
    EXPECT_EQ(bundle.pathForFile("logo.png", "www/images"), fs::canonical(base_ / "www/images/logo.png"));
    EXPECT_FALSE(bundle.pathForResource("missing", "html", "www").has_value());
    EXPECT_FALSE(bundle.pathForFile("images", "www").has_value());  // a folder is no resource
    // A folder argument that climbs out of the root, and one that goes through an escaping link,
    // are both refused.
    EXPECT_FALSE(bundle.pathForFile("secret.txt", "../outside").has_value());
    EXPECT_FALSE(bundle.pathForFile("secret.txt", "escape").has_value());
    // Through links that stay inside: a file found, a folder still no resource.
    fs::create_symlink("www/images/logo.png", base_ / "logo-link.png");
    fs::create_directory_symlink("www", base_ / "site");
    // A file link with no folder argument resolves to its canonical target.
    EXPECT_EQ(bundle.pathForFile("logo-link.png"), fs::canonical(base_ / "www/images/logo.png"));
    EXPECT_EQ(bundle.pathForFile("index.html", "site"), fs::canonical(base_ / "www/index.html"));
    // Through site, images is still a folder and missing.png is still absent, so both give no
    // value.
    EXPECT_FALSE(bundle.pathForFile("images", "site").has_value());
    EXPECT_FALSE(bundle.pathForFile("missing.png", "site").has_value());
}

TEST_F(SandboxTest, ListedFilesAreTheFilesALookUpFinds) {
    // The tree now has a file at the root, a nested file, links to files inside and outside, and
    // links to folders inside and outside.
    std::ofstream(base_ / "logo.png") << "png";
    std::ofstream(base_ / "www/images/icon.png") << "png";
    fs::create_symlink("www/index.html", base_ / "page-link.html");
    fs::create_symlink(outside_ / "secret.txt", base_ / "secret-link.txt");
    fs::create_directory_symlink("www", base_ / "site");
    fs::create_directory_symlink(outside_, base_ / "escape");
    // The bundle named through a link: its root is resolved once, the listing
    // is read from the resolved folder.
    fs::create_directory_symlink(base_, dir_ / "linked-bundle");
    // The bundle is named through a link to base, and canonicalRoot must give base's resolved
    // path.
    platform::Bundle bundle(dir_ / "linked-bundle");
    EXPECT_EQ(bundle.canonicalRoot(), fs::canonical(base_));

    // Each pair is a name and a folder. The cases cover found files, missing ones, folders, links
    // in and out, names holding "..", "." or a slash, empty names and a missing folder.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"logo.png", ""},
        {"missing.png", ""},
        {"www", ""},
        {"page-link.html", ""},
        {"secret-link.txt", ""},
        {"index.html", "www"},
        {"images", "www"},
        {"icon.png", "www/images"},
        {"index.html", "site"},
        {"secret.txt", "escape"},
        {"secret.txt", ".."},
        {"base/logo.png", ".."},
        {"..", ""},
        {".", "www"},
        {"../outside/secret.txt", ""},
        {"images/icon.png", "www"},
        {"", ""},
        {"index.html", "missing"},
    };
    for (const auto& [name, folder] : cases)
        EXPECT_EQ(bundle.listedFile(name, folder), bundle.pathForFile(name, folder)) << folder << " / " << name;
    // These spot checks show the agreement is not just both sides giving no value: the plain file
    // and the inside link are found, and the escaping ones are not.
    EXPECT_EQ(bundle.listedFile("logo.png"), fs::canonical(base_ / "logo.png"));
    EXPECT_EQ(bundle.listedFile("page-link.html"), fs::canonical(base_ / "www/index.html"));
    EXPECT_FALSE(bundle.listedFile("secret-link.txt").has_value());
    EXPECT_FALSE(bundle.listedFile("secret.txt", "escape").has_value());
}

TEST_F(SandboxTest, ABundleThatIsNotThereListsNothing) {
    // A bundle root that does not exist lists nothing, with or without a folder.
    platform::Bundle missing(dir_ / "no-such-bundle");
    EXPECT_FALSE(missing.listedFile("logo.png").has_value());
    EXPECT_FALSE(missing.listedFile("index.html", "www").has_value());
}

TEST_F(SandboxTest, BundleWithoutInfoFileUsesDefaults) {
    // Info.json holds text that is not JSON.
    std::ofstream(base_ / "Info.json") << "{not json";
    platform::Bundle broken(base_);
    // Both an unparsable and a missing Info.json still give an object for info and a non-empty
    // name and identifier.
    EXPECT_TRUE(broken.info().is_object());
    EXPECT_FALSE(broken.bundleIdentifier().empty());
    platform::Bundle missing(dir_ / "no-such-bundle");
    EXPECT_TRUE(missing.info().is_object());
    EXPECT_FALSE(missing.bundleName().empty());
}

// Entries come with their kinds, without "." and "..", however many buffers
// the folder takes to read.
TEST_F(SandboxTest, AFolderIsListedWholeWithTheKindsOfItsEntries) {
    // 1000 names of 61 to 63 bytes each, plus sub and link, give 1002 entries and some tens of
    // kilobytes of names.
    const fs::path folder = dir_ / "many";
    fs::create_directories(folder / "sub");
    // link points to sub and must be reported as a link, not as the folder it leads to.
    fs::create_symlink("sub", folder / "link");
    const std::string padding(60, 'x');
    for (int i = 0; i < 1000; ++i) std::ofstream(folder / (padding + std::to_string(i)));
    std::map<std::string, unsigned char> seen;
    ASSERT_TRUE(platform::forEachEntry(folder, [&](std::string_view name, unsigned char kind) {
        // emplace returns false for a name already seen, so each entry must be reported exactly
        // once.
        EXPECT_TRUE(seen.emplace(std::string(name), kind).second) << name;
    }));
    EXPECT_EQ(seen.size(), 1002u);
    EXPECT_EQ(seen.count("."), 0u);
    EXPECT_EQ(seen.count(".."), 0u);
    EXPECT_EQ(seen["sub"], DT_DIR);
    EXPECT_EQ(seen["link"], DT_LNK);
    EXPECT_EQ(seen[padding + "999"], DT_REG);

    // A missing folder and a regular file both make forEachEntry return false.
    EXPECT_FALSE(platform::forEachEntry(dir_ / "no-such-folder", [](std::string_view, unsigned char) {}));
    EXPECT_FALSE(platform::forEachEntry(base_ / "www/index.html", [](std::string_view, unsigned char) {}));
}

// What may name one file of a folder, and why the rest may not: nothing that
// leads out of the folder, names the folder itself or holds a control character.
TEST(FileNames, AreOneNameInsideTheirFolder) {
    // A name and the fault text expected for it.
    struct Case {
        std::string name;
        const char* fault;  // none: a file name
    };
    // Accepted names: dotted and dashed, a leading dot, non-ASCII text, and 255 bytes. Refused
    // names: empty, "." and "..", names holding "/" or "\\", names holding ".." anywhere, control
    // characters including NUL and DEL, and 256 bytes. The order of checks shows in "../../x",
    // which holds both ".." and "/" but is reported for "/".
    const std::vector<Case> cases = {
        {"com.example.demo", nullptr},
        {"com.example-demo_2", nullptr},
        {".hidden", nullptr},
        {"café", nullptr},
        {std::string(255, 'a'), nullptr},
        {"", "it is empty"},
        {".", "it names a folder, not a file in it"},
        {"..", "it names a folder, not a file in it"},
        {"/home/user/notes", "it holds '/'"},
        {"/", "it holds '/'"},
        {"../../x", "it holds '/'"},
        {"com/example", "it holds '/'"},
        {"com\\example", "it holds '\\'"},
        {"..\\..\\x", "it holds '\\'"},
        {"com..example", "it holds '..'"},
        {"demo..", "it holds '..'"},
        {"a\nb", "it holds a control character"},
        {std::string("a\0b", 3), "it holds a control character"},
        {"a\x7f", "it holds a control character"},
        {"\t", "it holds a control character"},
        {std::string(256, 'a'), "it is longer than a file name may be (255 bytes)"},
    };
    for (const auto& c : cases) {
        // Gives none for an acceptable name, and otherwise a sentence naming the first fault
        // found.
        auto fault = platform::fileNameFault(c.name);
        if (c.fault)
            EXPECT_EQ(fault, std::optional<std::string>(c.fault)) << c.name;
        else
            EXPECT_EQ(fault, std::nullopt) << c.name;
    }
}

// A bundle's identifier names the app's home and its defaults file: one that
// cannot (an absolute path, "..", empty) gives its fault, and the app's files
// take the default identifier's name; the identifier itself stays as written.
TEST_F(SandboxTest, AnIdentifierThatCannotNameTheAppsFilesGivesWayToTheDefault) {
    struct Case {
        std::string identifier;
        bool names;  // the identifier names the app's files
    };
    // 239 bytes plus ".json.tmp-XXXXXX", which is 16 bytes, make 255, the most a file name holds.
    // 240 bytes would make 256, which is why 240 is refused.
    const std::vector<Case> cases = {
        {"com.example.demo", true},
        {std::string(239, 'a'), true},
        // With ".json.tmp-XXXXXX", the temporaries of its defaults' writes, longer than a file name.
        {std::string(240, 'a'), false},
        {std::string(250, 'a'), false},
        {(outside_ / "secret").string(), false},
        {"../../x", false},
        {"", false},
        {".", false},
        {"com.example\n.demo", false},
    };
    for (const auto& c : cases) {
        // Info.json is truncated and rewritten for each case, and a fresh Bundle reads it.
        std::ofstream(base_ / "Info.json", std::ios::trunc)
            << nlohmann::json{{"CFBundleIdentifier", c.identifier}}.dump();
        platform::Bundle bundle(base_);
        // The identifier reads back exactly as written, even when it is refused.
        EXPECT_EQ(bundle.bundleIdentifier(), c.identifier);
        EXPECT_EQ(bundle.identifierFault().has_value(), !c.names) << c.identifier;
        // A refused identifier gives way to the default identifier's name, and in every case the
        // defaults file name is that name plus .json.
        EXPECT_EQ(bundle.identifierFileName(), c.names ? c.identifier : "com.tovimar.app") << c.identifier;
        EXPECT_EQ(bundle.defaultsFileName(), bundle.identifierFileName() + ".json");
    }
}

// Every identifier the check takes names every file the app makes of it: the
// defaults are written (through their temporaries) and read back by the next
// launch. The longest is named in the fault of the first it refuses.
TEST_F(SandboxTest, EveryIdentifierTakenKeepsTheAppsDefaults) {
    // Rewrites Info.json with the identifier as its only key.
    const auto writeIdentifier = [&](const std::string& identifier) {
        std::ofstream(base_ / "Info.json", std::ios::trunc)
            << nlohmann::json{{"CFBundleIdentifier", identifier}}.dump();
    };
    // The longest identifier the check takes.
    std::size_t longest = 256;
    // Counts down from 256 to the first length the check takes, so the limit is found from the
    // code; the expectation then holds it at 239.
    for (; longest > 0; --longest) {
        writeIdentifier(std::string(longest, 'a'));
        if (!platform::Bundle(base_).identifierFault()) break;
    }
    EXPECT_EQ(longest, 239u);
    // A plain identifier, a medium one, and the lengths just under and exactly at the limit.
    for (const std::string& identifier : {std::string("com.example.demo"), std::string(200, 'b'),
                                          std::string(longest - 1, 'c'), std::string(longest, 'd')}) {
        SCOPED_TRACE(identifier.size());
        writeIdentifier(identifier);
        // The same options build both environments, so the second reads the defaults the first
        // wrote.
        platform::EnvironmentOptions options;
        options.bundle = base_;
        options.home = dir_ / "home";
        {
            // Scoped so this environment is destroyed before the second one is built.
            platform::Environment env(options);
            ASSERT_EQ(env.bundle().identifierFault(), std::nullopt);
            // The value comes first and the key second, as stringForKey("KM") reading back 9.5
            // shows.
            env.defaults().setString("9.5", "KM");
            EXPECT_TRUE(env.defaults().synchronize());
        }
        platform::Environment later(options);
        EXPECT_EQ(later.defaults().stringForKey("KM"), "9.5");
        // The defaults file lands in home/Library/Preferences, named as the identifier plus .json,
        // even at the longest identifier.
        EXPECT_TRUE(fs::is_regular_file(dir_ / "home/Library/Preferences" / (identifier + ".json")));
    }
    writeIdentifier(std::string(240, 'e'));
    // A 240-byte identifier gives the fault text that explains the 239-byte limit.
    EXPECT_EQ(platform::Bundle(base_).identifierFault(),
              "it is longer than 239 bytes (the app's defaults file is written through "
              "\"IDENTIFIER.json.tmp-XXXXXX\", 16 bytes more, and a file name holds at most 255)");
}

// The app's defaults stay in its Preferences folder whatever the bundle's
// identifier: an absolute one does not overwrite the user's file it names.
TEST_F(SandboxTest, TheDefaultsFileStaysInTheHomeWhateverTheIdentifier) {
    // A user file outside the home, at the path that an absolute identifier plus .json would name.
    const fs::path userFile = outside_ / "notes.json";
    std::ofstream(userFile) << "the user's own";
    std::ofstream(base_ / "Info.json") << nlohmann::json{{"CFBundleIdentifier", (outside_ / "notes").string()}}.dump();
    {
        platform::EnvironmentOptions options;
        options.bundle = base_;
        options.home = dir_ / "home";
        options.clock = platform::RunLoop::ClockKind::Virtual;
        platform::Environment env(options);
        env.defaults().setString("value", "key");
        env.defaults().synchronize();
    }
    // The user's file keeps its own contents after the defaults were written.
    EXPECT_EQ(tovimar::test::readFileOrEmpty(userFile), "the user's own");
    // The defaults went instead to the default identifier's file in the home's Preferences folder.
    EXPECT_TRUE(fs::is_regular_file(dir_ / "home" / "Library" / "Preferences" / "com.tovimar.app.json"));
}
