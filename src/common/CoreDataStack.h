#pragma once
// The app's small persistent store: a model of entities and their string
// attributes, a store coordinator with one SQLite file, and a context that
// inserts, counts, fetches and saves objects. Entity and attribute names come
// from the model only and every value is a bound parameter, so nothing a caller
// passes can change a statement. A store that cannot be opened leaves the
// coordinator without a store: saves and fetches then report failure. The store
// file and its journal are readable by their owner only (0600).

#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;

namespace tovimar {

// Entities and their attributes (all strings).
class ManagedObjectModel {
public:
    // The app's model "TovimarDataBase": the token entity `DeviceTokenID` with
    // its attribute `deviceToken`.
    static std::shared_ptr<ManagedObjectModel> tovimarDataBase();

    void addEntity(const std::string& name, std::vector<std::string> attributes);
    bool hasEntity(const std::string& entity) const { return entities_.count(entity) != 0; }
    bool hasAttribute(const std::string& entity, const std::string& attribute) const;
    const std::map<std::string, std::vector<std::string>>& entities() const { return entities_; }

private:
    std::map<std::string, std::vector<std::string>> entities_;
};

class ManagedObject {
public:
    ManagedObject(std::string entity, std::shared_ptr<const ManagedObjectModel> model);
    const std::string& entityName() const { return entity_; }
    // No value when the attribute is unset or unknown.
    std::optional<std::string> valueForKey(const std::string& key) const;
    // False when the model has no such attribute for the entity. Changing a
    // stored object marks it updated: the context's next save writes it.
    bool setValue(const std::string& value, const std::string& key);
    const std::map<std::string, std::string>& values() const { return values_; }
    // The object's row in the store; no value until it has been saved.
    std::optional<std::int64_t> objectID() const { return rowId_; }
    // Whether a stored object has changes its context has not saved yet.
    bool isUpdated() const { return updated_; }

private:
    friend class ManagedObjectContext;
    std::string entity_;
    std::shared_ptr<const ManagedObjectModel> model_;
    std::map<std::string, std::string> values_;
    std::optional<std::int64_t> rowId_;
    bool updated_ = false;
};

class PersistentStoreCoordinator {
public:
    explicit PersistentStoreCoordinator(std::shared_ptr<ManagedObjectModel> model);
    ~PersistentStoreCoordinator();
    PersistentStoreCoordinator(const PersistentStoreCoordinator&) = delete;
    PersistentStoreCoordinator& operator=(const PersistentStoreCoordinator&) = delete;

    // Opens (or creates) the SQLite store at `file` and makes the model's tables.
    // False with a description in `error` when the file is not a usable store
    // (damaged, or written for another model); the coordinator then has no store.
    bool addSQLiteStore(const std::filesystem::path& file, std::string* error);
    bool hasStore() const { return db_ != nullptr; }
    const std::shared_ptr<ManagedObjectModel>& model() const { return model_; }
    sqlite3* database() const { return db_; }

private:
    std::shared_ptr<ManagedObjectModel> model_;
    sqlite3* db_ = nullptr;
};

class ManagedObjectContext {
public:
    explicit ManagedObjectContext(std::shared_ptr<PersistentStoreCoordinator> coordinator);
    const std::shared_ptr<PersistentStoreCoordinator>& persistentStoreCoordinator() const { return coordinator_; }

    // A new object of the entity, inserted into the context (kept by save()).
    // Null when the model has no such entity.
    std::shared_ptr<ManagedObject> insertNewObjectForEntityForName(const std::string& entity);
    // Objects of the entity, saved ones first (in the order they were saved),
    // then those inserted and not saved yet. No value on a store failure. A
    // stored object that this context already holds comes back as the same
    // object (with its unsaved changes, if any).
    std::optional<std::vector<std::shared_ptr<ManagedObject>>> executeFetchRequest(const std::string& entity,
                                                                                   std::string* error = nullptr);
    // The number of objects the same fetch would give; no value on a failure.
    std::optional<std::int64_t> countForEntityForName(const std::string& entity, std::string* error = nullptr);
    // Writes the inserted objects and the changes of updated ones in one
    // transaction. False (nothing written, the changes stay pending) on a failure.
    bool save(std::string* error = nullptr);
    bool hasChanges() const;

private:
    bool usable(const std::string& entity, std::string* error) const;
    // The stored object of `entity` in `row` that this context holds, if any.
    std::shared_ptr<ManagedObject> registeredObject(const std::string& entity, std::int64_t row) const;
    std::shared_ptr<PersistentStoreCoordinator> coordinator_;
    std::vector<std::shared_ptr<ManagedObject>> inserted_;
    // Stored objects handed out by fetches and saves: one per stored row, kept
    // for the context's life so changes made to them reach the next save.
    std::vector<std::shared_ptr<ManagedObject>> registered_;
};

}  // namespace tovimar
