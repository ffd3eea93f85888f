/*
 * Keeps records in a SQLite file through a model, a coordinator and a context. The model names
 * entities and their text attributes. The coordinator opens the file and creates or checks one
 * table per entity. The context hands out objects, tracks new and changed ones and writes them in
 * one transaction. An object only takes keys its entity declares, carries a row id once stored and
 * is flagged updated when changed after that; fetch, count and save need the store added to the
 * coordinator first, while inserting needs only the model.
 */
#include "common/CoreDataStack.h"

#include <set>

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"

namespace tovimar {

namespace {

// Identifiers come from the model, never from callers; quoting keeps them names.
std::string quoted(const std::string& identifier) {
    // Doubles each embedded quote, so a"b becomes "a""b", the SQL form of an identifier containing
    // a quote.
    std::string out = "\"";
    for (char c : identifier) {
        if (c == '"') out.push_back('"');
        out.push_back(c);
    }
    out.push_back('"');
    return out;
}

// Row-key column of every table; a stored object's rowId_ holds its value.
const char* kPrimaryKey = "Z_PK";

// Owns one prepared statement and finalizes it when the scope ends, early returns included;
// copying is deleted so it is finalized once, and a failed prepare leaves a null handle, which
// sqlite3_finalize accepts.
class Statement {
public:
    Statement(sqlite3* db, const std::string& sql) {
        ok_ = sqlite3_prepare_v2(db, sql.c_str(), -1, &stmt_, nullptr) == SQLITE_OK;
    }
    ~Statement() { sqlite3_finalize(stmt_); }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
    bool ok() const { return ok_; }
    sqlite3_stmt* get() const { return stmt_; }

private:
    sqlite3_stmt* stmt_ = nullptr;
    bool ok_ = false;
};

// Gives a fixed text when there is no connection handle to ask.
std::string lastError(sqlite3* db) { return db ? sqlite3_errmsg(db) : "no store"; }

// The store holds the device token: its file is readable by its owner only.
// SQLite gives its journal and WAL files the mode of the store file, so making
// the store file 0600 before SQLite opens it covers them too; files an earlier
// version left open to others are closed again.
bool makePrivateStoreFile(const std::filesystem::path& file) {
    if (!platform::createPrivateDirectories(file.parent_path())) return false;
    int fd = platform::files::create(file, O_RDWR, S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    // fchmod narrows a file that already existed with wider bits, whatever mode it had; its result
    // alone decides success, together with the create above.
    bool ok = ::fchmod(fd, S_IRUSR | S_IWUSR) == 0;
    platform::files::close(fd);
    for (const char* suffix : {"-journal", "-wal", "-shm"}) {
        std::filesystem::path sibling = file;
        sibling += suffix;
        ::chmod(sibling.c_str(), S_IRUSR | S_IWUSR);  // absent siblings are fine
    }
    return ok;
}

}  // namespace

// ---- model ----

std::shared_ptr<ManagedObjectModel> ManagedObjectModel::tovimarDataBase() {
    auto model = std::make_shared<ManagedObjectModel>();
    model->addEntity("DeviceTokenID", {"deviceToken"});
    return model;
}

void ManagedObjectModel::addEntity(const std::string& name, std::vector<std::string> attributes) {
    // Adding a name again replaces its attribute list.
    entities_[name] = std::move(attributes);
}

bool ManagedObjectModel::hasAttribute(const std::string& entity, const std::string& attribute) const {
    auto it = entities_.find(entity);
    if (it == entities_.end()) return false;
    for (const auto& a : it->second)
        if (a == attribute) return true;
    return false;
}

// ---- object ----

ManagedObject::ManagedObject(std::string entity, std::shared_ptr<const ManagedObjectModel> model)
    : entity_(std::move(entity)), model_(std::move(model)) {}

std::optional<std::string> ManagedObject::valueForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

bool ManagedObject::setValue(const std::string& value, const std::string& key) {
    // Unknown keys are refused, so every held value maps to a column; an object not yet stored (no
    // row id) is written through the context's inserted list instead of the updated flag.
    if (!model_ || !model_->hasAttribute(entity_, key)) return false;
    values_[key] = value;
    if (rowId_) updated_ = true;
    return true;
}

// ---- coordinator ----

PersistentStoreCoordinator::PersistentStoreCoordinator(std::shared_ptr<ManagedObjectModel> model)
    : model_(std::move(model)) {}

PersistentStoreCoordinator::~PersistentStoreCoordinator() {
    if (db_) sqlite3_close_v2(db_);
}

// Opens the store once: after success a further call returns true without looking at `file`; each
// failure closes any half-open connection and reports through `error` with the file name appended.
bool PersistentStoreCoordinator::addSQLiteStore(const std::filesystem::path& file, std::string* error) {
    auto fail = [&](sqlite3* db, const std::string& what) {
        if (error) *error = what + " (" + file.filename().string() + ")";
        if (db) sqlite3_close_v2(db);
        return false;
    };
    if (db_) return true;
    if (!model_) return fail(nullptr, "no model");
    if (!makePrivateStoreFile(file)) return fail(nullptr, "the store cannot be created");
    sqlite3* db = nullptr;
    if (platform::openSqliteStore(file, &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX) !=
        SQLITE_OK)
        return fail(db, "the store cannot be opened: " + lastError(db));
    // Waits up to 2000 ms for a lock held by another connection before a statement fails as busy.
    sqlite3_busy_timeout(db, 2000);
    sqlite3_extended_result_codes(db, 1);
    // Each entity is a table with a row key and one text column per attribute.
    for (const auto& [entity, attributes] : model_->entities()) {
        std::string sql =
            "CREATE TABLE IF NOT EXISTS " + quoted(entity) + " (" + quoted(kPrimaryKey) + " INTEGER PRIMARY KEY";
        for (const auto& a : attributes) sql += ", " + quoted(a) + " TEXT";
        sql += ")";
        char* message = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &message);
        std::string text = message ? message : lastError(db);
        sqlite3_free(message);
        if (rc != SQLITE_OK) return fail(db, "the store cannot be used: " + text);
        // A table made for another model lacks columns this model needs.
        std::set<std::string> columns;
        Statement info(db, "PRAGMA table_info(" + quoted(entity) + ")");
        if (!info.ok()) return fail(db, "the store cannot be read: " + lastError(db));
        while (sqlite3_step(info.get()) == SQLITE_ROW)
            if (auto name = sqlite3_column_text(info.get(), 1)) columns.insert(reinterpret_cast<const char*>(name));
        // Column 1 of each table_info row is the column name; extra columns are allowed, and only
        // a missing row key or attribute column fails.
        if (!columns.count(kPrimaryKey)) return fail(db, "the store was made for another model");
        for (const auto& a : attributes)
            if (!columns.count(a)) return fail(db, "the store was made for another model");
    }
    // db_ is set only after every table checks out, so a failed call leaves the coordinator
    // without a connection and a later call tries again.
    db_ = db;
    return true;
}

// ---- context ----

ManagedObjectContext::ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator)
    : coordinator_(std::move(coordinator)) {}

