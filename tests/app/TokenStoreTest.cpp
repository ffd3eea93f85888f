// The token store: the SQLite stack the delegate builds on first use.

#include <algorithm>

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include "app/AppDelegate.h"
#include "common/CoreDataStack.h"
#include "platform/core/Log.h"
#include "support/TempFiles.h"
#include "support/TestApp.h"

namespace tovimar::test {
namespace {

std::filesystem::path storeFile(const TestApp& t) { return t.home() / "Documents" / "TovimarDataBase.sqlite"; }

// Fetches every DeviceTokenID object's token in the order the fetch returns them. A failed fetch
// yields the single entry "<failure>" and a missing value yields "<unset>", so either shows up in
// a failing comparison instead of passing as an empty or short list.
std::vector<std::string> tokens(ManagedObjectContext& context) {
    std::vector<std::string> out;
    auto objects = context.executeFetchRequest("DeviceTokenID");
    if (!objects) return {"<failure>"};
    for (const auto& o : *objects) out.push_back(o->valueForKey("deviceToken").value_or("<unset>"));
    return out;
}

TEST(TokenStore, IsMadeOnTheFirstRequestNotAtLaunch) {
    TestApp t;
    // Time passes after launch, yet no store file may appear until the context is first asked for.
    t.advance(30);
    EXPECT_FALSE(std::filesystem::exists(storeFile(t)));
    auto* context = t.appDelegate().managedObjectContext();
    ASSERT_NE(context, nullptr);
    EXPECT_TRUE(std::filesystem::exists(storeFile(t)));
    // A second call must return the same pointer: the context is built once and then kept.
    EXPECT_EQ(t.appDelegate().managedObjectContext(), context);
    EXPECT_EQ(t.appDelegate().applicationDocumentsDirectory(), t.home() / "Documents");
}

TEST(TokenStore, TheStoreAndItsJournalAreReadableByTheirOwnerOnly) {
    // With umask 022, new files would normally be 0644, so the 0600 expectations below hold only
    // if the store sets owner-only permissions itself.
    mode_t old = ::umask(022);
    TestApp t;
    auto* context = t.appDelegate().managedObjectContext();
    ASSERT_NE(context, nullptr);
    context->insertNewObjectForEntityForName("DeviceTokenID")->setValue("a1b2c3", "deviceToken");
    ASSERT_TRUE(context->save());
    EXPECT_EQ(modeOf(storeFile(t)), 0600u);
    // A write under way keeps its journal beside the store.
    sqlite3* db = t.appDelegate().persistentStoreCoordinator()->database();
    // BEGIN IMMEDIATE takes the write lock, and the DELETE makes SQLite start a rollback journal
    // beside the store file. The ROLLBACK below undoes the delete, so the saved token stays.
    ASSERT_EQ(sqlite3_exec(db, "BEGIN IMMEDIATE; DELETE FROM \"DeviceTokenID\";", nullptr, nullptr, nullptr),
              SQLITE_OK);
    auto journal = storeFile(t);
    journal += "-journal";
    EXPECT_TRUE(std::filesystem::exists(journal));
    EXPECT_EQ(modeOf(journal), 0600u);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    ::umask(old);
}

TEST(TokenStore, AStoreAnEarlierVersionLeftOpenIsClosedWhenOpened) {
    TestApp t;
    // SQLite treats an empty file as an empty database. This file's 0644 mode must be tightened to
    // 0600 when the app opens it.
    writeFile(storeFile(t), "");  // an empty file is an empty store
    ::chmod(storeFile(t).c_str(), 0644);
    ASSERT_NE(t.appDelegate().managedObjectContext(), nullptr);
    EXPECT_TRUE(t.appDelegate().persistentStoreCoordinator()->hasStore());
    EXPECT_EQ(modeOf(storeFile(t)), 0600u);
}

TEST(TokenStore, SavedTokensComeBackInOrderAndSurviveARelaunch) {
    TestApp t;
    auto* context = t.appDelegate().managedObjectContext();
    auto first = context->insertNewObjectForEntityForName("DeviceTokenID");
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->setValue("a1b2c3", "deviceToken"));
    // A pending object counts before it is saved.
    EXPECT_EQ(context->countForEntityForName("DeviceTokenID"), 1);
    EXPECT_TRUE(context->save());
    // After a successful save, nothing is left pending.
    EXPECT_FALSE(context->hasChanges());
    context->insertNewObjectForEntityForName("DeviceTokenID")->setValue("d4e5f6", "deviceToken");
    EXPECT_TRUE(context->save());
    EXPECT_EQ(tokens(*context), (std::vector<std::string>{"a1b2c3", "d4e5f6"}));

