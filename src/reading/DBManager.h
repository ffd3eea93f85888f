#pragma once
// The reader's bookmark store: the SQLite file Epub.db in Documents, table
// EpubDetail (pgno: spine index, name: book name, Bname: bookmark name, unique
// across all books, Cpgno: page within the item). One store per running app,
// made on first use. Every operation opens the file, runs its statements with
// bound values and closes it again before it returns; nothing stays open.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace tovimar {

class DBManager {
public:
    // A store over Documents/Epub.db of the running app; use getSharedInstance.
    DBManager();
    // The app's store; its first use makes sure the file and table exist
    // (again at each use until they could be made).
    static DBManager& getSharedInstance();

    // Creates the file when missing and the table when missing. False when the
    // file cannot be opened or the table cannot be made.
    bool createDB();

    // What became of a bookmark to store.
    enum class Saved {
        Stored,
        Exists,     // the same place of the same book is bookmarked, or the name is taken (by any book)
        NotStored,  // the store could not be read or written (the file cannot be opened, no room, read-only...)
    };
    // Stores a bookmark unless it exists (as Saved says) or the store fails.
    Saved saveBookmark(std::int64_t pgno, const std::string& name, const std::string& Bname, std::int64_t cpgname);
    // Whether saveBookmark stored it.
    bool saveData(std::int64_t pgno, const std::string& name, const std::string& Bname, std::int64_t cpgname);

    // Every row as four texts (spine index, book name, bookmark name, page in
    // item; numbers in decimal), in the order the database gives them. No value
    // when there is no row or the database cannot be read.
    std::optional<std::vector<std::vector<std::string>>> findAllDAta();

    // Deletes the bookmarks of that place of the book. True whenever the delete
    // could run, also when nothing matched.
    bool deleteDatabookmark(const std::string& name, std::int32_t pgnome, std::int32_t cpgnome);

    // Deletes every bookmark of the book ("%20" in the name read as a blank).
    bool deleteData(const std::string& name);

    const std::filesystem::path& databasePath() const { return databasePath_; }

private:
    std::filesystem::path databasePath_;
    bool created_ = false;
};

}  // namespace tovimar
