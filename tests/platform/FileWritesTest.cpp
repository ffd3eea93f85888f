// The one place the app's writes go through: each way the device's storage
// fails reaches a store written through the platform's writers (a file written
// whole, a finished file moved into place, a store file, a SQLite store, a
// movie FFmpeg writes) as the system would fail it, for the place it holds
// and no other, and leaves nothing half-made; a temporary counts for the file
// it becomes; the device's free storage agrees with a room fault; a dry run
// learns the places written.

#include <sqlite3.h>

#include <cerrno>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include <fcntl.h>
#include <gtest/gtest.h>

#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"
#include "platform/core/StoreFile.h"
#include "platform/media/MovieFiles.h"
#include "platform/services/DeviceStorage.h"
#include "support/ScratchEnvironment.h"
#include "support/TempFiles.h"

namespace {

namespace fs = std::filesystem;
using platform::StorageFault;
using platform::StorageFaults;
using namespace tovimar::test;

// Every test leaves the storage whole again.
class FileWrites : public ::testing::Test {
protected:
    void TearDown() override {
        StorageFaults::clear();
        platform::WrittenPlaces::stop();
    }
    ScratchEnvironment scratch;
    fs::path home() const { return scratch.home(); }
    fs::path recordings() { return scratch.env().sandbox().documents() / "Recordings"; }
};

// What lies in `folder`, by name (nothing when it is missing).
std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        out.push_back(it->path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
}

TEST_F(FileWrites, APlaceIsItsPathUnderTheHomeWithTheNamesGeneralised) {
    struct Row {
        std::string path;
        bool folder;
        std::optional<std::string> pattern;
    };
    const Row rows[] = {
        {"Documents/Recordings/01.06.2015, 12:00:00_temp.CAF", false, "Documents/Recordings/*.caf"},
        {"Documents/Recordings/01.06.2015, 12:00:00.CAF", false, "Documents/Recordings/*.caf"},
        {"Library/Preferences/com.tovimar.app.json", false, "Library/Preferences/*.json"},
        {"Documents/Epub.db", false, "Documents/*.db"},
        {"tmp/capture-1.mov", false, "tmp/*.mov"},
        {"Library/keychain", false, "Library/*"},
        // A folder named with a dot is a name given to it: all it holds is one place.
        {"Documents/Downloads/book.epub/OEBPS/Text/one.xhtml", false, "Documents/Downloads/*.epub/**"},
        {"Documents/Downloads/book.epub", true, "Documents/Downloads/*.epub"},
        {"Documents/Recordings", true, "Documents/Recordings"},
        {"Documents/./Recordings/../Recordings/a.caf", false, "Documents/Recordings/*.caf"},
    };
    for (const auto& row : rows)
        EXPECT_EQ(platform::placePattern(home() / row.path, row.folder), row.pattern) << row.path;
    EXPECT_EQ(platform::placePattern("/etc/passwd"), std::nullopt) << "outside the home";
    EXPECT_EQ(platform::placePattern(home()), std::nullopt) << "the home itself";
}

// A file written whole into the recordings folder under each fault of that
// folder's place: the write fails, nothing is left at the target or in tmp,
// and once the fault has gone the same write goes through.
TEST_F(FileWrites, AFileWrittenWholeFailsUnderEachFaultOfItsPlaceAndLeavesNothing) {
    struct Row {
        StorageFault fault;
        std::uint64_t room;
        bool folderMissing;  // the place's folder is still to be made
    };
    const Row rows[] = {
        {StorageFault::NoRoom, 0, false},      {StorageFault::NoRoom, 0, true},
        {StorageFault::RoomRunsOut, 40, false}, {StorageFault::ReadOnlyFolder, 0, false},
        {StorageFault::FolderCannotBeMade, 0, true}, {StorageFault::WriteFails, 0, false},
    };
    const std::string data(100, 'x');
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(platform::describe(row.fault)) + (row.folderMissing ? ", no folder yet" : ""));
        std::error_code ec;
        fs::remove_all(recordings(), ec);
        if (!row.folderMissing) fs::create_directories(recordings());
        const fs::path take = recordings() / "take.CAF";
        StorageFaults::set(row.fault, "Documents/Recordings/*.caf", row.room);
        errno = 0;
        EXPECT_FALSE(platform::writeFileAtomically(take, data));
        EXPECT_NE(errno, 0);
        EXPECT_FALSE(fs::exists(take));
        EXPECT_EQ(entriesOf(scratch.env().sandbox().tmp()), std::vector<std::string>{}) << "no temporary stays";
        if (row.folderMissing) EXPECT_FALSE(fs::exists(recordings())) << "the folder was not made";
        // Another place is not the fault's.
        EXPECT_TRUE(platform::writeFileAtomically(scratch.env().sandbox().documents() / "other.png", data));
        StorageFaults::clear();
        EXPECT_TRUE(platform::writeFileAtomically(take, data));
        EXPECT_EQ(readFileOrEmpty(take), data);
    }
}