    // The relaunch builds a fresh context, so these tokens come from the file on disk rather than
    // from objects held in memory.
    t.relaunch();
    auto* again = t.appDelegate().managedObjectContext();
    EXPECT_EQ(tokens(*again), (std::vector<std::string>{"a1b2c3", "d4e5f6"}));
    EXPECT_EQ(again->countForEntityForName("DeviceTokenID"), 2);
}

TEST(TokenStore, ValuesAreStoredAsTheyAreNeverAsStatementText) {
    TestApp t;
    auto* context = t.appDelegate().managedObjectContext();
    // The quote and SQL text, followed by UTF-8 bytes for an accented letter, round-trip exactly
    // only if the value is bound as data. Spliced into statement text, it would break the
    // statement or drop the table.
    const std::string hostile = "x'); DROP TABLE \"DeviceTokenID\"; --\xC3\xA9";
    context->insertNewObjectForEntityForName("DeviceTokenID")->setValue(hostile, "deviceToken");
    ASSERT_TRUE(context->save());
    EXPECT_EQ(tokens(*context), std::vector<std::string>{hostile});
}

TEST(TokenStore, ChangedStoredObjectIsWrittenOnSaveAndFetchedAsTheSameObject) {
    TestApp t;
    auto* context = t.appDelegate().managedObjectContext();
    auto inserted = context->insertNewObjectForEntityForName("DeviceTokenID");
    inserted->setValue("first", "deviceToken");
    // An inserted object has no objectID until it is saved.
    EXPECT_FALSE(inserted->objectID());
    ASSERT_TRUE(context->save());
    EXPECT_TRUE(inserted->objectID());
    auto fetched = context->executeFetchRequest("DeviceTokenID");
    ASSERT_TRUE(fetched && fetched->size() == 1);
    // The fetch returns the very object that was inserted, not a second object for the same row.
    EXPECT_EQ(fetched->front(), inserted);

    // Updates go through the same binding as inserts. Here the text tries to widen a WHERE clause
    // and then drop the table.
    const std::string hostile = "x' WHERE 1; DROP TABLE \"DeviceTokenID\"; --";
    fetched->front()->setValue(hostile, "deviceToken");
    EXPECT_TRUE(fetched->front()->isUpdated());
    EXPECT_TRUE(context->hasChanges());
    // A fetch before the save keeps the unsaved change.
    EXPECT_EQ(tokens(*context), std::vector<std::string>{hostile});
    ASSERT_TRUE(context->save());
    EXPECT_FALSE(context->hasChanges());
    EXPECT_EQ(context->countForEntityForName("DeviceTokenID"), 1);

    t.relaunch();
    EXPECT_EQ(tokens(*t.appDelegate().managedObjectContext()), std::vector<std::string>{hostile});
}

TEST(TokenStore, UnknownEntitiesAndAttributesAreRefused) {
    TestApp t;
    auto* context = t.appDelegate().managedObjectContext();
    // An entity must be one the model knows. SQLite's own catalogue table and a name carrying
    // injected SQL are both refused, as is the attribute "token", since the model's attribute is
    // "deviceToken".
    EXPECT_EQ(context->insertNewObjectForEntityForName("sqlite_master"), nullptr);
    EXPECT_FALSE(context->executeFetchRequest("DeviceTokenID\"; DROP TABLE x; --"));
    EXPECT_FALSE(context->countForEntityForName("Other"));
    auto object = context->insertNewObjectForEntityForName("DeviceTokenID");
    EXPECT_FALSE(object->setValue("v", "token"));
    EXPECT_FALSE(object->valueForKey("token"));
}

TEST(TokenStore, StoreThatCannotBeOpenedIsLoggedAndOperationsReportFailure) {
    for (const char* kind : {"damaged", "other model"}) {
        SCOPED_TRACE(kind);
        TestApp t;
        if (std::string(kind) == "damaged") {
            // Four kilobytes of 'x' lack the SQLite header, so the file cannot be opened as a
            // database.
            writeFile(storeFile(t), std::string(4096, 'x'));
        } else {
            sqlite3* db = nullptr;
            ASSERT_EQ(sqlite3_open(storeFile(t).c_str(), &db), SQLITE_OK);
            // This is a valid database, but its DeviceTokenID table has a "token" column where the
            // model expects "deviceToken".
            sqlite3_exec(db, "CREATE TABLE \"DeviceTokenID\" (\"Z_PK\" INTEGER PRIMARY KEY, \"token\" TEXT)", nullptr,
                         nullptr, nullptr);
            sqlite3_close(db);
        }
        // The log is captured only around the first context request, because that is where the
        // store is opened and where the failure must be logged with the "Unresolved error "
        // prefix.
        platform::Log::capture(true);
        platform::Log::clearCaptured();
        auto* context = t.appDelegate().managedObjectContext();
        auto lines = platform::Log::captured();
        platform::Log::capture(false);
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(),
                                [](const std::string& l) { return l.rfind("Unresolved error ", 0) == 0; }));
        // Even when the store is unusable, a context is still handed out. Each of its operations
        // then reports failure rather than crashing, and save fills in an error text.
        ASSERT_NE(context, nullptr);
        EXPECT_FALSE(context->countForEntityForName("DeviceTokenID"));
        EXPECT_FALSE(context->executeFetchRequest("DeviceTokenID"));
        context->insertNewObjectForEntityForName("DeviceTokenID")->setValue("abc", "deviceToken");
        std::string error;
        EXPECT_FALSE(context->save(&error));
        EXPECT_FALSE(error.empty());
        // The file is left as it was for a later look.
        if (std::string(kind) == "damaged") {
            EXPECT_EQ(readFileOrEmpty(storeFile(t)), std::string(4096, 'x'));
        }
    }
}

}  // namespace
}  // namespace tovimar::test
