// SQLite's stores write through the app's file calls: a VFS over the system's
// own, whose files are the system's files with their writes, cuts and flushes
// asked of FileWrites first (a store's journal counts as its store), and whose
// new files and deletions are asked of their folder. So a store fails as the
// device's storage fails, the way every other store does: SQLITE_FULL when
// there is no room, an I/O error when a write fails, no journal in a
// read-only folder.

#include <sqlite3.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

#include <sys/stat.h>

#include "platform/core/FileWrites.h"

namespace platform {

namespace {

// The name the VFS is registered under; openSqliteStore passes it to every open it makes.
constexpr const char* kVfsName = "tovimar";

// One open file: the system VFS's file follows it in the same allocation.
struct SeamFile {
    // base must stay the first member: SQLite hands each method a sqlite3_file pointer that seam()
    // casts back to the whole SeamFile.
    sqlite3_file base;
    // Points just past this SeamFile in the block of szOsFile bytes SQLite allocates; seamOpen
    // sets it.
    sqlite3_file* real;
    std::string* place;  // the store it counts for; null for a file without a name
};

// pAppData holds the system VFS that sqliteVfsName found before registering this one.
sqlite3_vfs* systemVfs(sqlite3_vfs* vfs) { return static_cast<sqlite3_vfs*>(vfs->pAppData); }
SeamFile* seam(sqlite3_file* file) { return reinterpret_cast<SeamFile*>(file); }
sqlite3_file* realOf(sqlite3_file* file) { return seam(file)->real; }

// The store a file of SQLite's counts for: a journal or a WAL file is its store's.
std::string storeOf(std::string_view name) {
    // "notes.db-journal", "notes.db-wal" and "notes.db-shm" all give "notes.db", so their writes
    // are counted for the store; a name with no such suffix is its own store.
    for (std::string_view suffix : {"-journal", "-wal", "-shm"})
        if (name.ends_with(suffix)) return std::string(name.substr(0, name.size() - suffix.size()));
    return std::string(name);
}

// Only a lack of room (ENOSPC) becomes SQLITE_FULL; every other refusal gives the I/O code the
// caller names.
int failureOf(int error, int ioError) { return error == ENOSPC ? SQLITE_FULL : ioError; }

// ---- the file's methods: the system's, with writes asked first ------------------------

int seamClose(sqlite3_file* file) {
    SeamFile* f = seam(file);
    // The system file is closed only when its own methods were set; the store name owned by this
    // file is freed either way.
    const int rc = f->real->pMethods ? f->real->pMethods->xClose(f->real) : SQLITE_OK;
    delete f->place;
    f->place = nullptr;
    return rc;
}

int seamRead(sqlite3_file* file, void* out, int amount, sqlite3_int64 offset) {
    return realOf(file)->pMethods->xRead(realOf(file), out, amount, offset);
}

int seamWrite(sqlite3_file* file, const void* data, int amount, sqlite3_int64 offset) {
    SeamFile* f = seam(file);
    // Files SQLite opens without a name have no place and are never asked about; zero-length
    // writes are not asked either.
    if (f->place && amount > 0) {
        const auto allowed = files::allowWrite(*f->place, static_cast<std::size_t>(amount));
        if (allowed.bytes < static_cast<std::size_t>(amount)) {
            // When FileWrites allows only part of the write, that leading part is written and the
            // call still fails, so SQLite sees the error for the whole request.
            if (allowed.bytes > 0) f->real->pMethods->xWrite(f->real, data, static_cast<int>(allowed.bytes), offset);
            return failureOf(allowed.error, SQLITE_IOERR_WRITE);
        }
    }
    return f->real->pMethods->xWrite(f->real, data, amount, offset);
}

// A cut or a flush fails where writes fail (not for want of room).
bool writesFail(SeamFile* f) { return f->place && files::allowWrite(*f->place, 0).error == EIO; }

int seamTruncate(sqlite3_file* file, sqlite3_int64 size) {
    if (writesFail(seam(file))) return SQLITE_IOERR_TRUNCATE;
    return realOf(file)->pMethods->xTruncate(realOf(file), size);
}

int seamSync(sqlite3_file* file, int flags) {
    if (writesFail(seam(file))) return SQLITE_IOERR_FSYNC;
    return realOf(file)->pMethods->xSync(realOf(file), flags);
}

int seamFileSize(sqlite3_file* file, sqlite3_int64* size) {
    return realOf(file)->pMethods->xFileSize(realOf(file), size);
}
int seamLock(sqlite3_file* file, int lock) { return realOf(file)->pMethods->xLock(realOf(file), lock); }
int seamUnlock(sqlite3_file* file, int lock) { return realOf(file)->pMethods->xUnlock(realOf(file), lock); }
int seamCheckReservedLock(sqlite3_file* file, int* out) {
    return realOf(file)->pMethods->xCheckReservedLock(realOf(file), out);
}
int seamFileControl(sqlite3_file* file, int op, void* arg) {
    return realOf(file)->pMethods->xFileControl(realOf(file), op, arg);
}
int seamSectorSize(sqlite3_file* file) { return realOf(file)->pMethods->xSectorSize(realOf(file)); }
int seamDeviceCharacteristics(sqlite3_file* file) {
    return realOf(file)->pMethods->xDeviceCharacteristics(realOf(file));
}
int seamShmMap(sqlite3_file* file, int region, int size, int extend, void volatile** out) {
    return realOf(file)->pMethods->xShmMap(realOf(file), region, size, extend, out);
}
int seamShmLock(sqlite3_file* file, int offset, int n, int flags) {
    return realOf(file)->pMethods->xShmLock(realOf(file), offset, n, flags);
}
void seamShmBarrier(sqlite3_file* file) { realOf(file)->pMethods->xShmBarrier(realOf(file)); }
int seamShmUnmap(sqlite3_file* file, int deleteFlag) {
    return realOf(file)->pMethods->xShmUnmap(realOf(file), deleteFlag);
}
int seamFetch(sqlite3_file* file, sqlite3_int64 offset, int amount, void** out) {
    return realOf(file)->pMethods->xFetch(realOf(file), offset, amount, out);
}
int seamUnfetch(sqlite3_file* file, sqlite3_int64 offset, void* page) {
    return realOf(file)->pMethods->xUnfetch(realOf(file), offset, page);
}

// The methods for files whose system methods are of `version` (1 to 3).
const sqlite3_io_methods* methodsOf(int version) {
    // Three tables are built once and shared by all files: version 2 adds the shared-memory
    // methods and version 3 the fetch methods; lower versions leave those entries null.
    static sqlite3_io_methods byVersion[3];
    static std::once_flag once;
    std::call_once(once, [] {
        for (int v = 1; v <= 3; ++v)
            byVersion[v - 1] = {v,
                                seamClose,
                                seamRead,
                                seamWrite,
                                seamTruncate,
                                seamSync,
                                seamFileSize,
                                seamLock,
                                seamUnlock,
                                seamCheckReservedLock,
                                seamFileControl,
                                seamSectorSize,
                                seamDeviceCharacteristics,
                                v >= 2 ? seamShmMap : nullptr,
                                v >= 2 ? seamShmLock : nullptr,
                                v >= 2 ? seamShmBarrier : nullptr,
                                v >= 2 ? seamShmUnmap : nullptr,
                                v >= 3 ? seamFetch : nullptr,
                                v >= 3 ? seamUnfetch : nullptr};
    });
    // A version outside 1 to 3 is clamped, so 0 uses the version 1 table and 4 the version 3
    // table.
    return &byVersion[std::clamp(version, 1, 3) - 1];
}

// ---- the VFS: the system's, with new files and deletions asked of their folder ---------

int seamOpen(sqlite3_vfs* vfs, const char* name, sqlite3_file* file, int flags, int* outFlags) {
    SeamFile* f = seam(file);
    // pMethods stays null until the system open succeeds, so if this open fails SQLite does not
    // call xClose on a file never opened.
    f->base.pMethods = nullptr;
    f->real = reinterpret_cast<sqlite3_file*>(f + 1);
    f->place = nullptr;
    if (name) {
        struct stat st {};
        // Only a file that may be created and does not exist yet counts as new; opening an
        // existing file is not asked of its folder.
        const bool made = (flags & SQLITE_OPEN_CREATE) && ::stat(name, &st) != 0;
        const std::string store = storeOf(name);
        // A new file that its folder refuses fails before the system VFS is called, so nothing is
        // created.
        if (made && files::entryFault(name, store) != 0) return SQLITE_CANTOPEN;
    }
    const int rc = systemVfs(vfs)->xOpen(systemVfs(vfs), name, f->real, flags, outFlags);
    if (rc != SQLITE_OK) return rc;
    // The store name is allocated only after a successful open and freed in seamClose.
    if (name) f->place = new std::string(storeOf(name));
    // The methods table matches the version of the system file's methods, with version 1 when the
    // system left them null.
    f->base.pMethods = methodsOf(f->real->pMethods ? f->real->pMethods->iVersion : 1);
    return SQLITE_OK;
}

int seamDelete(sqlite3_vfs* vfs, const char* name, int syncDir) {
    // The folder is asked first; a refusal leaves the file in place and reports a delete I/O
    // error.
    if (files::entryFault(name, storeOf(name)) != 0) return SQLITE_IOERR_DELETE;
    return systemVfs(vfs)->xDelete(systemVfs(vfs), name, syncDir);
}

int seamAccess(sqlite3_vfs* vfs, const char* name, int flags, int* out) {
    return systemVfs(vfs)->xAccess(systemVfs(vfs), name, flags, out);
}
int seamFullPathname(sqlite3_vfs* vfs, const char* name, int size, char* out) {
    return systemVfs(vfs)->xFullPathname(systemVfs(vfs), name, size, out);
}
void* seamDlOpen(sqlite3_vfs* vfs, const char* name) { return systemVfs(vfs)->xDlOpen(systemVfs(vfs), name); }
void seamDlError(sqlite3_vfs* vfs, int size, char* out) { systemVfs(vfs)->xDlError(systemVfs(vfs), size, out); }
void (*seamDlSym(sqlite3_vfs* vfs, void* library, const char* symbol))(void) {
    return systemVfs(vfs)->xDlSym(systemVfs(vfs), library, symbol);
}
void seamDlClose(sqlite3_vfs* vfs, void* library) { systemVfs(vfs)->xDlClose(systemVfs(vfs), library); }
int seamRandomness(sqlite3_vfs* vfs, int size, char* out) {
    return systemVfs(vfs)->xRandomness(systemVfs(vfs), size, out);
}
int seamSleep(sqlite3_vfs* vfs, int microseconds) { return systemVfs(vfs)->xSleep(systemVfs(vfs), microseconds); }
int seamCurrentTime(sqlite3_vfs* vfs, double* out) { return systemVfs(vfs)->xCurrentTime(systemVfs(vfs), out); }
int seamGetLastError(sqlite3_vfs* vfs, int size, char* out) {
    return systemVfs(vfs)->xGetLastError(systemVfs(vfs), size, out);
}
int seamCurrentTimeInt64(sqlite3_vfs* vfs, sqlite3_int64* out) {
    return systemVfs(vfs)->xCurrentTimeInt64(systemVfs(vfs), out);
}

}  // namespace

const char* sqliteVfsName() {
    static std::once_flag once;
    static sqlite3_vfs vfs;
    std::call_once(once, [] {
        sqlite3_vfs* system = sqlite3_vfs_find(nullptr);
        vfs = sqlite3_vfs{};
        // The version is held at 2 at most; the zero-initialised struct leaves every member of
        // later versions null.
        vfs.iVersion = std::min(system->iVersion, 2);
        // SQLite allocates this many bytes per file: with a system file of 120 bytes,
        // sizeof(SeamFile) + 120, the system file living right after the SeamFile.
        vfs.szOsFile = static_cast<int>(sizeof(SeamFile)) + system->szOsFile;
        vfs.mxPathname = system->mxPathname;
        vfs.zName = kVfsName;
        vfs.pAppData = system;
        vfs.xOpen = seamOpen;
        vfs.xDelete = seamDelete;
        vfs.xAccess = seamAccess;
        vfs.xFullPathname = seamFullPathname;
        vfs.xDlOpen = seamDlOpen;
        vfs.xDlError = seamDlError;
        vfs.xDlSym = seamDlSym;
        vfs.xDlClose = seamDlClose;
        vfs.xRandomness = seamRandomness;
        vfs.xSleep = seamSleep;
        vfs.xCurrentTime = seamCurrentTime;
        vfs.xGetLastError = seamGetLastError;
        if (vfs.iVersion >= 2) vfs.xCurrentTimeInt64 = seamCurrentTimeInt64;
        // Registered with makeDflt 0, so the default VFS is unchanged and only opens that name
        // "tovimar" go through these methods.
        sqlite3_vfs_register(&vfs, 0);
    });
    return kVfsName;
}

int openSqliteStore(const std::filesystem::path& file, sqlite3** db, int flags) {
    // The first call registers the VFS through sqliteVfsName; later calls reuse it.
    return sqlite3_open_v2(file.c_str(), db, flags, sqliteVfsName());
}

}  // namespace platform