TEST_F(FileWrites, EachFaultFailsWithTheErrorTheSystemGives) {
    fs::create_directories(recordings());
    const fs::path file = recordings() / "a.caf";
    const auto failsWith = [&](StorageFault fault, auto&& step) {
        StorageFaults::set(fault, "Documents/Recordings/*.caf", 3);
        errno = 0;
        const bool ok = step();
        const int error = errno;
        StorageFaults::clear();
        return ok ? 0 : error;
    };
    const auto writeFive = [&] {
        const int fd = platform::files::create(file, O_WRONLY | O_TRUNC);
        if (fd < 0) return false;
        const bool ok = platform::files::write(fd, "12345", 5);
        const int error = errno;
        platform::files::close(fd);
        errno = error;
        return ok;
    };
    EXPECT_EQ(failsWith(StorageFault::NoRoom, writeFive), ENOSPC);
    EXPECT_EQ(failsWith(StorageFault::RoomRunsOut, writeFive), ENOSPC);
    EXPECT_EQ(readFileOrEmpty(file), "123") << "room for three bytes: the write stops part way";
    EXPECT_EQ(failsWith(StorageFault::WriteFails, writeFive), EIO);
    EXPECT_EQ(failsWith(StorageFault::ReadOnlyFolder, [&] { return platform::files::remove(file); }), EACCES);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(failsWith(StorageFault::ReadOnlyFolder, [&] { return platform::files::create(recordings() / "b.caf", O_WRONLY) >= 0; }),
              EACCES);
    EXPECT_FALSE(fs::exists(recordings() / "b.caf"));
    EXPECT_EQ(failsWith(StorageFault::FolderCannotBeMade,
                        [&] { return platform::files::makeFolders(recordings() / "inner", 0700); }),
              0)
        << "a folder inside the place's folder is not on the way to it";
    EXPECT_EQ(failsWith(StorageFault::NoRoom, [&] { return platform::files::rename(file, recordings() / "c.caf"); }), 0)
        << "a rename takes no room";
}

// One fault may hold for several places (a store's and the one it falls back
// on): each fails as it alone would, a place of no pattern does not, and the
// room a room fault leaves is theirs together.
TEST_F(FileWrites, OneFaultHoldsForEveryPlaceOfItsPatterns) {
    const fs::path waiting = scratch.env().sandbox().library() / "VideosToStore";
    const fs::path elsewhere = scratch.env().sandbox().documents() / "other.png";
    const std::set<std::string> both = {"Documents/Recordings/*.caf", "Library/VideosToStore/*.mov"};
    const std::string data(100, 'x');
    for (StorageFault fault : {StorageFault::NoRoom, StorageFault::RoomRunsOut, StorageFault::ReadOnlyFolder,
                               StorageFault::FolderCannotBeMade, StorageFault::WriteFails}) {
        SCOPED_TRACE(platform::describe(fault));
        std::error_code ec;
        fs::remove_all(recordings(), ec);
        fs::remove_all(waiting, ec);
        StorageFaults::set(fault, both, 40);
        EXPECT_FALSE(platform::writeFileAtomically(recordings() / "take.CAF", data));
        EXPECT_FALSE(platform::writeFileAtomically(waiting / "film.mov", data));
        EXPECT_TRUE(platform::writeFileAtomically(elsewhere, data));
        StorageFaults::clear();
    }
    StorageFaults::set(StorageFault::RoomRunsOut, both, 150);
    EXPECT_TRUE(platform::writeFileAtomically(recordings() / "take.CAF", data));
    EXPECT_FALSE(platform::writeFileAtomically(waiting / "film.mov", data)) << "50 bytes of room left for both";
}