// Shared precondition of fetch and count: a coordinator with an open store and a model that knows
// the entity.
bool ManagedObjectContext::usable(const std::string& entity, std::string* error) const {
    if (!coordinator_ || !coordinator_->hasStore()) {
        if (error) *error = "the context has no store";
        return false;
    }
    if (!coordinator_->model()->hasEntity(entity)) {
        if (error) *error = "the model has no entity " + entity;
        return false;
    }
    return true;
}

std::shared_ptr<ManagedObject> ManagedObjectContext::insertNewObjectForEntityForName(const std::string& entity) {
    // Needs no open store: the object lives only in inserted_ until save() gives it a row; an
    // unknown entity or missing coordinator gives null.
    if (!coordinator_ || !coordinator_->model()->hasEntity(entity)) return nullptr;
    auto object = std::make_shared<ManagedObject>(entity, coordinator_->model());
    inserted_.push_back(object);
    return object;
}

// Reads every row in row-key order, reusing the object already registered for a row, so repeated
// fetches return the same instances; the entity's unsaved inserts are appended after the stored
// rows.
std::optional<std::vector<std::shared_ptr<ManagedObject>>> ManagedObjectContext::executeFetchRequest(
    const std::string& entity, std::string* error) {
    if (!usable(entity, error)) return std::nullopt;
    sqlite3* db = coordinator_->database();
    const auto& attributes = coordinator_->model()->entities().at(entity);
    std::string sql = "SELECT " + quoted(kPrimaryKey);
    for (const auto& a : attributes) sql += ", " + quoted(a);
    sql += " FROM " + quoted(entity) + " ORDER BY " + quoted(kPrimaryKey);
    Statement stmt(db, sql);
    if (!stmt.ok()) {
        if (error) *error = lastError(db);
        return std::nullopt;
    }
    std::vector<std::shared_ptr<ManagedObject>> out;
    std::vector<std::shared_ptr<ManagedObject>> fresh;
    int rc;
    while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        std::int64_t row = sqlite3_column_int64(stmt.get(), 0);
        auto object = registeredObject(entity, row);
        if (object && object->updated_) {
            // Unsaved changes win over the stored values.
            out.push_back(std::move(object));
            continue;
        }
        if (!object) {
            object = std::make_shared<ManagedObject>(entity, coordinator_->model());
            object->rowId_ = row;
            fresh.push_back(object);
        }
        // A registered object without unsaved changes is reloaded from its row, picking up what
        // the store now holds; a NULL column leaves the key absent.
        object->values_.clear();
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            int column = static_cast<int>(i) + 1;
            if (sqlite3_column_type(stmt.get(), column) == SQLITE_NULL) continue;
            const auto* text = sqlite3_column_text(stmt.get(), column);
            int size = sqlite3_column_bytes(stmt.get(), column);
            object->values_[attributes[i]] =
                std::string(reinterpret_cast<const char*>(text), static_cast<std::size_t>(size));
        }
        out.push_back(std::move(object));
    }
    // Fresh objects are registered only after the whole read succeeds, so a failed fetch registers
    // none of the rows it had read.
    if (rc != SQLITE_DONE) {
        if (error) *error = lastError(db);
        return std::nullopt;
    }
    for (auto& object : fresh) registered_.push_back(object);
    for (const auto& object : inserted_)
        if (object->entityName() == entity) out.push_back(object);
    return out;
}

