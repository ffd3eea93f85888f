#pragma once
// The whole stored state of the app's home and of the device's stores, for a
// test that compares two journeys whole rather than a few values it picked:
// every file under the home (by its bytes; a SQLite store by its tables' rows;
// the user defaults by their keys, written to disk first; the keychain and the
// photo album keep their files in the home) and the people of the address
// book. A new store of the app's joins without a line here.
//
// Two states are compared as the user would miss what differs: a file whose
// bytes lie in the other state under a name the user chose (the app keeps a
// film under the name the user typed) is the same file, not one lost and one
// new.

#include <filesystem>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

namespace tovimar::test {

class HomeState {
public:
    // The current environment's home and device stores.
    static HomeState now();

    // One line of what is stored, by where it is stored ("Documents/a.txt",
    // "Documents/x.sqlite table t", "defaults key", "address book").
    const std::map<std::string, std::string>& entries() const { return entries_; }
    // The same, less the entries whose place starts with one of `places`.
    HomeState without(const std::set<std::string>& places) const;
    // The names a user gives what the app keeps (the texts the user typed):
    // a file named one of them ("walk.mov" for "walk") may hold what another
    // state keeps under another name.
    using UsersNames = std::set<std::string>;
    // Whether every place `other` stores in is here too (its content may have
    // changed), or a file of it lies here, the same bytes, under a name the user chose.
    bool holdsEveryPlaceOf(const HomeState& other, const UsersNames& names = {}) const;
    bool operator==(const HomeState&) const = default;

    // Where the two differ, one line each ("- place: old" / "+ place: new"),
    // less a file of `from` whose bytes `to` keeps under a name the user chose.
    static std::vector<std::string> differences(const HomeState& from, const HomeState& to,
                                                const UsersNames& names = {});

private:
    std::map<std::string, std::string> entries_;
};

void PrintTo(const HomeState& state, std::ostream* out);

}  // namespace tovimar::test
