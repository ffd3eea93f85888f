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

// PrintTo is declared in tovimar so that gtest finds it by argument-dependent lookup and prints
// the enum's name in failure messages instead of its bytes.
void PrintTo(DBManager::Saved saved, std::ostream* out) {
    *out << (saved == DBManager::Saved::Stored ? "Stored" : saved == DBManager::Saved::Exists ? "Exists" : "NotStored");
}

}  // namespace tovimar

namespace {

using Saved = DBManager::Saved;

// One call to saveBookmark: its arguments in the store's order (pgno, name, Bname, cpgno) and the
// answer expected.
struct Save {
    std::int64_t pgno;
    std::string name, Bname;
    std::int64_t cpgno;
    Saved saved;
};

}  // namespace

// The file must not exist before the store is first asked for, because getSharedInstance is what
// creates it. Later calls return the same instance. An empty table lists as nullopt, not as an
// empty Rows.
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

// A save answers Exists when the same (pgno, name, cpgno) place is already bookmarked, or when the
// bookmark name is taken by any book. A different cpgno counts as another place. saveData is
// refused after every step: after Stored the row is already there, after Exists its place or name
// is taken. The SQL-looking strings are stored and listed back as written, and the table survives
// them.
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
    // Each fault runs on a fresh world, so the store starts with no rows before the first save.
    for (StorageFault fault : {StorageFault::ReadOnlyFolder, StorageFault::NoRoom, StorageFault::RoomRunsOut,
                               StorageFault::WriteFails}) {
        SCOPED_TRACE(platform::describe(fault));
        ReadingWorld world;
        auto& store = DBManager::getSharedInstance();
        ASSERT_EQ(store.saveBookmark(2, "book", "first", 3), Saved::Stored);
        platform::StorageFaults::set(fault, "Documents/*.db", 1);
        // While writes fail, a new bookmark is NotStored, yet the Exists checks still answer from
        // what the store holds. Deletes answer false even for a row that exists.
        EXPECT_EQ(store.saveBookmark(4, "book", "second", 0), Saved::NotStored);
        EXPECT_EQ(store.saveBookmark(2, "book", "again", 3), Saved::Exists) << "the same place";
        EXPECT_EQ(store.saveBookmark(5, "other", "first", 0), Saved::Exists) << "the same name";
        EXPECT_FALSE(store.deleteDatabookmarks({{"book", 2, 3}})) << "a delete the store could not make";
        EXPECT_FALSE(store.deleteDatabookmarks({{"book", 2, 3}, {"book", 9, 9}}));
        platform::StorageFaults::clear();
        // After the fault clears, only the row stored before it remains, and the save that was
        // refused now succeeds.
        EXPECT_EQ(store.findAllDAta(), (Rows{{"2", "book", "first", "3"}}));
        EXPECT_EQ(store.saveBookmark(4, "book", "second", 0), Saved::Stored) << "once the storage is whole again";
    }
    // Without a file it may open (Documents read-only from the start), nothing exists.
    ReadingWorld world;
    // The fault is set before getSharedInstance, so the database file can never be created. Even a
    // save with no conflict is then NotStored rather than Exists.
    platform::StorageFaults::set(StorageFault::ReadOnlyFolder, "Documents/*.db");
    auto& store = DBManager::getSharedInstance();
    EXPECT_EQ(store.saveBookmark(0, "book", "mark", 0), Saved::NotStored);
    platform::StorageFaults::clear();
}

