/*
 * Takes a snapshot of the app's home as a map from place to a short value. Each regular file is
 * recorded by its size and SHA-256. Each SQLite store table is recorded by its row count and a
 * hash of its sorted rows, each defaults key by its JSON, and the address book's names as one
 * entry. Snapshots can have places dropped by prefix, can be checked to hold every place of
 * another, or can be compared into '-' and '+' lines. Files the user renamed are matched by their
 * value, so a move to a name the user chose does not show as a loss.
 */
#include "support/HomeState.h"

#include <algorithm>

#include <nlohmann/json.hpp>
#include <sqlite3.h>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/core/StoreFile.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/AddressBook.h"
#include "platform/text/Crypto.h"
#include "support/TempFiles.h"

namespace tovimar::test {

namespace fs = std::filesystem;

namespace {

// A SQLite store's tables, one entry each with its rows in order; none when
// the file is no store (it is then compared by its bytes).
bool readStore(const fs::path& file, const std::string& place, std::map<std::string, std::string>& out) {
    // Opened read-only so taking a snapshot never changes the store. The handle is closed on
    // failure too, since SQLite may hand one back even then.
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return false;
    }
    std::vector<std::string> tables;
    sqlite3_stmt* list = nullptr;
    // Tables are listed by name, so entries are made in a fixed order. If the listing fails, ok
    // stays false.
    bool ok = sqlite3_prepare_v2(db, "SELECT name FROM sqlite_master WHERE type='table' ORDER BY name", -1, &list,
                                 nullptr) == SQLITE_OK;
    while (ok && sqlite3_step(list) == SQLITE_ROW)
        tables.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list, 0)));
    sqlite3_finalize(list);
    for (const auto& table : tables) {
        sqlite3_stmt* rows = nullptr;
        const std::string query = "SELECT * FROM \"" + table + "\"";
        if (sqlite3_prepare_v2(db, query.c_str(), -1, &rows, nullptr) != SQLITE_OK) {
            ok = false;
            break;
        }
        std::vector<std::string> lines;
        while (sqlite3_step(rows) == SQLITE_ROW) {
            std::string line;
            for (int i = 0; i < sqlite3_column_count(rows); ++i) {
                // Columns are read as their raw bytes and joined with '|'. A column without a
                // pointer reads "NULL".
                const auto* text = sqlite3_column_blob(rows, i);
                const int size = sqlite3_column_bytes(rows, i);
                line += (i ? "|" : "") + (text ? std::string(static_cast<const char*>(text), size) : "NULL");
            }
            lines.push_back(std::move(line));
        }
        sqlite3_finalize(rows);
        // Rows are a set: the order a store hands them out is its own.
        std::sort(lines.begin(), lines.end());
        std::string all;
        for (const auto& line : lines) all += line + ";";
        // An entry reads like "3 rows, <hash>". The hash covers the sorted rows, each ended by
        // ';', so equal contents in any order give equal entries.
        out[place + " table " + table] = std::to_string(lines.size()) + " rows, " + platform::crypto::sha256Hex(all);
    }
    sqlite3_close(db);
    // False sends the caller back to hashing the file's bytes.
    return ok;
}

// The sixteen-byte header of a SQLite 3 file, its closing NUL included.
bool isStoreFile(const std::string& bytes) { return bytes.starts_with(std::string("SQLite format 3\0", 16)); }

// The files of `from` that `to` keeps under a name the user chose and not
// where `from` kept them: each place of `from` with the place in `to` that
// holds its bytes (a file's entry is its place under the home; a store's
// tables, the defaults and the address book are entries of their own).
std::map<std::string, std::string> renamedByTheUser(const std::map<std::string, std::string>& from,
                                                    const std::map<std::string, std::string>& to,
                                                    const HomeState::UsersNames& names) {
    std::map<std::string, std::string> out;
    // With no names the user chose, nothing counts as renamed.
    if (names.empty()) return out;
    std::set<std::string> taken;
    for (const auto& [place, value] : from) {
        // Only a place gone from `to` can have been renamed.
        if (to.contains(place)) continue;
        // A candidate must hold the same value, be new in `to`, not yet be paired, and have a file
        // name without extension among the user's names. For example, "Documents/a.txt" gone and
        // "Documents/Trip.txt" with the same hash are paired when names holds "Trip".
        for (const auto& [other, otherValue] : to)
            if (otherValue == value && !from.contains(other) && !taken.contains(other) &&
                names.contains(fs::path(other).stem().string())) {
                out[place] = other;
                // Keeps two lost places with equal bytes from both claiming the same new file.
                taken.insert(other);
                break;
            }
    }
    return out;
}

}  // namespace