// A file written through a temporary in tmp counts for the file it becomes: a
// write that fails in its place fails in tmp; a read-only folder lets the
// temporary be made and refuses it the rename.
TEST_F(FileWrites, ATemporaryCountsForTheFileItBecomes) {
    fs::create_directories(recordings());
    const fs::path take = recordings() / "take.CAF";
    std::string pattern = platform::temporaryPattern(take);
    ASSERT_EQ(fs::path(pattern).parent_path(), scratch.env().sandbox().tmp());
    StorageFaults::set(StorageFault::WriteFails, "Documents/Recordings/*.caf");
    const int fd = platform::files::createTemporary(pattern, take);
    ASSERT_GE(fd, 0);
    EXPECT_EQ(platform::files::placeOf(pattern), take);
    EXPECT_FALSE(platform::files::write(fd, "sound", 5));
    EXPECT_EQ(errno, EIO);
    StorageFaults::set(StorageFault::ReadOnlyFolder, "Documents/Recordings/*.caf");
    EXPECT_TRUE(platform::files::write(fd, "sound", 5));
    platform::files::close(fd);
    EXPECT_FALSE(platform::files::rename(pattern, take));
    EXPECT_EQ(errno, EACCES);
    StorageFaults::clear();
    EXPECT_TRUE(platform::files::rename(pattern, take));
    EXPECT_EQ(platform::files::placeOf(pattern), fs::path(pattern)) << "renamed: the temporary is gone";
    EXPECT_EQ(readFileOrEmpty(take), "sound");

    // A finished file moved into place is flushed as the file of its place.
    const fs::path finished = scratch.env().sandbox().tmp() / "finished";
    writeFile(finished, "more sound");
    StorageFaults::set(StorageFault::WriteFails, "Documents/Recordings/*.caf");
    EXPECT_FALSE(platform::moveFileAtomically(finished, recordings() / "second.CAF"));
    EXPECT_TRUE(fs::exists(finished));
    StorageFaults::clear();
    EXPECT_TRUE(platform::moveFileAtomically(finished, recordings() / "second.CAF"));
}

TEST_F(FileWrites, WhatATemporaryFolderHoldsCountsForItsTarget) {
    const fs::path book = scratch.env().sandbox().documents() / "Downloads" / "book.epub";
    fs::create_directories(book.parent_path());  // where the archive was downloaded
    std::string pattern = platform::temporaryPattern(book);
    StorageFaults::set(StorageFault::FolderCannotBeMade, "Documents/Downloads/*.epub/**");
    EXPECT_FALSE(platform::files::createTemporaryFolder(pattern, book));
    StorageFaults::set(StorageFault::NoRoom, "Documents/Downloads/*.epub/**");
    pattern = platform::temporaryPattern(book);
    ASSERT_FALSE(platform::files::createTemporaryFolder(pattern, book));
    EXPECT_EQ(errno, ENOSPC);
    StorageFaults::clear();
    pattern = platform::temporaryPattern(book);
    ASSERT_TRUE(platform::files::createTemporaryFolder(pattern, book));
    const fs::path chapter = fs::path(pattern) / "OEBPS" / "one.xhtml";
    EXPECT_EQ(platform::files::placeOf(chapter), book / "OEBPS" / "one.xhtml");
    StorageFaults::set(StorageFault::FolderCannotBeMade, "Documents/Downloads/*.epub/**");
    EXPECT_FALSE(platform::files::makeFolders(chapter.parent_path(), 0700)) << "a folder of the book's";
    StorageFaults::set(StorageFault::WriteFails, "Documents/Downloads/*.epub/**");
    EXPECT_TRUE(platform::files::makeFolders(chapter.parent_path(), 0700));
    const int fd = platform::files::create(chapter, O_WRONLY);
    ASSERT_GE(fd, 0);
    EXPECT_FALSE(platform::files::write(fd, "<html/>", 7));
    platform::files::close(fd);
    StorageFaults::clear();
    EXPECT_TRUE(platform::files::removeAll(pattern));
    EXPECT_FALSE(fs::exists(pattern));
}

