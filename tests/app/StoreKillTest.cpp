// A user kills the app in the middle of its writes: user defaults, the
// keychain file, the bookmark database, a recording's file, a stored video and
// an EPUB unpacking. After every kill the app starts again, and every store
// holds its state from before the write or after it, never a torn one; nothing
// half-written is left among the user's files.
//
// Each run forks the app just launched: the child writes one of the stores
// (each in turn) over and over, each write a new version; the parent kills it
// with SIGKILL at a random moment after its first write, then launches the app
// again on what it left and checks every store. The moments come from a seeded
// random: a failure names its seed, and TOVIMAR_KILL_SEED=<seed> repeats it.

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <thread>

#include <gtest/gtest.h>

#include "app/AppDelegate.h"
#include "media/CCRecording.h"
#include "media/PlayVideoViewController.h"
#include "media/VideoRecorder/XViewController.h"
#include "platform/core/Sandbox.h"
#include "platform/services/Keychain.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImagePicker.h"
#include "platform/ui/Text.h"
#include "reading/DBManager.h"
#include "reading/unzipepubcustom.h"
#include "support/BookArchives.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

constexpr int kRuns = 18;
constexpr const char* kService = "kill.service";
constexpr const char* kAccount = "kill.account";

// `size` bytes that name version `k` throughout: "k=<k>;" repeated, cut.
std::string versioned(long k, std::size_t size) {
    const std::string unit = "k=" + std::to_string(k) + ";";
    std::string out;
    out.reserve(size + unit.size());
    while (out.size() < size) out += unit;
    out.resize(size);
    return out;
}

// The version that whole `bytes` of length `size` name; -1 when they are torn.
long versionOf(const std::string& bytes, std::size_t size) {
    if (bytes.size() != size || bytes.rfind("k=", 0) != 0) return -1;
    long k = std::atol(bytes.c_str() + 2);
    return bytes == versioned(k, size) ? k : -1;
}

constexpr std::size_t kDefaultsBytes = 16 * 1024;
constexpr std::size_t kKeychainBytes = 16 * 1024;
constexpr std::size_t kRecordingBytes = 256 * 1024;
constexpr std::size_t kVideoBytes = 256 * 1024;

// The book every unpacking gets: the small book and a long chapter.
std::vector<books::ZipEntry> bookEntries() {
    auto entries = books::epubEntries();
    entries.push_back({"OEBPS/Text/long.xhtml", books::chapterXhtml(4, 3000)});
    return entries;
}

fs::path downloads(TestApp& t) { return t.home() / "Documents" / "Downloads"; }
std::string bookName(long k) { return "book-" + std::to_string(k) + ".epub"; }
fs::path bookArchive(TestApp& t, long k) { return downloads(t) / bookName(k); }
fs::path downloadNote(TestApp& t) { return t.home() / "last-download"; }

// The camera's movie is handed over, the name prompt answered: the video is
// stored in Documents/MyFolder as "clip.mov".
void storeVideo(TestApp& t, long k) {
    fs::path camera = t.home() / "tmp" / "camera.mov";
    platform::writeFileAtomically(camera, versioned(k, kVideoBytes));
    auto recorder = std::make_shared<XViewController>(XViewController::Launch{});
    auto picker = std::make_shared<platform::ui::ImagePickerController>();
    platform::ui::PickedMedia movie;
    movie.mediaType = platform::ui::kMediaTypeMovie;
    movie.mediaUrl = platform::Url::fileUrl(camera.string());
    recorder->didFinishPickingMediaWithInfo(*picker, movie);
    auto prompt = t.application().topAlert();
    if (!prompt || !prompt->textFieldAtIndex(0)) std::_Exit(3);
    prompt->textFieldAtIndex(0)->type("clip");
    prompt->tapButton("Use Video");
    t.runUntilIdle();
}

