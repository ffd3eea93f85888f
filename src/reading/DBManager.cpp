#include "reading/DBManager.h"

#include <sqlite3.h>

#include "platform/core/Environment.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "reading/BookPaths.h"

namespace tovimar {

namespace {

constexpr const char* kCreateTable =
    "create table if not exists EpubDetail (pgno integer, name text, Bname text primary key, Cpgno integer)";
// The columns a place is looked up and deleted by, so that neither scans the
// table. It covers no listing (no Bname), which goes on reading the table in
// its own order; a file with it is still the table older builds read.
constexpr const char* kCreatePlaceIndex = "create index if not exists EpubDetailPlace on EpubDetail (name, pgno, Cpgno)";

// One connection for one operation: closed on every path.
class Connection {
public:
    // Only `createDB` makes a missing file; the other operations fail on one.
    explicit Connection(const std::filesystem::path& file, bool create = false) {
        int flags = SQLITE_OPEN_READWRITE | (create ? SQLITE_OPEN_CREATE : 0);
        if (platform::openSqliteStore(file, &db_, flags) != SQLITE_OK) {
            platform::debugLog("DBManager: cannot open the bookmark database: %s",
                               db_ ? sqlite3_errmsg(db_) : "no memory");
            sqlite3_close(db_);
            db_ = nullptr;
        }
    }
    ~Connection() { sqlite3_close(db_); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;
    sqlite3* get() const { return db_; }

private:
    sqlite3* db_ = nullptr;
};

// One prepared statement, finalized on every path. Values are bound, never
// written into the statement text.
class Statement {
public:
    Statement(sqlite3* db, const char* sql) {
        if (db && sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr) != SQLITE_OK) {
            platform::debugLog("DBManager: %s", sqlite3_errmsg(db));
            sqlite3_finalize(stmt_);
            stmt_ = nullptr;
        }
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return stmt_ != nullptr; }
    Statement& bind(int index, std::int64_t value) {
        if (stmt_) sqlite3_bind_int64(stmt_, index, value);
        return *this;
    }
    Statement& bind(int index, const std::string& value) {
        if (stmt_) sqlite3_bind_text(stmt_, index, value.data(), static_cast<int>(value.size()), SQLITE_TRANSIENT);
        return *this;
    }
    int step() { return stmt_ ? sqlite3_step(stmt_) : SQLITE_MISUSE; }
    // Ready to run again with new values.
    void reset() {
        if (stmt_) sqlite3_reset(stmt_);
    }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
};

std::string columnText(sqlite3_stmt* stmt, int column) {
    auto text = reinterpret_cast<const char*>(sqlite3_column_text(stmt, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt, column))) : std::string();
}

}  // namespace

DBManager::DBManager() : databasePath_(platform::Sandbox::current().documents() / "Epub.db") {}

DBManager& DBManager::getSharedInstance() {
    auto& store = platform::Environment::current().service<DBManager>();
    // A first use whose file could not be made (Documents read-only or full)
    // is tried again at the next use, once the storage may take it.
    if (!store.created_) store.created_ = store.createDB();
    return store;
}

bool DBManager::createDB() {
    Connection db(databasePath_, true);
    if (!db.get()) return false;
    // Always asked for: a file left without its table (an earlier failed
    // start) gets it now instead of failing every later statement.
    if (sqlite3_exec(db.get(), kCreateTable, nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    // A file of an older build gets the index here; without it (storage that
    // takes no write now) every operation still works, only slower.
    if (sqlite3_exec(db.get(), kCreatePlaceIndex, nullptr, nullptr, nullptr) != SQLITE_OK)
        platform::debugLog("DBManager: bookmark index not made: %s", sqlite3_errmsg(db.get()));
    return true;
}

DBManager::Saved DBManager::saveBookmark(std::int64_t pgno, const std::string& name, const std::string& Bname,
                                         std::int64_t cpgname) {
    Connection db(databasePath_);
    Statement lookup(db.get(), "select * from EpubDetail where pgno = ? and name = ? and Cpgno = ?");
    if (!lookup.ok()) return Saved::NotStored;
    lookup.bind(1, pgno).bind(2, name).bind(3, cpgname);
    const int found = lookup.step();
    if (found == SQLITE_ROW) return Saved::Exists;  // the place is bookmarked already
    if (found != SQLITE_DONE) {
        platform::debugLog("DBManager: bookmarks not read: %s", sqlite3_errmsg(db.get()));
        return Saved::NotStored;
    }

    Statement insert(db.get(), "insert into EpubDetail (pgno,name,Bname,Cpgno) values(?,?,?,?)");
    if (!insert.ok()) return Saved::NotStored;
    insert.bind(1, pgno).bind(2, name).bind(3, Bname).bind(4, cpgname);
    const int inserted = insert.step();
    if (inserted == SQLITE_DONE) return Saved::Stored;
    platform::debugLog("DBManager: bookmark not stored: %s", sqlite3_errmsg(db.get()));
    // Only the unique bookmark name refuses a row; any other failure is the store's.
    return (inserted & 0xff) == SQLITE_CONSTRAINT ? Saved::Exists : Saved::NotStored;
}

bool DBManager::saveData(std::int64_t pgno, const std::string& name, const std::string& Bname, std::int64_t cpgname) {
    return saveBookmark(pgno, name, Bname, cpgname) == Saved::Stored;
}

std::optional<std::vector<std::vector<std::string>>> DBManager::findAllDAta() {
    Connection db(databasePath_);
    Statement select(db.get(), "select pgno, name, Bname, Cpgno from EpubDetail");
    if (!select.ok()) return std::nullopt;
    std::vector<std::vector<std::string>> rows;
    int status;
    while ((status = select.step()) == SQLITE_ROW) {
        std::vector<std::string> row;
        for (int c = 0; c < 4; ++c) row.push_back(columnText(select.get(), c));
        rows.push_back(std::move(row));
    }
    if (status != SQLITE_DONE) platform::debugLog("DBManager: reading bookmarks stopped: %s", sqlite3_errmsg(db.get()));
    if (rows.empty()) return std::nullopt;
    return rows;
}

bool DBManager::deleteDatabookmarks(const std::vector<Place>& places) {
    Connection db(databasePath_);
    if (!db.get()) return false;
    // One transaction: one journal and one wait for the disk for the lot,
    // and all of them deleted or none.
    if (sqlite3_exec(db.get(), "begin", nullptr, nullptr, nullptr) != SQLITE_OK) return false;
    bool ok = true;
    {
        Statement remove(db.get(), "delete from EpubDetail where name = ? and pgno= ? and Cpgno= ?");
        ok = remove.ok();
        for (std::size_t i = 0; ok && i < places.size(); ++i) {
            const Place& p = places[i];
            remove.bind(1, p.name).bind(2, std::int64_t{p.pgno}).bind(3, std::int64_t{p.cpgno});
            ok = remove.step() == SQLITE_DONE;
            remove.reset();
        }
    }
    if (ok && sqlite3_exec(db.get(), "commit", nullptr, nullptr, nullptr) == SQLITE_OK) return true;
    platform::debugLog("DBManager: bookmarks not deleted: %s", sqlite3_errmsg(db.get()));
    sqlite3_exec(db.get(), "rollback", nullptr, nullptr, nullptr);
    return false;
}

bool DBManager::deleteData(const std::string& name) {
    Connection db(databasePath_);
    Statement remove(db.get(), "delete from EpubDetail where name = ?");
    if (!remove.ok()) return false;
    remove.bind(1, reading::replaceAll(name, "%20", " ")).step();
    return true;
}

}  // namespace tovimar
