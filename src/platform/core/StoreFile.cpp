#include "platform/core/StoreFile.h"

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <string_view>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"

namespace platform {

namespace {

namespace fs = std::filesystem;

// Every live store, so that the background and termination can sync them all.
std::mutex& registryMutex() {
    static std::mutex m;
    return m;
}
std::vector<StoreFile*>& registry() {
    static std::vector<StoreFile*> stores;
    return stores;
}

std::string temporaryPrefix(const fs::path& file) { return file.filename().string() + ".tmp-"; }
// mkostemp's part of a temporary's name.
constexpr std::string_view kUniquePart = "XXXXXX";

// What may be a store's temporary: "<store>.tmp-" and more (mkostemp's six
// characters, or whatever an interrupted write of another version left).
bool mayBeTemporary(std::string_view name) { return name.find(".tmp-") != std::string_view::npos; }

// The temporaries found in a folder where stores are open: the folder is read
// once, as its first store opens, and the stores that open there after it (the
// app's stores open together at launch) take their leftovers from this list.
// A folder's list goes when its last store closes. Guarded by registryMutex.
struct FolderTemporaries {
    fs::path folder;
    std::vector<std::string> names;
    int stores = 0;
};
std::vector<FolderTemporaries>& openFolders() {
    static std::vector<FolderTemporaries> folders;
    return folders;
}
FolderTemporaries* openFolder(const fs::path& folder) {
    for (auto& f : openFolders())
        if (f.folder == folder) return &f;
    return nullptr;
}

// Removes the temporaries an interrupted write left beside `file`, and counts
// the store as open in its folder. The folder is read only when no other store
// is open there. Gives whether this read it and found no `file` in it.
bool openInFolder(const fs::path& file) {
    const fs::path folder = file.parent_path();
    const std::string fileName = file.filename().string();
    bool listedWithoutFile = false;
    FolderTemporaries* known = openFolder(folder);
    if (!known) {
        FolderTemporaries found{folder, {}, 0};
        bool seen = false;
        const bool listed = forEachEntry(folder, [&](std::string_view name, unsigned char) {
            if (mayBeTemporary(name)) found.names.emplace_back(name);
            if (name == fileName) seen = true;
        });
        listedWithoutFile = listed && !seen;
        openFolders().push_back(std::move(found));
        known = &openFolders().back();
    }
    ++known->stores;
    const std::string prefix = temporaryPrefix(file);
    std::erase_if(known->names, [&](const std::string& name) {
        if (name.size() <= prefix.size() || !name.starts_with(prefix)) return false;
        files::remove(folder / name);
        return true;
    });
    return listedWithoutFile;
}

void closeInFolder(const fs::path& file) {
    auto& folders = openFolders();
    for (auto it = folders.begin(); it != folders.end(); ++it)
        if (it->folder == file.parent_path()) {
            if (--it->stores == 0) folders.erase(it);
            return;
        }
}

// Waits until the folder's entries (a rename into it) are on disk.
bool syncFolder(const fs::path& folder) {
    int dfd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd < 0) return false;
    bool ok = ::fsync(dfd) == 0;
    ::close(dfd);
    return ok;
}

}  // namespace

std::string StoreFile::temporaryName(const std::string& fileName) {
    return temporaryPrefix(fileName) + std::string(kUniquePart);
}

StoreFile::StoreFile(fs::path file, std::function<std::string()> render, RunLoop* loop)
    : file_(std::move(file)), render_(std::move(render)), loop_(loop) {
    std::lock_guard<std::mutex> lock(registryMutex());
    missingAtOpen_ = openInFolder(file_);
    registry().push_back(this);
}

StoreFile::~StoreFile() {
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        std::erase(registry(), this);
        closeInFolder(file_);
    }
    if (dirty_) flush(Durability::Unsynced);
}

std::optional<std::string> StoreFile::read() const {
    // The folder was read a moment ago, as the store opened: a file it did not
    // hold needs no look-up on the store's first read (made right after it opens).
    if (std::exchange(missingAtOpen_, false)) return std::nullopt;
    return readFile(file_);
}

void StoreFile::changed() {
    dirty_ = true;
    if (!loop_) {
        flush(Durability::Unsynced);
        return;
    }
    if (!turnEnd_.active()) turnEnd_ = loop_->post([this] { flush(Durability::Unsynced); });
}

bool StoreFile::flush(Durability durability) {
    turnEnd_.cancel();
    if (dirty_) return write(durability);
    if (durability == Durability::Synced && unsynced_) {
        // The last write went out without waiting: wait for it now.
        int fd = files::open(file_, O_RDONLY);
        bool ok = fd >= 0 && files::sync(fd);
        if (fd >= 0) files::close(fd);
        ok = ok && syncFolder(file_.parent_path());
        if (ok) unsynced_ = false;
        return ok;
    }
    return lastWriteOk_;
}

bool StoreFile::write(Durability durability) {
    std::string data = render_();
    const std::string pattern = (file_.parent_path() / temporaryName(file_.filename().string())).string();
    std::string tmp = pattern;
    // mkostemp makes the file readable and writable by its owner only. The
    // folder is made only when it is missing, not looked up before every write.
    int fd = files::createTemporary(tmp, file_);
    if (fd < 0 && errno == ENOENT) {
        files::makeFolders(file_.parent_path(), 0777);
        tmp = pattern;
        fd = files::createTemporary(tmp, file_);
    }
    bool ok = fd >= 0;
    if (ok && failNextWrite_) {
        // As if the process died half-way through: the store is never renamed over.
        failNextWrite_ = false;
        files::write(fd, data.data(), data.size() / 2);
        files::close(fd);
        {
            // A leftover of this process, which a store opening here later removes.
            std::lock_guard<std::mutex> lock(registryMutex());
            if (FolderTemporaries* known = openFolder(file_.parent_path()))
                known->names.push_back(fs::path(tmp).filename().string());
        }
        lastWriteOk_ = false;
        return false;
    }
    if (ok) ok = files::write(fd, data.data(), data.size());
    if (ok && durability == Durability::Synced) ok = files::sync(fd);
    if (fd >= 0 && !files::close(fd)) ok = false;
    if (ok) ok = files::rename(tmp, file_);
    if (!ok) {
        if (fd >= 0) files::remove(tmp);
        debugLog("store: could not write %s", file_.filename().c_str());
        lastWriteOk_ = false;
        return false;
    }
    ++writes_;
    missingAtOpen_ = false;
    dirty_ = false;
    unsynced_ = true;
    if (durability == Durability::Synced) unsynced_ = !syncFolder(file_.parent_path());
    lastWriteOk_ = !(durability == Durability::Synced && unsynced_);
    return lastWriteOk_;
}

void StoreFile::synchronizeAll(const RunLoop& loop) {
    std::vector<StoreFile*> stores;
    {
        std::lock_guard<std::mutex> lock(registryMutex());
        for (auto* s : registry())
            if (s->loop_ == &loop) stores.push_back(s);
    }
    for (auto* s : stores) s->flush(Durability::Synced);
}

}  // namespace platform
