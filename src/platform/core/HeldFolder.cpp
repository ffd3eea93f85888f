#include "platform/core/HeldFolder.h"

#include <cerrno>
#include <string>
#include <system_error>
#include <utility>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace fs = std::filesystem;

namespace {

// The random part mkdtemp puts after the prefix.
constexpr std::size_t kRandomLength = 6;
// Folders made and lost to a clean-up under way before one is kept (each loss
// needs another process to find the folder between its making and its lock).
constexpr int kMakingTries = 8;

// Takes the lock on `fd` without waiting; false when another process holds it.
bool lockNow(int fd) {
    int r;
    do r = ::flock(fd, LOCK_EX | LOCK_NB);
    while (r != 0 && errno == EINTR);
    return r == 0;
}

// Whether the file open at `fd` is still where it was made: a clean-up that
// took its lock before this process did has removed it (no name left).
bool stillNamed(int fd) {
    struct stat st{};
    return ::fstat(fd, &st) == 0 && st.st_nlink > 0;
}

// A name `prefix` and the random part, nothing more.
bool isFolderName(std::string_view name, std::string_view prefix) {
    return name.size() == prefix.size() + kRandomLength && name.substr(0, prefix.size()) == prefix;
}

}  // namespace

std::optional<HeldFolder> HeldFolder::make(const fs::path& parent, std::string_view prefix) {
    for (int attempt = 0; attempt < kMakingTries; ++attempt) {
        std::string pattern = (parent / (std::string(prefix) + std::string(kRandomLength, 'X'))).string();
        if (!::mkdtemp(pattern.data())) return std::nullopt;
        const fs::path folder = pattern;
        const std::string lockFile = (folder / kHeldFolderLockFile).string();
        int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            const int error = errno;
            std::error_code ec;
            fs::remove(folder, ec);  // still empty, if it is there at all
            // Gone before its lock file came: another process's clean-up found
            // it unheld. Anything else: no lock file can be made there.
            if (error == ENOENT) continue;
            return std::nullopt;
        }
        if (lockNow(fd) && stillNamed(fd)) return HeldFolder(folder, fd);
        // Another process's clean-up took the lock first: it removes the folder.
        ::close(fd);
    }
    return std::nullopt;
}

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : path_(std::move(other.path_)), lock_(std::exchange(other.lock_, -1)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        if (lock_ >= 0) ::close(lock_);
        path_ = std::move(other.path_);
        lock_ = std::exchange(other.lock_, -1);
    }
    return *this;
}

HeldFolder::~HeldFolder() {
    if (lock_ >= 0) ::close(lock_);
}

std::size_t removeUnheldFolders(const fs::path& parent, std::string_view prefix) {
    std::size_t removed = 0;
    std::error_code ec;
    const uid_t me = ::geteuid();
    for (fs::directory_iterator it(parent, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path folder = it->path();
        if (!isFolderName(folder.filename().string(), prefix)) continue;
        // Only this user's own folders, never a link to one.
        struct stat st{};
        if (::lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != me) continue;
        // A FIFO in the lock's place must not hold this open: no waiting, a plain file only.
        const std::string lockFile = (folder / kHeldFolderLockFile).string();
        int fd = ::open(lockFile.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
        if (fd < 0) continue;  // no lock file: not a folder of this kind, or not ours to judge
        struct stat lockStat{};
        if (::fstat(fd, &lockStat) == 0 && S_ISREG(lockStat.st_mode) && lockNow(fd)) {
            std::error_code removal;
            fs::remove_all(folder, removal);
            if (!removal) ++removed;
        }
        ::close(fd);
    }
    return removed;
}

}  // namespace platform