// The page's download of the archive (written whole, then named), then the
// unpacking it asks for. The book before the last is deleted as the page would
// (moved aside in one step, then removed), so that books do not pile up.
void unpackBook(TestApp& t, long k, const std::string& archiveBytes) {
    fs::path archive = bookArchive(t, k);
    fs::path download = t.home() / "tmp" / "download.epub";
    platform::writeFileAtomically(download, archiveBytes);
    fs::rename(download, archive);
    // The test's own note of the last book downloaded, renamed into place.
    std::ofstream(downloadNote(t) += ".new") << k;
    fs::rename(downloadNote(t) += ".new", downloadNote(t));
    unzipepubcustom unpacker;
    unpacker.set_strFileName(archive.string());
    unpacker.test();
    t.runUntilIdle();
    std::error_code ec;
    fs::path old = bookArchive(t, k - 2), trash = t.home() / "Documents" / "trash";
    if (fs::exists(old, ec)) {
        fs::remove_all(trash, ec);
        fs::rename(old, trash, ec);
        fs::remove_all(trash, ec);
    }
}

// What the stores held after the last relaunch: the version of each (0 when
// nothing was stored yet), the bookmarks and the last book downloaded.
struct Seen {
    long defaults = 0, keychain = 0, recording = 0, video = 0, book = 0;
    std::set<long> marks;
};

// The stores: one write of each that brings it to version `k`, and the latest
// version a relaunch found.
struct Store {
    const char* name;
    void (*write)(TestApp& t, long k, const std::string& archiveBytes);
    long (*latest)(const Seen& seen);
};
const Store kStores[] = {
    {"user defaults",
     [](TestApp& t, long k, const std::string&) {
         // Two keys in one turn: one write.
         t.defaults().setString(versioned(k, kDefaultsBytes), "killA");
         t.defaults().setString(versioned(k, kDefaultsBytes), "killB");
         t.defaults().synchronize();
     },
     [](const Seen& seen) { return seen.defaults; }},
    {"the keychain",
     [](TestApp&, long k, const std::string&) {
         platform::Keychain::shared().setPassword(versioned(k, kKeychainBytes), kService, kAccount);
     },
     [](const Seen& seen) { return seen.keychain; }},
    {"the bookmark database",
     [](TestApp&, long k, const std::string&) {
         DBManager::getSharedInstance().saveData(k, "book", "mark " + std::to_string(k), k);
     },
     [](const Seen& seen) { return seen.marks.empty() ? 0 : *seen.marks.rbegin(); }},
    {"a recording",
     [](TestApp&, long k, const std::string&) {
         CCRecording::initWithName("take", versioned(k, kRecordingBytes))->saveFile();
     },
     [](const Seen& seen) { return seen.recording; }},
    {"a video", [](TestApp& t, long k, const std::string&) { storeVideo(t, k); },
     [](const Seen& seen) { return seen.video; }},
    {"an EPUB unpacking", unpackBook, [](const Seen& seen) { return seen.book; }},
};
constexpr int kStoreCount = sizeof kStores / sizeof kStores[0];

// The child: the app the parent has just launched, writing `store` until it
// is killed; it tells the parent once its first write is done.
[[noreturn]] void runChild(TestApp& t, int ready, const Store& store, long firstVersion,
                           const std::string& archiveBytes) {
    store.write(t, firstVersion, archiveBytes);
    char byte = 1;
    if (::write(ready, &byte, 1) != 1) std::_Exit(2);
    for (long k = firstVersion + 1;; ++k) store.write(t, k, archiveBytes);
}

struct Child {
    bool killed = false;
    bool ready = false;  // its first write was done
};