// A store file (user defaults' kind) whose write fails keeps its changes and
// writes them once it can.
TEST_F(FileWrites, AStoreFileThatCannotBeWrittenKeepsItsChangesForItsNextWrite) {
    const fs::path file = scratch.env().sandbox().preferences() / "store.json";
    std::string content = "first";
    platform::StoreFile store(file, [&] { return content; }, nullptr);
    store.changed();
    ASSERT_EQ(readFileOrEmpty(file), "first");
    for (StorageFault fault : {StorageFault::NoRoom, StorageFault::RoomRunsOut, StorageFault::ReadOnlyFolder,
                               StorageFault::WriteFails}) {
        SCOPED_TRACE(platform::describe(fault));
        StorageFaults::set(fault, "Library/Preferences/*.json", 2);
        content = "second";
        store.changed();
        EXPECT_FALSE(store.lastWriteOk());
        EXPECT_TRUE(store.pending());
        EXPECT_EQ(readFileOrEmpty(file), "first") << "the store as it was";
        EXPECT_EQ(entriesOf(file.parent_path()), std::vector<std::string>{"store.json"});
        StorageFaults::clear();
        EXPECT_TRUE(store.flush(platform::Durability::Synced));
        EXPECT_EQ(readFileOrEmpty(file), "second");
        content = "first";
        store.changed();
    }
}

