// The bookmark store over Documents/Epub.db: saves, lists and deletes in
// tables of steps, names that look like SQL, and a damaged database.

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ReadingWorld.h"
#include "platform/core/FileWrites.h"
#include "reading/DBManager.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;
using tovimar::DBManager;
using tovimar::test::ReadingWorld;
using Rows = std::vector<std::vector<std::string>>;

namespace tovimar {

void PrintTo(DBManager::Saved saved, std::ostream* out) {
    *out << (saved == DBManager::Saved::Stored ? "Stored" : saved == DBManager::Saved::Exists ? "Exists" : "NotStored");
}

}  // namespace tovimar

namespace {

using Saved = DBManager::Saved;

struct Save {
    std::int64_t pgno;
    std::string name, Bname;
    std::int64_t cpgno;
    Saved saved;
};

}  // namespace

TEST(BookmarkStore, FirstUseCreatesTheFileAndTable) {
    ReadingWorld world;
    fs::path file = world.documents() / "Epub.db";
    ASSERT_FALSE(fs::exists(file));
    auto& store = DBManager::getSharedInstance();
    EXPECT_EQ(store.databasePath(), file);
    EXPECT_TRUE(fs::exists(file));
    EXPECT_EQ(&store, &DBManager::getSharedInstance());
    EXPECT_EQ(store.findAllDAta(), std::nullopt) << "an empty table lists nothing, not an empty list";
}

TEST(BookmarkStore, SavesAreRefusedForATakenPlaceOrATakenName) {
    const std::vector<Save> steps = {
        {2, "book", "first", 3, Saved::Stored},
        {2, "book", "second", 3, Saved::Exists},  // the same place of the same book
        {5, "other", "first", 0, Saved::Exists},  // a bookmark name any book uses
        {2, "book", "third", 4, Saved::Stored},   // another page of the same item
        {2, "other", "fourth", 3, Saved::Stored},  // the same place of another book
        {7, "it's \"a\" book", "x'); drop table EpubDetail; --", 1, Saved::Stored},
    };
    ReadingWorld world;
    auto& store = DBManager::getSharedInstance();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Bname);
        EXPECT_EQ(store.saveBookmark(s.pgno, s.name, s.Bname, s.cpgno), s.saved);
        EXPECT_FALSE(store.saveData(s.pgno, s.name, s.Bname, s.cpgno)) << "stored once only";
    }
    EXPECT_EQ(store.findAllDAta(), (Rows{{"2", "book", "first", "3"},
                                         {"2", "book", "third", "4"},
                                         {"2", "other", "fourth", "3"},
                                         {"7", "it's \"a\" book", "x'); drop table EpubDetail; --", "1"}}));
}

// A store that cannot take a bookmark (Documents read-only, no room, a write
// that fails) says that it did not store it, never that it exists; one that
// exists is still said to exist, and the store keeps what it held.
TEST(BookmarkStore, AStoreThatCannotTakeABookmarkSaysSoNeverThatItExists) {
    using platform::StorageFault;
    for (StorageFault fault : {StorageFault::ReadOnlyFolder, StorageFault::NoRoom, StorageFault::RoomRunsOut,
                               StorageFault::WriteFails}) {
        SCOPED_TRACE(platform::describe(fault));
        ReadingWorld world;
        auto& store = DBManager::getSharedInstance();
        ASSERT_EQ(store.saveBookmark(2, "book", "first", 3), Saved::Stored);
        platform::StorageFaults::set(fault, "Documents/*.db", 1);
        EXPECT_EQ(store.saveBookmark(4, "book", "second", 0), Saved::NotStored);
        EXPECT_EQ(store.saveBookmark(2, "book", "again", 3), Saved::Exists) << "the same place";
        EXPECT_EQ(store.saveBookmark(5, "other", "first", 0), Saved::Exists) << "the same name";
        platform::StorageFaults::clear();
        EXPECT_EQ(store.findAllDAta(), (Rows{{"2", "book", "first", "3"}}));
        EXPECT_EQ(store.saveBookmark(4, "book", "second", 0), Saved::Stored) << "once the storage is whole again";
    }
    // Without a file it may open (Documents read-only from the start), nothing exists.
    ReadingWorld world;
    platform::StorageFaults::set(StorageFault::ReadOnlyFolder, "Documents/*.db");
    auto& store = DBManager::getSharedInstance();
    EXPECT_EQ(store.saveBookmark(0, "book", "mark", 0), Saved::NotStored);
    platform::StorageFaults::clear();
}

