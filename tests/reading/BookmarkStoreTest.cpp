// The bookmark store over Documents/Epub.db: saves, lists and deletes in
// tables of steps, names that look like SQL, and a damaged database.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ReadingWorld.h"
#include "reading/DBManager.h"
#include "support/TempFiles.h"

namespace fs = std::filesystem;
using tovimar::DBManager;
using tovimar::test::ReadingWorld;
using Rows = std::vector<std::vector<std::string>>;

namespace {

struct Save {
    std::int64_t pgno;
    std::string name, Bname;
    std::int64_t cpgno;
    bool stored;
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
        {2, "book", "first", 3, true},
        {2, "book", "second", 3, false},  // the same place of the same book
        {5, "other", "first", 0, false},  // a bookmark name any book uses
        {2, "book", "third", 4, true},    // another page of the same item
        {2, "other", "fourth", 3, true},  // the same place of another book
        {7, "it's \"a\" book", "x'); drop table EpubDetail; --", 1, true},
    };
    ReadingWorld world;
    auto& store = DBManager::getSharedInstance();
    for (const auto& s : steps) {
        SCOPED_TRACE(s.Bname);
        EXPECT_EQ(store.saveData(s.pgno, s.name, s.Bname, s.cpgno), s.stored);
    }
    EXPECT_EQ(store.findAllDAta(), (Rows{{"2", "book", "first", "3"},
                                         {"2", "book", "third", "4"},
                                         {"2", "other", "fourth", "3"},
                                         {"7", "it's \"a\" book", "x'); drop table EpubDetail; --", "1"}}));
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
        EXPECT_FALSE(store.saveData(0, "book", "mark", 0));
        EXPECT_EQ(store.findAllDAta(), std::nullopt);
        EXPECT_FALSE(store.deleteDatabookmark("book", 0, 0));
        EXPECT_FALSE(store.deleteData("book"));
    }
}

TEST(BookmarkStore, ADeletedFileIsNotMadeAgainByLaterOperations) {
    ReadingWorld world;
    auto& store = DBManager::getSharedInstance();
    fs::remove(world.documents() / "Epub.db");
    EXPECT_FALSE(store.saveData(0, "book", "mark", 0));
    EXPECT_FALSE(fs::exists(world.documents() / "Epub.db"));
    EXPECT_TRUE(store.createDB());
    EXPECT_TRUE(store.saveData(0, "book", "mark", 0));
}