// Stored rows plus this entity's unsaved inserts; changed objects do not alter the count.
std::optional<std::int64_t> ManagedObjectContext::countForEntityForName(const std::string& entity, std::string* error) {
    if (!usable(entity, error)) return std::nullopt;
    sqlite3* db = coordinator_->database();
    Statement stmt(db, "SELECT COUNT(*) FROM " + quoted(entity));
    if (!stmt.ok() || sqlite3_step(stmt.get()) != SQLITE_ROW) {
        if (error) *error = lastError(db);
        return std::nullopt;
    }
    std::int64_t count = sqlite3_column_int64(stmt.get(), 0);
    for (const auto& object : inserted_)
        if (object->entityName() == entity) ++count;
    return count;
}

// Matches entity and row together, so equal row ids in different tables don't collide.
std::shared_ptr<ManagedObject> ManagedObjectContext::registeredObject(const std::string& entity,
                                                                      std::int64_t row) const {
    for (const auto& object : registered_)
        if (object->rowId_ == row && object->entity_ == entity) return object;
    return nullptr;
}

bool ManagedObjectContext::hasChanges() const {
    if (!inserted_.empty()) return true;
    for (const auto& object : registered_)
        if (object->updated_) return true;
    return false;
}

// Writes all inserts, then all updates, in one transaction; on any failure it rolls back and
// leaves every object as it was, so the same save can be retried. Example: two inserts and one
// change run two INSERTs and one UPDATE ... WHERE "Z_PK" = ?, and only after COMMIT do the two new
// row ids reach their objects.
bool ManagedObjectContext::save(std::string* error) {
    std::vector<std::shared_ptr<ManagedObject>> updated;
    for (const auto& object : registered_)
        if (object->updated_) updated.push_back(object);
    // With nothing pending, save succeeds even without a store.
    if (inserted_.empty() && updated.empty()) return true;
    if (!coordinator_ || !coordinator_->hasStore()) {
        if (error) *error = "the context has no store";
        return false;
    }
    sqlite3* db = coordinator_->database();
    auto exec = [&](const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr) == SQLITE_OK; };
    // BEGIN IMMEDIATE takes the write lock at the start, so a locked database fails here, before
    // any row is written.
    if (!exec("BEGIN IMMEDIATE")) {
        if (error) *error = lastError(db);
        return false;
    }
    auto bindValues = [](sqlite3_stmt* stmt, const ManagedObject& object, const std::vector<std::string>& attributes) {
        for (std::size_t i = 0; i < attributes.size(); ++i) {
            auto value = object.valueForKey(attributes[i]);
            int index = static_cast<int>(i) + 1;
            // An absent key binds NULL, which a later fetch reads back as an absent key.
            int rc =
                value ? sqlite3_bind_text(stmt, index, value->data(), static_cast<int>(value->size()), SQLITE_TRANSIENT)
                      : sqlite3_bind_null(stmt, index);
            if (rc != SQLITE_OK) return false;
        }
        return true;
    };
    auto rollback = [&] {
        if (error) *error = lastError(db);
        exec("ROLLBACK");
        return false;
    };
    // Rows of the inserted objects, given to them only once the transaction is in.
    std::vector<std::int64_t> rows;
    for (const auto& object : inserted_) {
        const auto& attributes = coordinator_->model()->entities().at(object->entityName());
        std::string sql = "INSERT INTO " + quoted(object->entityName());
        // An entity without attributes still gets a row through DEFAULT VALUES.
        if (attributes.empty()) {
            sql += " DEFAULT VALUES";
        } else {
            std::string names, places;
            for (std::size_t i = 0; i < attributes.size(); ++i) {
                names += (i ? ", " : "") + quoted(attributes[i]);
                places += i ? ", ?" : "?";
            }
            sql += " (" + names + ") VALUES (" + places + ")";
        }
        Statement stmt(db, sql);
        bool ok = stmt.ok() && bindValues(stmt.get(), *object, attributes) && sqlite3_step(stmt.get()) == SQLITE_DONE;
        if (!ok) return rollback();
        // rows stays parallel to inserted_, index for index, which the loop after COMMIT relies
        // on.
        rows.push_back(sqlite3_last_insert_rowid(db));
    }
    for (const auto& object : updated) {
        const auto& attributes = coordinator_->model()->entities().at(object->entityName());
        // No SET list can be built for an entity without attributes, so its update is skipped.
        if (attributes.empty()) continue;
        std::string sql = "UPDATE " + quoted(object->entityName()) + " SET ";
        for (std::size_t i = 0; i < attributes.size(); ++i) sql += (i ? ", " : "") + quoted(attributes[i]) + " = ?";
        sql += " WHERE " + quoted(kPrimaryKey) + " = ?";
        Statement stmt(db, sql);
        // The row id binds after the attribute values as the last parameter, matching the WHERE
        // clause's placeholder.
        bool ok =
            stmt.ok() && bindValues(stmt.get(), *object, attributes) &&
            sqlite3_bind_int64(stmt.get(), static_cast<int>(attributes.size()) + 1, *object->rowId_) == SQLITE_OK &&
            sqlite3_step(stmt.get()) == SQLITE_DONE;
        if (!ok) return rollback();
    }
    // A failed COMMIT also rolls back, and the objects keep their pending state.
    if (!exec("COMMIT")) return rollback();
    // Only now do inserted objects get their row ids and move into registered_, where later
    // fetches and saves find them.
    for (std::size_t i = 0; i < inserted_.size(); ++i) {
        inserted_[i]->rowId_ = rows[i];
        inserted_[i]->updated_ = false;
        registered_.push_back(inserted_[i]);
    }
    for (const auto& object : updated) object->updated_ = false;
    inserted_.clear();
    return true;
}

}  // namespace tovimar