TEST(BookmarkStore, DeletesRemoveTheirRowsAndAnswerYesWhenNothingMatched) {
    struct Delete {
        const char* name;
        std::function<bool(DBManager&)> run;
        Rows left;
    };
    const std::vector<Delete> steps = {
        {"a place nobody bookmarked",
         [](DBManager& s) { return s.deleteDatabookmark("book", 9, 9); },
         {{"1", "book", "a", "0"}, {"1", "book", "b", "2"}, {"3", "my book", "c", "0"}, {"3", "my book", "d", "1"}}},
        {"one place of a book",
         [](DBManager& s) { return s.deleteDatabookmark("book", 1, 2); },
         {{"1", "book", "a", "0"}, {"3", "my book", "c", "0"}, {"3", "my book", "d", "1"}}},
        {"a whole book named with %20",
         [](DBManager& s) { return s.deleteData("my%20book"); },
         {{"1", "book", "a", "0"}}},
        {"a name that looks like SQL",
         [](DBManager& s) { return s.deleteData("' or '1'='1"); },
         {{"1", "book", "a", "0"}}},
    };
    ReadingWorld world;
    auto& store = DBManager::getSharedInstance();
    ASSERT_TRUE(store.saveData(1, "book", "a", 0));
    ASSERT_TRUE(store.saveData(1, "book", "b", 2));
    ASSERT_TRUE(store.saveData(3, "my book", "c", 0));
    ASSERT_TRUE(store.saveData(3, "my book", "d", 1));
    for (const auto& s : steps) {
        SCOPED_TRACE(s.name);
        EXPECT_TRUE(s.run(store));
        EXPECT_EQ(store.findAllDAta(), std::optional<Rows>(s.left));
    }
}

TEST(BookmarkStore, AFileWithoutTheTableGetsItAtTheNextStart) {
    ReadingWorld world;
    fs::path file = world.documents() / "Epub.db";
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
    sqlite3_exec(db, "create table other (x integer)", nullptr, nullptr, nullptr);
    sqlite3_close(db);

    auto& store = DBManager::getSharedInstance();
    EXPECT_TRUE(store.saveData(0, "book", "mark", 0));
    EXPECT_EQ(store.findAllDAta(), (Rows{{"0", "book", "mark", "0"}}));
}

TEST(BookmarkStore, AnUnreadableDatabaseRefusesEverything) {
    for (bool folder : {false, true}) {
        SCOPED_TRACE(folder ? "Epub.db is a folder" : "Epub.db is not a database");
        ReadingWorld world;
        fs::path file = world.documents() / "Epub.db";
        if (folder)
            fs::create_directories(file);
        else
            tovimar::test::writeFile(file, std::string(4096, 'x'));
        auto& store = DBManager::getSharedInstance();
        EXPECT_FALSE(store.createDB());
        EXPECT_EQ(store.saveBookmark(0, "book", "mark", 0), Saved::NotStored);
        EXPECT_EQ(store.findAllDAta(), std::nullopt);
        EXPECT_FALSE(store.deleteDatabookmark("book", 0, 0));
        EXPECT_FALSE(store.deleteData("book"));
    }
}

TEST(BookmarkStore, ADeletedFileIsNotMadeAgainByLaterOperations) {
    ReadingWorld world;
    auto& store = DBManager::getSharedInstance();
    fs::remove(world.documents() / "Epub.db");
    EXPECT_EQ(store.saveBookmark(0, "book", "mark", 0), Saved::NotStored);
    EXPECT_FALSE(fs::exists(world.documents() / "Epub.db"));
    EXPECT_TRUE(store.createDB());
    EXPECT_TRUE(store.saveData(0, "book", "mark", 0));
}
