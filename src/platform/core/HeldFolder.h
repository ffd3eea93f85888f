#pragma once
// A private temporary folder that its process holds for its whole life, and
// the clean-up of those that processes no longer hold.
//
// A process that is killed (SIGKILL, a crash, the machine's power) cannot
// remove its temporary folder; the next process that makes one of the same
// kind removes it instead. A folder is held by a lock (flock) its process
// keeps on the file "lock" in it from the moment the folder has its name until
// the process ends, when the system lets the lock go whatever ended it. A
// folder whose lock can be taken belongs to nobody. A folder without that
// file is left alone: it was made some other way (a run of an older build,
// which may still be running), and nothing tells whether it is held.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class HeldFolder {
public:
    // Makes `parent`/`prefix`XXXXXX (mode 0700, the X's random) with its
    // lock taken; none when it cannot.
    static std::optional<HeldFolder> make(const std::filesystem::path& parent, std::string_view prefix);

    HeldFolder(HeldFolder&& other) noexcept;
    HeldFolder& operator=(HeldFolder&& other) noexcept;
    HeldFolder(const HeldFolder&) = delete;
    HeldFolder& operator=(const HeldFolder&) = delete;
    // Lets the lock go; the folder stays (its owner removes it when it is done).
    ~HeldFolder();

    const std::filesystem::path& path() const { return path_; }

private:
    HeldFolder(std::filesystem::path path, int lock) : path_(std::move(path)), lock_(lock) {}

    std::filesystem::path path_;
    int lock_ = -1;
};

// The name of the lock file in a held folder.
inline constexpr const char* kHeldFolderLockFile = "lock";

// Removes the folders `prefix`XXXXXX in `parent` that no process holds: this
// user's own folders (no links) whose lock file can be locked. Each is removed
// while its lock is held, so two processes cleaning up at once never remove a
// folder twice, and a folder being made is never taken for one left behind.
// The number of folders removed.
std::size_t removeUnheldFolders(const std::filesystem::path& parent, std::string_view prefix);

}  // namespace platform