// Forks a child writing `store` from `firstVersion`; kills it `delay` after its first write.
Child forkAndKill(TestApp& t, const Store& store, long firstVersion, const std::string& archiveBytes,
                  std::chrono::microseconds delay) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        // The child never returns into the test: a write that throws ends it.
        ::close(pipeFds[0]);
        try {
            runChild(t, pipeFds[1], store, firstVersion, archiveBytes);
        } catch (...) {
            std::_Exit(4);
        }
    }
    ::close(pipeFds[1]);
    Child child;
    // A child that does not finish its first write in time is killed all the same.
    pollfd ready{pipeFds[0], POLLIN, 0};
    char byte = 0;
    child.ready = ::poll(&ready, 1, 30'000) == 1 && ::read(pipeFds[0], &byte, 1) == 1;
    ::close(pipeFds[0]);
    if (child.ready) std::this_thread::sleep_for(delay);
    ::kill(pid, SIGKILL);
    int status = 0;
    ::waitpid(pid, &status, 0);
    child.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
    EXPECT_TRUE(child.killed) << "the child ended by itself: " << status;
    return child;
}

// A store's version now must be whole and no older than before the run.
void expectNoOlder(const char* store, long now, long& before) {
    EXPECT_GE(now, 0) << store << " is torn";
    EXPECT_GE(now, before) << store << " went back to an older version";
    before = std::max(before, now);
}

long fileVersion(const fs::path& file, std::size_t size) {
    if (!fs::exists(file)) return 0;
    return versionOf(platform::readFile(file).value_or(""), size);
}

void checkStores(TestApp& t, Seen& seen, long firstVersion, const std::string& archiveBytes) {
    // The app started.
    ASSERT_TRUE(t.defaults().boolForKey("HasLaunchedOnce"));
    EXPECT_NE(t.application().keyWindow(), nullptr);

    auto a = t.defaults().stringForKey("killA"), b = t.defaults().stringForKey("killB");
    EXPECT_EQ(a.has_value(), b.has_value()) << "one write of two keys was split";
    long defaultsNow = a ? versionOf(*a, kDefaultsBytes) : 0;
    EXPECT_EQ(defaultsNow, b ? versionOf(*b, kDefaultsBytes) : 0) << "the two keys hold different versions";
    expectNoOlder("user defaults", defaultsNow, seen.defaults);

    std::string error;
    auto password = platform::Keychain::shared().passwordForService(kService, kAccount, &error);
    EXPECT_EQ(error, "") << "the keychain cannot be read";
    expectNoOlder("the keychain", password ? versionOf(*password, kKeychainBytes) : 0, seen.keychain);

    // Bookmarks: every one stored before is still there, and this run's form
    // an unbroken run of versions from its first.
    std::set<long> marks;
    auto rows = DBManager::getSharedInstance().findAllDAta();
    for (const auto& row : rows ? *rows : std::vector<std::vector<std::string>>{}) {
        ASSERT_EQ(row.size(), 4u);
        EXPECT_EQ(row[2], "mark " + row[0]);
        marks.insert(std::atol(row[0].c_str()));
    }
    EXPECT_TRUE(std::includes(marks.begin(), marks.end(), seen.marks.begin(), seen.marks.end()))
        << "a stored bookmark was lost";
    long expected = firstVersion;
    for (long m : marks) {
        if (m >= firstVersion) {
            EXPECT_EQ(m, expected++) << "a bookmark is missing before " << m;
        }
    }
    seen.marks = marks;

    // The recordings folder and the videos folder as their lists show them.
    fs::path recordings = t.home() / "Documents" / "Recordings";
    expectNoOlder("the recording", fileVersion(recordings / "take.CAF", kRecordingBytes), seen.recording);
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(recordings, ec))
        EXPECT_EQ(entry.path().filename(), "take.CAF") << "left in the recordings folder";
    expectNoOlder("the video", fileVersion(t.home() / "Documents" / "MyFolder" / "clip.mov", kVideoBytes),
                  seen.video);
    // A take is stored whole the moment the camera hands it over, then named
    // "clip": a kill in between leaves it, whole, under its default name.
    auto list = std::make_shared<PlayVideoViewController>();
    list->loadView();
    for (const auto& name : list->listedNames()) {
        if (name == "clip.mov") continue;
        EXPECT_TRUE(name.ends_with(".mov")) << name << " listed among the videos";
        EXPECT_GE(fileVersion(t.home() / "Documents" / "MyFolder" / name, kVideoBytes), 1) << name << " is torn";
    }

    // The last book downloaded is there, and each book is its archive, whole,
    // or the folder of its entries, whole.
    auto entries = bookEntries();
    if (auto last = platform::readFile(downloadNote(t))) {
        seen.book = std::atol(last->c_str());
        EXPECT_TRUE(fs::exists(bookArchive(t, seen.book))) << "book " << *last << " was lost";
    }
    for (const auto& entry : fs::directory_iterator(downloads(t), ec)) {
        const fs::path& p = entry.path();
        const std::string name = p.filename().string();
        SCOPED_TRACE(name);
        EXPECT_EQ(name, bookName(std::atol(name.c_str() + 5))) << "left among the books";
        if (fs::is_regular_file(p)) {
            EXPECT_TRUE(platform::readFile(p) == archiveBytes) << "a torn archive";
            continue;
        }
        std::size_t files = 0;
        for (const auto& inside : fs::recursive_directory_iterator(p, ec)) files += inside.is_regular_file();
        std::size_t expectedFiles = 0;
        for (const auto& e : entries) {
            if (e.name.back() == '/') continue;
            ++expectedFiles;
            EXPECT_TRUE(platform::readFile(p / e.name) == e.data) << "a torn book: " << e.name;
        }
        EXPECT_EQ(files, expectedFiles) << "a torn book";
    }
}