// A SQLite store opened through the platform's VFS fails as its folder does,
// and its rows stay as they were.
TEST_F(FileWrites, ASqliteStoreFailsAsItsFolderFailsAndKeepsItsRows) {
    const fs::path file = scratch.env().sandbox().documents() / "Epub.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, platform::sqliteVfsName()),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, "create table t (v text); insert into t values ('kept')", nullptr, nullptr, nullptr),
              SQLITE_OK);
    const auto rows = [&] {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "select count(*) from t", -1, &st, nullptr);
        sqlite3_step(st);
        const int n = sqlite3_column_int(st, 0);
        sqlite3_finalize(st);
        return n;
    };
    struct Row {
        StorageFault fault;
        int code;  // the primary result code the insert ends with
    };
    for (const Row row : {Row{StorageFault::NoRoom, SQLITE_FULL}, Row{StorageFault::RoomRunsOut, SQLITE_FULL},
                          Row{StorageFault::WriteFails, SQLITE_IOERR}, Row{StorageFault::ReadOnlyFolder, SQLITE_CANTOPEN}}) {
        SCOPED_TRACE(platform::describe(row.fault));
        StorageFaults::set(row.fault, "Documents/*.db", 100);
        EXPECT_EQ(sqlite3_exec(db, "insert into t values ('new')", nullptr, nullptr, nullptr) & 0xff, row.code);
        StorageFaults::clear();
        EXPECT_EQ(rows(), 1) << "the row that was there, and no other";
    }
    EXPECT_EQ(sqlite3_exec(db, "insert into t values ('new')", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_EQ(rows(), 2);
    sqlite3_close(db);
}

TEST_F(FileWrites, AMovieFFmpegWritesFailsAsItsPlaceFails) {
    const fs::path movie = scratch.env().sandbox().tmp() / "capture-1.mov";
    platform::media::MovieSpec spec;
    spec.seconds = 1;
    for (StorageFault fault : {StorageFault::NoRoom, StorageFault::RoomRunsOut, StorageFault::WriteFails}) {
        SCOPED_TRACE(platform::describe(fault));
        StorageFaults::set(fault, "tmp/*.mov", 1000);
        std::string why;
        EXPECT_FALSE(platform::media::writeTestPatternMovie(movie, spec, &why));
        EXPECT_FALSE(why.empty());
    }
    StorageFaults::clear();
    EXPECT_TRUE(platform::media::writeTestPatternMovie(movie, spec));
    EXPECT_GT(platform::media::probeDurationSeconds(movie).value_or(0), 0.5);
}

TEST_F(FileWrites, TheDevicesFreeStorageIsWhatARoomFaultLeaves) {
    fs::create_directories(recordings());
    const fs::path take = recordings() / "take.CAF";
    auto& storage = platform::DeviceStorage::current();
    StorageFaults::set(StorageFault::NoRoom, "Documents/Recordings/*.caf");
    EXPECT_EQ(storage.freeBytes(take), 0);
    EXPECT_GT(storage.freeBytes(scratch.env().sandbox().documents() / "other.png").value_or(0), 0) << "another place";
    StorageFaults::set(StorageFault::RoomRunsOut, "Documents/Recordings/*.caf", 1000);
    EXPECT_EQ(storage.freeBytes(take), 1000);
    const int fd = platform::files::create(take, O_WRONLY);
    ASSERT_TRUE(platform::files::write(fd, std::string(400, 'a').data(), 400));
    platform::files::close(fd);
    EXPECT_EQ(storage.freeBytes(take), 600);
    storage.setFreeBytes(100);
    EXPECT_EQ(storage.freeBytes(take), 100) << "a device given less room than the fault leaves";
    StorageFaults::set(StorageFault::WriteFails, "Documents/Recordings/*.caf");
    EXPECT_EQ(storage.freeBytes(take), 100) << "a failing write is no want of room";
}

TEST_F(FileWrites, ADryRunNotesEachPlaceWrittenWithItsBytes) {
    platform::WrittenPlaces::start();
    ASSERT_TRUE(platform::writeFileAtomically(recordings() / "a.CAF", std::string(10, 'a')));
    ASSERT_TRUE(platform::writeFileAtomically(recordings() / "b.caf", std::string(5, 'b')));
    const fs::path db = scratch.env().sandbox().documents() / "Epub.db";
    sqlite3* handle = nullptr;
    ASSERT_EQ(sqlite3_open_v2(db.c_str(), &handle, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, platform::sqliteVfsName()),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(handle, "create table t (v text)", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(handle);
    platform::files::removeAll(recordings() / "a.CAF");
    const auto places = platform::WrittenPlaces::take();
    ASSERT_TRUE(places.contains("Documents/Recordings/*.caf"));
    EXPECT_EQ(places.at("Documents/Recordings/*.caf").bytes, 15u);
    ASSERT_TRUE(places.contains("Documents/*.db")) << "a SQLite store and its journal: one place";
    EXPECT_GT(places.at("Documents/*.db").bytes, 0u);
    EXPECT_FALSE(places.contains("Documents/*.db-journal"));
    EXPECT_EQ(places.at("Documents/Recordings/*.caf").files,
              (std::set<std::string>{"Documents/Recordings/a.CAF", "Documents/Recordings/b.caf"}))
        << "each file written, by its path under the home";
    EXPECT_EQ(places.at("Documents/*.db").files, std::set<std::string>{"Documents/Epub.db"});
    EXPECT_TRUE(platform::WrittenPlaces::take().empty()) << "taken: noting starts again";
}

// What comes from outside the app (a download, the user's own picture) is put
// in place whole, whatever the app's storage does, and noted as an arrival,
// not as a place the app writes.
TEST_F(FileWrites, AFileFromOutsideArrivesWholeUnderAnyFaultAndIsNoPlaceOfTheApp) {
    const fs::path book = scratch.env().sandbox().documents() / "Downloads" / "a.epub";
    fs::create_directories(book / "OEBPS");  // an earlier unpacking in its place
    platform::WrittenPlaces::start();
    for (StorageFault fault : {StorageFault::NoRoom, StorageFault::ReadOnlyFolder, StorageFault::WriteFails}) {
        StorageFaults::set(fault, "Documents/Downloads/*.epub");
        ASSERT_TRUE(platform::files::arrive(book, "book")) << platform::describe(fault);
        EXPECT_EQ(readFileOrEmpty(book), "book");
    }
    StorageFaults::clear();
    EXPECT_EQ(fs::status(book).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const fs::path copy = scratch.env().sandbox().documents() / "new" / "folder" / "b.epub";
    ASSERT_TRUE(platform::files::arriveAsCopy(book, copy)) << "its folders made";
    EXPECT_EQ(readFileOrEmpty(copy), "book");
    EXPECT_TRUE(platform::WrittenPlaces::take().empty()) << "no place of the app's";
    EXPECT_EQ(platform::WrittenPlaces::arrivals(),
              (std::set<std::string>{"Documents/Downloads/a.epub", "Documents/new/folder/b.epub"}));
    EXPECT_FALSE(platform::files::arriveAsCopy(home() / "missing", copy));
    EXPECT_EQ(errno, ENOENT);
}

}  // namespace