TEST(BookmarkStore, DeletesRemoveTheirRowsAndAnswerYesWhenNothingMatched) {
    // A named step, the delete it runs, and the rows expected afterwards. The steps share one
    // store in order, so each "left" reflects every earlier step.
    struct Delete {
        const char* name;
        std::function<bool(DBManager&)> run;
        Rows left;
    };
    // A delete takes (name, pgno, cpgno) triples: {"book", 1, 2} removes the row {"1", "book",
    // "b", "2"}. It answers true when nothing matched, for a triple given twice, and for an empty
    // list.
    const std::vector<Delete> steps = {
        {"a place nobody bookmarked",
         [](DBManager& s) { return s.deleteDatabookmarks({{"book", 9, 9}}); },
         {{"1", "book", "a", "0"}, {"1", "book", "b", "2"}, {"3", "my book", "c", "0"}, {"3", "my book", "d", "1"}}},
        {"one place of a book",
         [](DBManager& s) { return s.deleteDatabookmarks({{"book", 1, 2}}); },
         {{"1", "book", "a", "0"}, {"3", "my book", "c", "0"}, {"3", "my book", "d", "1"}}},
        {"several places at once, one of them twice and one nobody bookmarked",
         [](DBManager& s) { return s.deleteDatabookmarks({{"my book", 3, 1}, {"book", 7, 7}, {"my book", 3, 1}}); },
         {{"1", "book", "a", "0"}, {"3", "my book", "c", "0"}}},
        {"no place at all",
         [](DBManager& s) { return s.deleteDatabookmarks({}); },
         {{"1", "book", "a", "0"}, {"3", "my book", "c", "0"}}},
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

// The file already exists with another table but no EpubDetail. The store adds its own table at
// first use and does not refuse the file.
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

// A file an older build made (the table alone) gets the place index at its
// first use, lists its rows in the order they were stored and deletes by place;
// the file stays the table older builds read and write.
TEST(BookmarkStore, AFileOfAnOlderBuildGetsThePlaceIndexAndStaysReadableByOlderBuilds) {
    ReadingWorld world;
    fs::path file = world.documents() / "Epub.db";
    // exec opens its own connection for each batch, so the statements run outside the store's
    // connection, as another program would run them. Any sqlite error message is reported.
    auto exec = [&](const char* sql) {
        sqlite3* db = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
        sqlite3_free(error);
        sqlite3_close(db);
    };
    // schema lists the sqlite_master names of one type in name order.
    auto schema = [&](const char* type) {
        std::vector<std::string> names;
        sqlite3* db = nullptr;
        sqlite3_stmt* st = nullptr;
        EXPECT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
        sqlite3_prepare_v2(db, "select name from sqlite_master where type = ? order by name", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, type, -1, SQLITE_STATIC);
        while (sqlite3_step(st) == SQLITE_ROW) names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
        sqlite3_close(db);
        return names;
    };
    // The table is made as an older build made it: Bname as primary key gives only the automatic
    // index. The rows are inserted out of name order, so listing in stored order can be told apart
    // from index order.
    exec("create table if not exists EpubDetail (pgno integer, name text, Bname text primary key, Cpgno integer);"
         "insert into EpubDetail values (5, 'zebra', 'z1', 0);"
         "insert into EpubDetail values (1, 'apple', 'a1', 2);"
         "insert into EpubDetail values (5, 'zebra', 'z2', 1);"
         "insert into EpubDetail values (3, 'mango', 'm1', 0);");
    ASSERT_EQ(schema("index"), std::vector<std::string>{"sqlite_autoindex_EpubDetail_1"});

    auto& store = DBManager::getSharedInstance();
    // Asking for the store adds the EpubDetailPlace index and no new table.
    EXPECT_EQ(schema("index"), (std::vector<std::string>{"EpubDetailPlace", "sqlite_autoindex_EpubDetail_1"}));
    EXPECT_EQ(schema("table"), std::vector<std::string>{"EpubDetail"});
    // In the order stored, not in the order of the index.
    EXPECT_EQ(store.findAllDAta(), (Rows{{"5", "zebra", "z1", "0"},
                                         {"1", "apple", "a1", "2"},
                                         {"5", "zebra", "z2", "1"},
                                         {"3", "mango", "m1", "0"}}));
    // {"zebra", 5, 1} removes z2 and {"apple", 1, 2} removes a1. A zebra save at (5, 0) is then
    // Exists, because z1 still holds that place.
    EXPECT_TRUE(store.deleteDatabookmarks({{"zebra", 5, 1}, {"apple", 1, 2}}));
    EXPECT_EQ(store.saveBookmark(2, "apple", "a2", 0), Saved::Stored);
    EXPECT_EQ(store.saveBookmark(5, "zebra", "again", 0), Saved::Exists);
    EXPECT_EQ(store.findAllDAta(),
              (Rows{{"5", "zebra", "z1", "0"}, {"3", "mango", "m1", "0"}, {"2", "apple", "a2", "0"}}));

    // An older build's statements on the file this build leaves.
    exec("create table if not exists EpubDetail (pgno integer, name text, Bname text primary key, Cpgno integer);"
         "insert into EpubDetail (pgno,name,Bname,Cpgno) values(9,'old','o1',0);"
         "delete from EpubDetail where name = 'mango' and pgno= 3 and Cpgno= 0;");
    EXPECT_EQ(store.findAllDAta(),
              (Rows{{"5", "zebra", "z1", "0"}, {"2", "apple", "a2", "0"}, {"9", "old", "o1", "0"}}));
}

// The file is unusable in two ways: a folder in its place, or 4096 bytes of 'x' that are not a
// database. Every operation refuses, and deletes answer false here, unlike the true they give when
// nothing matched.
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
        EXPECT_FALSE(store.deleteDatabookmarks({{"book", 0, 0}}));
        EXPECT_FALSE(store.deleteData("book"));
    }
}

// After the store has opened the file, the file is removed. A later save is NotStored and does not
// create the file again. Only an explicit createDB makes it, after which saveData works.
TEST(BookmarkStore, ADeletedFileIsNotMadeAgainByLaterOperations) {
    ReadingWorld world;
    auto& store = DBManager::getSharedInstance();
    fs::remove(world.documents() / "Epub.db");
    EXPECT_EQ(store.saveBookmark(0, "book", "mark", 0), Saved::NotStored);
    EXPECT_FALSE(fs::exists(world.documents() / "Epub.db"));
    EXPECT_TRUE(store.createDB());
    EXPECT_TRUE(store.saveData(0, "book", "mark", 0));
}
