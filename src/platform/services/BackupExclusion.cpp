/*
 * Keeps the backup-exclusion marks of sandbox items as home-relative paths in one ExclusionMarks
 * service per environment. The marks are read from their store file when the service is built and
 * changed in memory. They are rendered back as a JSON list through the StoreFile, which is told of
 * each change and flushed when the service is destroyed. Both public functions first turn the item
 * into its relative path, and only setting requires the item to exist.
 */
#include "platform/services/BackupExclusion.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/core/StoreFile.h"
#include "platform/text/Json.h"

namespace platform {

namespace {

// The environment's marks: the sandbox-relative paths of the excluded items,
// read once and kept in memory. The file is a JSON list of those paths.
class ExclusionMarks {
public:
    ExclusionMarks()
        : store_(
              Sandbox::current().library() / "backup-exclusions.json", [this] { return render(); }, &RunLoop::main()) {
        // Anything but a JSON list reads as no marks, and entries that are not strings are
        // skipped.
        if (auto text = store_.read()) {
            auto parsed = parseJsonOrNull(*text);
            if (parsed.is_array())
                for (const auto& m : parsed)
                    if (m.is_string()) marks_.push_back(m.get<std::string>());
        }
    }
    ~ExclusionMarks() { store_.flush(Durability::Unsynced); }

    bool contains(const std::string& rel) const { return std::find(marks_.begin(), marks_.end(), rel) != marks_.end(); }
    void set(const std::string& rel, bool excluded) {
        // Setting the state an item already has changes nothing and tells the store nothing, so a
        // path is never listed twice.
        if (contains(rel) == excluded) return;
        if (excluded)
            marks_.push_back(rel);
        else
            std::erase(marks_, rel);
        store_.changed();
    }

private:
    std::string render() const { return nlohmann::json(marks_).dump(); }

    std::vector<std::string> marks_;
    // Declared after marks_, so marks_ exists before the store is built and is still alive while
    // the store is destroyed.
    StoreFile store_;
};

ExclusionMarks& marks() { return Environment::current().service<ExclusionMarks>(); }

// The item's path relative to the sandbox home, when it lies inside it.
std::optional<std::string> relativeToHome(const std::filesystem::path& item) {
    const Sandbox& sandbox = Sandbox::current();
    auto full = resolveInsideFolder(sandbox.home(), sandbox.canonicalHome(), item);
    if (!full) return std::nullopt;
    // The mark is the path under the canonical home in generic form, with '/' separators.
    return full->lexically_relative(sandbox.canonicalHome()).generic_string();
}

}  // namespace

bool setExcludedFromBackup(const std::filesystem::path& item, bool excluded, std::string* error) {
    std::error_code ec;
    if (!std::filesystem::exists(item, ec)) {
        if (error) *error = "The file \"" + item.filename().string() + "\" couldn't be found.";
        return false;
    }
    auto rel = relativeToHome(item);
    if (!rel) {
        if (error) *error = "The item is outside the app's sandbox.";
        return false;
    }
    marks().set(*rel, excluded);
    return true;
}

bool isExcludedFromBackup(const std::filesystem::path& item) {
    auto rel = relativeToHome(item);
    // Items outside the sandbox always read as not excluded; a vanished item inside it can still
    // report its old mark.
    return rel && marks().contains(*rel);
}

}  // namespace platform