TEST(StoreKill, EveryStoreIsItsOldOrItsNewStateAfterAKillInsideItsWrites) {
    std::uint64_t seed = std::random_device{}();
    if (const char* given = std::getenv("TOVIMAR_KILL_SEED")) seed = std::strtoull(given, nullptr, 10);
    SCOPED_TRACE("seed " + std::to_string(seed) + " (TOVIMAR_KILL_SEED repeats it)");
    std::mt19937_64 random(seed);

    TestAppOptions options;
    options.launch = false;
    options.sampleBundle = false;
    TestApp t(options);
    TempDir scratch;
    ASSERT_TRUE(books::writeZip(scratch / "book.epub", bookEntries()));
    const std::string archiveBytes = platform::readFile(scratch / "book.epub").value();
    fs::create_directories(downloads(t));

    // How long one write of each store takes here: the kills fall within the
    // two writes after the child's first.
    t.relaunch();
    std::chrono::microseconds took[kStoreCount];
    for (int i = 0; i < kStoreCount; ++i) {
        auto start = std::chrono::steady_clock::now();
        kStores[i].write(t, 1, archiveBytes);
        took[i] = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
    }
    t.relaunch();
    Seen seen;
    checkStores(t, seen, 1, archiveBytes);

    for (int run = 1; run <= kRuns && !::testing::Test::HasFatalFailure(); ++run) {
        const int i = run % kStoreCount;
        SCOPED_TRACE("run " + std::to_string(run) + ", writing " + kStores[i].name);
        std::uniform_int_distribution<long> moment(0, 2 * took[i].count());
        auto delay = std::chrono::microseconds(moment(random));
        // A child forked from this threaded process can block for good on a
        // lock another thread held at the fork; such a run is tried again, from
        // versions of its own (what the blocked child left may hold the first).
        Child child;
        long firstVersion = 0;
        for (int attempt = 0; attempt < 3 && !child.ready; ++attempt) {
            firstVersion = run * 100000L + attempt * 10000L;
            child = forkAndKill(t, kStores[i], firstVersion, archiveBytes, delay);
            t.relaunch();
            checkStores(t, seen, firstVersion, archiveBytes);
        }
        ASSERT_TRUE(child.ready) << "the child never finished a write of " << kStores[i].name;
        // What the child finished before the kill stays.
        EXPECT_GE(kStores[i].latest(seen), firstVersion) << "a finished write of " << kStores[i].name << " was lost";
    }
}

}  // namespace
}  // namespace tovimar::test