HomeState HomeState::now() {
    HomeState state;
    auto& env = platform::Environment::current();
    auto& defaults = platform::UserDefaults::standard();
    // Defaults and stores are flushed first, so what is still held in memory reaches the files
    // read below.
    defaults.synchronize();
    platform::StoreFile::synchronizeAll(env.runLoop());

    const fs::path home = env.sandbox().home();
    std::error_code ec;
    // Errors end the walk without throwing, so an unreadable part of the home leaves fewer
    // entries.
    for (fs::recursive_directory_iterator it(home, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // Places are relative to the home, so two homes at different paths can compare equal.
        const std::string place = fs::relative(it->path(), home).string();
        // A store's journal lives only while it writes.
        if (place.ends_with("-journal") || place.ends_with("-wal") || place.ends_with("-shm")) continue;
        const std::string bytes = readFileOrEmpty(it->path());
        // The defaults file becomes one entry per key only when it parses as a JSON object.
        // Otherwise it falls through and is hashed like any file.
        if (it->path() == defaults.file()) {
            auto values = nlohmann::json::parse(bytes, nullptr, false);
            if (values.is_object()) {
                for (const auto& [key, value] : values.items()) state.entries_["defaults " + key] = value.dump();
                continue;
            }
        }
        // A store that cannot be read is hashed by its bytes instead.
        if (isStoreFile(bytes) && readStore(it->path(), place, state.entries_)) continue;
        state.entries_[place] = std::to_string(bytes.size()) + " bytes, " + platform::crypto::sha256Hex(bytes);
    }

    // The photo album keeps its pictures in the home (Media/DCIM), read above.
    std::string people;
    for (const auto& person : platform::AddressBookStore::current().people()) people += person.compositeName() + "; ";
    // An empty address book gives no entry at all.
    if (!people.empty()) state.entries_["address book"] = people;
    return state;
}

HomeState HomeState::without(const std::set<std::string>& places) const {
    HomeState out;
    // A prefix match, so "defaults " drops every defaults key, and "Library/Caches" drops every
    // place under that folder.
    for (const auto& entry : entries_)
        if (std::none_of(places.begin(), places.end(),
                         [&](const std::string& p) { return entry.first.starts_with(p); }))
            out.entries_.insert(entry);
    return out;
}

bool HomeState::holdsEveryPlaceOf(const HomeState& other, const UsersNames& names) const {
    // A place missing here still counts when renamedByTheUser pairs it with a file under a
    // user-chosen name.
    const auto renamed = renamedByTheUser(other.entries_, entries_, names);
    return std::all_of(other.entries_.begin(), other.entries_.end(), [&](const auto& entry) {
        return entries_.contains(entry.first) || renamed.contains(entry.first);
    });
}

std::vector<std::string> HomeState::differences(const HomeState& from, const HomeState& to, const UsersNames& names) {
    // Renamed pairs are left out on both sides, so a rename shows no line. A lost or changed place
    // gives a '-' line with its old value. A new or changed place gives a '+' line with its new
    // value, so a change shows as two lines.
    const auto renamed = renamedByTheUser(from.entries_, to.entries_, names);
    std::set<std::string> renamedTo;
    for (const auto& [place, other] : renamed) renamedTo.insert(other);
    std::vector<std::string> out;
    for (const auto& [place, value] : from.entries_)
        if (auto it = to.entries_.find(place); !renamed.contains(place) && (it == to.entries_.end() || it->second != value))
            out.push_back("- " + place + ": " + value);
    for (const auto& [place, value] : to.entries_)
        if (auto it = from.entries_.find(place);
            !renamedTo.contains(place) && (it == from.entries_.end() || it->second != value))
            out.push_back("+ " + place + ": " + value);
    return out;
}

void PrintTo(const HomeState& state, std::ostream* out) {
    // Each entry goes on its own indented line in gtest's failure messages.
    for (const auto& [place, value] : state.entries()) *out << "\n  " << place << ": " << value;
}

}  // namespace tovimar::test
