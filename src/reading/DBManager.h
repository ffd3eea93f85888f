#pragma once
// The reader's bookmark store: the SQLite file Epub.db in Documents, table
// EpubDetail (pgno: spine index, name: book name, Bname: bookmark name, unique
// across all books, Cpgno: page within the item), with an index on the place
// (name, pgno, Cpgno) that older builds' files get at their first use. One
// store per running app, made on first use. Every operation opens the file,
// runs its statements with bound values and closes it again before it
// returns; nothing stays open.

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

    // A place of a book: book name, spine index, page within the item.
    struct Place {
        std::string name;
        std::int32_t pgno = 0;
        std::int32_t cpgno = 0;
    };
    // Deletes the bookmarks of every place in one transaction: all of them,
    // or (when the store fails) none. True when the deletes were made, also
    // when nothing matched.
    bool deleteDatabookmarks(const std::vector<Place>& places);

    // Deletes every bookmark of the book ("%20" in the name read as a blank).
    bool deleteData(const std::string& name);

    const std::filesystem::path& databasePath() const { return databasePath_; }

private:
    std::filesystem::path databasePath_;
    bool created_ = false;
};

}  // namespace tovimar
