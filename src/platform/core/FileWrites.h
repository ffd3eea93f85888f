#pragma once
// Every change the app makes to its files goes through these calls: a file
// made and written, flushed, cut to a size, renamed into place or removed, a
// folder made. SQLite's stores write through them too (sqliteVfsName), and
// FFmpeg's outputs (media/FileOutput). So the device's storage failing reaches
// every store the same way and in one place: StorageFaults says what fails (no
// room from the start, room running out part way, a folder read-only, a folder
// that cannot be made, a write that fails) and the calls fail as the device's
// file system would, with its errno, so every store meets the failure where it
// would meet a real one.
//
// Writes count for the place they are made for, not only where they land: a
// temporary made for a target (createTemporary, createTemporaryFolder) is that
// target's until it is renamed or removed, so a store written through a
// temporary in tmp/ fails as its own folder would make it fail.
//
// The calls also note, while asked (WrittenPlaces), which places of the app's
// home are written: the place's pattern (placePattern), its path under the home
// with the names the app or the user gives generalised, so the stores are
// known from what the app writes.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>

struct sqlite3;

namespace platform {

namespace files {

namespace fs = std::filesystem;

// Opens `path` for writing, made when missing: open(2) with O_CREAT|O_CLOEXEC
// and `flags` (O_WRONLY or O_RDWR, O_TRUNC, O_NOFOLLOW...). The descriptor, or
// -1 with errno set.
int create(const fs::path& path, int flags, mode_t mode = 0600);
// Opens the file that is at `path` (no O_CREAT) with `flags`; its writes and
// flushes count for `forPlace` when given (a finished file about to be renamed
// there). The descriptor, or -1 with errno set.
int open(const fs::path& path, int flags, const fs::path& forPlace = {});
// A new temporary file (mkostemp: `pattern` ends in "XXXXXX" and becomes its
// name) whose writes count for `target`, readable by its owner only. The
// descriptor, or -1 with errno set.
int createTemporary(std::string& pattern, const fs::path& target);
// A new temporary folder (mkdtemp on `pattern`), 0700, whose contents count
// for `target` (its files for the same path under `target`). False with errno set.
bool createTemporaryFolder(std::string& pattern, const fs::path& target);

// Writes all `size` bytes at `data` to `fd`, again after an interrupted or
// partial write. False with errno set when a write fails.
bool write(int fd, const void* data, std::size_t size);
// The same at offset `at` of the file (pwrite).
bool writeAt(int fd, const void* data, std::size_t size, off_t at);
// Waits until the file's data is on the disk (fdatasync).
bool sync(int fd);
// Cuts or grows the file to `size` bytes.
bool resize(int fd, off_t size);
bool resize(const fs::path& path, std::uintmax_t size);
// Closes a descriptor these calls opened.
bool close(int fd);

// Renames `from` to `to` (replacing a file there). False with errno set.
bool rename(const fs::path& from, const fs::path& to);
// Swaps `a` and `b` in one step (renameat2 RENAME_EXCHANGE); EINVAL where the
// file system cannot.
bool exchange(const fs::path& a, const fs::path& b);
// Makes the folder `folder` (its parent must exist) with `mode`.
bool makeFolder(const fs::path& folder, mode_t mode = 0700);
// Makes `folder` and its missing parents with `mode`; folders that exist keep
// their mode. True when it is a folder at the end.
bool makeFolders(const fs::path& folder, mode_t mode = 0700);
// Removes a file, a link or an empty folder. False with errno set (ENOENT
// when nothing is there).
bool remove(const fs::path& path);
// Removes `path` and everything under it. False when something stays.
bool removeAll(const fs::path& path);
// A copy of the file `from` at `to`, in place of what was there (written in
// place, not through a temporary: a copy of the system's, as a picker makes).
bool copy(const fs::path& from, const fs::path& to);

// What a write of `size` bytes for `path` may do now: how many bytes it may
// write (all when nothing fails), and, when fewer, the errno that stops it.
// For writers that do their own output (SQLite's files).
struct Allowance {
    std::size_t bytes = 0;
    int error = 0;
};
Allowance allowWrite(const fs::path& path, std::size_t size);
// The errno that making, renaming into or removing the entry `path` meets in
// its folder now (EACCES in a read-only folder); 0 when nothing stops it.
// `forPlace` is the path the entry counts for, when another (a temporary).
int entryFault(const fs::path& path, const fs::path& forPlace = {});

// The path `path` counts for: the target of the temporary it is, or lies in,
// or `path` itself.
fs::path placeOf(const fs::path& path);

// A file that comes into the app's home from outside the app, not written by
// it (a page's download, a document handed to it, a picture the user's album
// held before the app asked): `bytes` written whole at `path` (or the file
// `from` copied there), owner-only, its missing folders made, in place of
// whatever was there (a folder too). No storage fault of the app's reaches
// it, and WrittenPlaces notes it as an arrival, not as a place the app
// writes. False with errno set when it cannot be written.
bool arrive(const fs::path& path, std::string_view bytes);
bool arriveAsCopy(const fs::path& from, const fs::path& path);

}  // namespace files

// How a place of the device's storage fails.
enum class StorageFault {
    NoRoom,              // no room before a write starts: ENOSPC, folders cannot be made either
    RoomRunsOut,         // a few bytes of room: writes stop part way with ENOSPC
    ReadOnlyFolder,      // nothing made, renamed into or removed in the place's folder: EACCES
    FolderCannotBeMade,  // the place's folders cannot be made: EACCES
    WriteFails,          // every write fails: EIO
};
// "no room", "room running out", "the folder read-only"...
const char* describe(StorageFault fault);

// The failing storage, for tests and the host: one fault at a time, for the
// places of one pattern (placePattern's form) or of several (a store's place
// and the places it falls back on). Process-wide: writes come from worker
// threads as well as the main one.
class StorageFaults {
public:
    // From now on the writes of the place `pattern` fail as `fault` says;
    // `room` is the bytes RoomRunsOut leaves.
    static void set(StorageFault fault, const std::string& pattern, std::uint64_t room = 0);
    // The same for the places of every pattern of `patterns`, which share the
    // `room` RoomRunsOut leaves.
    static void set(StorageFault fault, const std::set<std::string>& patterns, std::uint64_t room = 0);
    static void clear();
    static bool active();
    // The free bytes a room fault leaves a file at `path`: none when no such
    // fault holds there (the device's own figure stands).
    static std::optional<std::uint64_t> roomFor(const std::filesystem::path& path);
};

// What was written to one place: the bytes, the calls that changed it, and
// the files they changed, by their path under the home.
struct PlaceWrites {
    std::uint64_t bytes = 0;
    int changes = 0;
    std::set<std::string> files;
};

// The places written, by pattern, while noting: what a dry run of the app
// wrote. Process-wide, as StorageFaults.
class WrittenPlaces {
public:
    // Starts noting, from nothing.
    static void start();
    // What was written since the last start or take, and starts again.
    static std::map<std::string, PlaceWrites> take();
    // The files that arrived from outside the app since the start (files::arrive),
    // by their path under the home.
    static std::set<std::string> arrivals();
    static void stop();
};

// The pattern of the place `path` lies at under the running app's home: its
// path there, in which a file's name becomes "*" and its extension in lower
// case ("Documents/Recordings/*.caf"), and so does the first folder whose name
// holds a dot (a name the user or a download gives: "Documents/*.epub/**",
// everything in it one place). SQLite's journals count as their store. None
// outside the home or without a running app.
std::optional<std::string> placePattern(const std::filesystem::path& path, bool isFolder = false);

// The name of the SQLite VFS whose files write through these calls; every
// store opens with it.
const char* sqliteVfsName();
// Opens the SQLite store `file` with that VFS (sqlite3_open_v2 with `flags`):
// the one way the app opens a store, so that no store can name another VFS or
// none (the write check refuses sqlite3_open* anywhere else). SQLite's result
// code; `*db` as sqlite3_open_v2 leaves it, to be closed on failure too.
int openSqliteStore(const std::filesystem::path& file, sqlite3** db, int flags);

}  // namespace platform
