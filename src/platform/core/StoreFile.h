#pragma once
// The file of one of the app's small stores (user defaults, backup marks): the
// store lives in memory and this writes it out.
//
// - A change is written at the end of the run-loop turn in which it happened,
//   so several changes in one turn make one write. Without a run loop each
//   change is written at once.
// - `flush(Durability::Synced)` writes at once and waits for the disk: the
//   file's data and then its folder (so the rename itself survives a power
//   loss). Synchronising, going to the background and termination do this
//   (`synchronizeAll`).
// - Every write is atomic: a fresh temporary file in the same folder, then a
//   rename over the store. A kill at any moment leaves the old store or the new
//   one, never a torn one, and loses at most the changes of the turn it hit.
// - The store and its temporaries are readable by the app alone (0600).
//   Temporaries left behind by an interrupted write are removed when the store
//   opens.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/RunLoop.h"

namespace platform {

enum class Durability { Unsynced, Synced };

class StoreFile {
public:
    // `render` gives the store's bytes when a write is due; `loop` (may be null)
    // is the run loop whose turns end the writes. Removes leftover temporaries.
    StoreFile(std::filesystem::path file, std::function<std::string()> render, RunLoop* loop);
    // Writes what is still pending (unsynced).
    ~StoreFile();
    StoreFile(const StoreFile&) = delete;
    StoreFile& operator=(const StoreFile&) = delete;

    // The store's bytes as they stand on disk; none when there is no file. The
    // first read, made as the store opens, believes the folder's listing that
    // the opening took a moment before (a file missing there is not looked up).
    std::optional<std::string> read() const;
    // The store changed: a write at the end of this turn.
    void changed();
    // Writes pending changes now. Synced also waits for the disk, including for
    // an earlier unsynced write. Answers whether the store is on disk as asked.
    bool flush(Durability durability);
    bool pending() const { return dirty_; }
    bool lastWriteOk() const { return lastWriteOk_; }
    const std::filesystem::path& file() const { return file_; }
    // How many times the store was written (tests count the writes of a turn).
    int writeCount() const { return writes_; }

    // Every store of `loop`, written now and synced: the app goes to the
    // background or ends.
    static void synchronizeAll(const RunLoop& loop);

    // The name of a temporary that a write of the store `fileName` makes
    // beside it ("NAME.tmp-" and six characters): the longest name a store
    // makes, which its folder must take as well as the store's own.
    static std::string temporaryName(const std::string& fileName);

    // Test hook: the next write stops half-way, as if the process died mid-write;
    // a half-written temporary file is left behind.
    void failNextWriteForTesting() { failNextWrite_ = true; }

private:
    bool write(Durability durability);

    std::filesystem::path file_;
    std::function<std::string()> render_;
    RunLoop* loop_;
    ScopedTimer turnEnd_;
    bool dirty_ = false;
    bool unsynced_ = false;  // written without waiting for the disk
    bool lastWriteOk_ = true;
    bool failNextWrite_ = false;
    mutable bool missingAtOpen_ = false;  // opening read the folder, without the file
    int writes_ = 0;
};

}  // namespace platform
