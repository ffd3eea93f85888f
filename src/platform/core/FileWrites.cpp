#include "platform/core/FileWrites.h"

#include <atomic>
#include <cctype>
#include <cerrno>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The one fault that holds, for the places of its patterns.
struct HeldFault {
    StorageFault kind;
    std::set<std::string> patterns;
    std::uint64_t room = 0;  // what RoomRunsOut leaves still, the places' together
};

// What the calls keep: the temporaries and the places they count for, the
// descriptors they opened and the places those write, the fault, the notes.
struct WriteState {
    std::mutex mutex;
    std::map<std::string, std::string> temporaries;    // temporary path -> the path it counts for
    std::unordered_map<int, std::string> descriptors;  // descriptor -> the path its writes count for
    std::optional<HeldFault> fault;
    bool noting = false;
    std::map<std::string, PlaceWrites> written;
    std::set<std::string> arrivals;  // by path under the home
    // A fault or notes: only then are places' patterns worked out.
    std::atomic<bool> watching{false};
    // The place last looked up (placeLook), in the app whose home was `home`:
    // its pattern and its path under the home. A file written in steps (a
    // sound take, ten times a second) asks for the same place again and again.
    struct PlaceLook {
        std::string place, home;
        std::optional<std::string> pattern;
        std::optional<fs::path> file;
    } lastLook;

    void updateWatching() { watching = fault.has_value() || noting; }
};

WriteState& writeState() {
    static WriteState state;
    return state;
}

// `path` as the calls compare paths: absolute, without "." or "..".
std::string normalPath(const fs::path& path) {
    std::error_code ec;
    return (path.is_absolute() ? path : fs::absolute(path, ec)).lexically_normal().string();
}

bool within(std::string_view path, std::string_view folder) {
    return path == folder || (path.size() > folder.size() && path.starts_with(folder) && path[folder.size()] == '/');
}

// files::placeOf with the state's lock held.
std::string placeHeld(WriteState& s, const fs::path& path) {
    std::string full = normalPath(path);
    if (s.temporaries.empty()) return full;
    // The temporary itself, or the temporary folder it lies in.
    for (fs::path at = full; at.has_relative_path(); at = at.parent_path()) {
        auto found = s.temporaries.find(at.string());
        if (found != s.temporaries.end()) return found->second + full.substr(found->first.size());
    }
    return full;
}

// The temporaries at `path` or under it are gone (renamed away or removed).
void forgetTemporaries(WriteState& s, const fs::path& path) {
    const std::string full = normalPath(path);
    for (auto it = s.temporaries.lower_bound(full); it != s.temporaries.end() && within(it->first, full);)
        it = s.temporaries.erase(it);
}

std::string lowerCase(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// "*" and the extension of `name` in lower case: "*.caf"; "*" without one.
std::string generalName(const std::string& name) {
    const auto dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? "*" : "*" + lowerCase(name.substr(dot));
}

// The folder a pattern's place lies in: "Documents/Recordings" for
// "Documents/Recordings/*.caf", "Documents" for "Documents/*.epub/**".
std::string folderOfPattern(std::string_view pattern) {
    if (pattern.ends_with("/**")) pattern.remove_suffix(3);
    const auto slash = pattern.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(pattern.substr(0, slash));
}

// The folder a place that is a tree is ("Documents/*.epub" for
// "Documents/*.epub/**"); none for a file's place.
std::optional<std::string> treeOfPattern(std::string_view pattern) {
    if (!pattern.ends_with("/**")) return std::nullopt;
    return std::string(pattern.substr(0, pattern.size() - 3));
}

// `path` relative to the running app's home; none outside it or without a running app.
std::optional<fs::path> underTheHome(const fs::path& path) {
    if (!Environment::hasCurrent()) return std::nullopt;
    const auto& sandbox = Sandbox::current();
    const fs::path full(normalPath(path));
    for (const fs::path* home : {&sandbox.home(), &sandbox.canonicalHome()}) {
        fs::path r = full.lexically_relative(*home);
        if (!r.empty() && *r.begin() != ".." && r != ".") return r;
    }
    return std::nullopt;
}

// The pattern of the place `place` and its path under the home, as the state keeps them.
const WriteState::PlaceLook& placeLook(WriteState& s, const std::string& place) {
    static const std::string kNoHome;
    const std::string& home = Environment::hasCurrent() ? Sandbox::current().home().native() : kNoHome;
    auto& look = s.lastLook;
    if (look.place != place || look.home != home)
        look = {place, home, placePattern(place), underTheHome(place)};
    return look;
}

// Whether the held fault is one of `kinds` and holds for the place `place`.
bool faultHolds(WriteState& s, const std::string& place, std::initializer_list<StorageFault> kinds) {
    if (!s.fault) return false;
    bool kind = false;
    for (auto k : kinds) kind = kind || s.fault->kind == k;
    if (!kind) return false;
    const auto& pattern = placeLook(s, place).pattern;
    return pattern && s.fault->patterns.contains(*pattern);
}

void note(WriteState& s, const std::string& place, std::uint64_t bytes) {
    if (!s.noting) return;
    const auto& look = placeLook(s, place);
    if (look.pattern) {
        auto& w = s.written[*look.pattern];
        w.bytes += bytes;
        ++w.changes;
        if (look.file) w.files.insert(look.file->string());
    }
}

// The errno a change of the entry `path` meets in the folder it lies in:
// EACCES where the held fault makes that folder read-only (the place's folder,
// and for a place that is a tree, its own folders).
int entryFaultHeld(const WriteState& s, const fs::path& path) {
    if (!s.fault || s.fault->kind != StorageFault::ReadOnlyFolder) return 0;
    auto folder = placePattern(fs::path(normalPath(path)).parent_path(), true);
    if (!folder) return 0;
    for (const auto& pattern : s.fault->patterns) {
        const auto tree = treeOfPattern(pattern);
        if (*folder == folderOfPattern(pattern) || (tree && within(*folder, *tree))) return EACCES;
    }
    return 0;
}

// The errno a new folder at `folder`, counting for `place`, meets: in its own
// folder, and where the place's folders cannot be made or have no room (the
// folders on the way to the place, and those of a place that is a tree).
int folderFaultHeld(const WriteState& s, const fs::path& folder, const std::string& place) {
    if (int error = entryFaultHeld(s, folder)) return error;
    if (!s.fault) return 0;
    const StorageFault kind = s.fault->kind;
    if (kind != StorageFault::FolderCannotBeMade && kind != StorageFault::NoRoom) return 0;
    auto made = placePattern(place, true);
    if (!made) return 0;
    for (const auto& pattern : s.fault->patterns) {
        const auto tree = treeOfPattern(pattern);
        const std::string deepest = tree ? *tree : folderOfPattern(pattern);
        if (within(deepest, *made) || (tree && within(*made, *tree)))
            return kind == StorageFault::NoRoom ? ENOSPC : EACCES;
    }
    return 0;
}

// What a write of `size` bytes for `place` may do now; the room it takes is taken.
files::Allowance allowHeld(WriteState& s, const std::string& place, std::size_t size) {
    files::Allowance a{size, 0};
    if (faultHolds(s, place, {StorageFault::NoRoom})) a = {0, ENOSPC};
    if (faultHolds(s, place, {StorageFault::WriteFails})) a = {0, EIO};
    if (faultHolds(s, place, {StorageFault::RoomRunsOut})) {
        const std::uint64_t room = s.fault->room;
        if (room < size) a = {static_cast<std::size_t>(room), ENOSPC};
        s.fault->room = room - a.bytes;
    }
    note(s, place, a.bytes);
    return a;
}

// The path a descriptor's writes count for; empty for one these calls did not open.
std::string placeOfDescriptor(WriteState& s, int fd) {
    auto found = s.descriptors.find(fd);
    return found == s.descriptors.end() ? std::string() : found->second;
}

bool failWith(int error) {
    errno = error;
    return false;
}

// Writes `size` bytes, as many as the fault allows, through `put` (one write
// or pwrite call at a given offset into the data); false with errno set when
// they are not all written.
template <class Put>
bool writeThrough(int fd, const void* data, std::size_t size, Put put) {
    auto& s = writeState();
    files::Allowance allowed{size, 0};
    if (s.watching) {
        std::lock_guard<std::mutex> lock(s.mutex);
        allowed = allowHeld(s, placeOfDescriptor(s, fd), size);
    }
    const char* bytes = static_cast<const char*>(data);
    std::size_t done = 0;
    while (done < allowed.bytes) {
        const ssize_t n = put(bytes + done, allowed.bytes - done, done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return n == 0 ? failWith(EIO) : false;
        done += static_cast<std::size_t>(n);
    }
    return allowed.bytes == size || failWith(allowed.error);
}

}  // namespace

namespace files {

fs::path placeOf(const fs::path& path) {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return placeHeld(s, path);
}

Allowance allowWrite(const fs::path& path, std::size_t size) {
    auto& s = writeState();
    if (!s.watching) return {size, 0};
    std::lock_guard<std::mutex> lock(s.mutex);
    return allowHeld(s, placeHeld(s, path), size);
}

int entryFault(const fs::path& path, const fs::path& forPlace) {
    auto& s = writeState();
    if (!s.watching) return 0;
    std::lock_guard<std::mutex> lock(s.mutex);
    note(s, placeHeld(s, forPlace.empty() ? path : forPlace), 0);
    return entryFaultHeld(s, path);
}

int create(const fs::path& path, int flags, mode_t mode) {
    auto& s = writeState();
    std::string place;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        place = placeHeld(s, path);
        if (s.watching) {
            struct stat st {};
            // A file that is there already is opened, not made: its folder is not asked.
            const bool made = ::lstat(path.c_str(), &st) != 0;
            if (int error = made ? entryFaultHeld(s, path) : 0) {
                errno = error;
                return -1;
            }
            if (made || (flags & O_TRUNC)) note(s, place, 0);
        }
    }
    const int fd = ::open(path.c_str(), flags | O_CREAT | O_CLOEXEC, mode);
    if (fd < 0) return fd;
    std::lock_guard<std::mutex> lock(s.mutex);
    s.descriptors[fd] = std::move(place);
    return fd;
}

int open(const fs::path& path, int flags, const fs::path& forPlace) {
    const int fd = ::open(path.c_str(), (flags & ~O_CREAT) | O_CLOEXEC);
    if (fd < 0) return fd;
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.descriptors[fd] = placeHeld(s, forPlace.empty() ? path : forPlace);
    return fd;
}

int createTemporary(std::string& pattern, const fs::path& target) {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string place = placeHeld(s, target);
    if (s.watching) {
        if (int error = entryFaultHeld(s, pattern)) {
            errno = error;
            return -1;
        }
        note(s, place, 0);
    }
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) return fd;
    s.temporaries[normalPath(pattern)] = place;
    s.descriptors[fd] = place;
    return fd;
}

bool createTemporaryFolder(std::string& pattern, const fs::path& target) {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    const std::string place = placeHeld(s, target);
    if (s.watching) {
        if (int error = folderFaultHeld(s, pattern, place)) return failWith(error);
        note(s, place, 0);
    }
    if (!::mkdtemp(pattern.data())) return false;
    s.temporaries[normalPath(pattern)] = place;
    return true;
}

bool write(int fd, const void* data, std::size_t size) {
    return writeThrough(fd, data, size,
                        [fd](const char* at, std::size_t n, std::size_t) { return ::write(fd, at, n); });
}

bool writeAt(int fd, const void* data, std::size_t size, off_t at) {
    return writeThrough(fd, data, size, [fd, at](const char* from, std::size_t n, std::size_t done) {
        return ::pwrite(fd, from, n, at + static_cast<off_t>(done));
    });
}

bool sync(int fd) {
    auto& s = writeState();
    if (s.watching) {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (faultHolds(s, placeOfDescriptor(s, fd), {StorageFault::WriteFails})) return failWith(EIO);
    }
    return ::fdatasync(fd) == 0;
}

namespace {

// Whether a change of size may be made to the file of `place`: a failing
// write fails it too.
bool mayResize(const std::string& place) {
    auto& s = writeState();
    if (!s.watching) return true;
    note(s, place, 0);
    return !faultHolds(s, place, {StorageFault::WriteFails});
}

}  // namespace

bool resize(int fd, off_t size) {
    auto& s = writeState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!mayResize(placeOfDescriptor(s, fd))) return failWith(EIO);
    }
    return ::ftruncate(fd, size) == 0;
}

bool resize(const fs::path& path, std::uintmax_t size) {
    auto& s = writeState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        if (!mayResize(placeHeld(s, path))) return failWith(EIO);
    }
    return ::truncate(path.c_str(), static_cast<off_t>(size)) == 0;
}

bool close(int fd) {
    auto& s = writeState();
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        s.descriptors.erase(fd);
    }
    return ::close(fd) == 0;
}

namespace {

// A rename or swap of `from` and `to`, `step` doing it: both folders are asked,
// and the temporaries moved are the target's no longer.
bool moveEntries(const fs::path& from, const fs::path& to, const std::function<bool()>& step) {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.watching) {
        if (int error = entryFaultHeld(s, from)) return failWith(error);
        if (int error = entryFaultHeld(s, to)) return failWith(error);
        note(s, placeHeld(s, to), 0);
    }
    if (!step()) return false;
    forgetTemporaries(s, from);
    forgetTemporaries(s, to);
    return true;
}

}  // namespace

bool rename(const fs::path& from, const fs::path& to) {
    return moveEntries(from, to, [&] { return ::rename(from.c_str(), to.c_str()) == 0; });
}

bool exchange(const fs::path& a, const fs::path& b) {
    return moveEntries(a, b, [&] { return ::renameat2(AT_FDCWD, a.c_str(), AT_FDCWD, b.c_str(), RENAME_EXCHANGE) == 0; });
}

bool makeFolder(const fs::path& folder, mode_t mode) {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.watching) {
        const std::string place = placeHeld(s, folder);
        if (int error = folderFaultHeld(s, folder, place)) return failWith(error);
    }
    return ::mkdir(folder.c_str(), mode) == 0;
}

bool makeFolders(const fs::path& folder, mode_t mode) {
    if (folder.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    if (folder.has_parent_path() && folder.parent_path() != folder && !files::makeFolders(folder.parent_path(), mode))
        return false;
    if (files::makeFolder(folder, mode)) return true;
    return errno == EEXIST && fs::is_directory(folder, ec);
}

bool remove(const fs::path& path) {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.watching) {
        if (int error = entryFaultHeld(s, path)) return failWith(error);
        note(s, placeHeld(s, path), 0);
    }
    if (::unlink(path.c_str()) != 0 && (errno != EISDIR || ::rmdir(path.c_str()) != 0)) return false;
    forgetTemporaries(s, path);
    return true;
}

bool removeAll(const fs::path& path) {
    std::error_code ec;
    const auto status = fs::symlink_status(path, ec);
    if (ec || !fs::exists(status)) return !fs::exists(status);
    if (fs::is_directory(status)) {
        // The folder's entries first, each asked as the one removal asks it.
        std::vector<fs::path> entries;
        for (fs::directory_iterator it(path, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(it->path());
        if (ec) return false;
        bool all = true;
        for (const auto& entry : entries) all = files::removeAll(entry) && all;
        if (!all) return false;
    }
    return files::remove(path);
}

bool copy(const fs::path& from, const fs::path& to) {
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    const int fd = files::create(to, O_WRONLY | O_TRUNC);
    bool ok = fd >= 0;
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(source, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        ok = files::write(fd, buffer, static_cast<std::size_t>(n));
    }
    const int error = errno;
    ::close(source);
    if (fd >= 0 && !files::close(fd)) ok = false;
    if (!ok) errno = error;
    return ok;
}

namespace {

// A file from outside the app put in place by `put`, as the outside world
// writes it: not through the calls above, so no fault of the app's storage
// reaches it.
bool arriveWith(const fs::path& path, const std::function<bool()>& put) {
    std::error_code ec, kind;
    fs::create_directories(path.parent_path(), ec);
    if (!ec && fs::is_directory(fs::symlink_status(path, kind))) fs::remove_all(path, ec);
    if (ec) return failWith(ec.value());
    if (!put()) return false;
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write, ec);
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    if (s.noting)
        if (auto file = underTheHome(path)) s.arrivals.insert(file->string());
    return true;
}

}  // namespace

bool arrive(const fs::path& path, std::string_view bytes) {
    return arriveWith(path, [&] {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd < 0) return false;
        bool written = true;
        for (std::size_t done = 0; written && done < bytes.size();) {
            const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else if (n == 0) {
                errno = EIO;
                written = false;
            } else {
                written = errno == EINTR;
            }
        }
        const int error = errno;
        if (::close(fd) != 0 || !written) return failWith(written ? errno : error);
        return true;
    });
}

bool arriveAsCopy(const fs::path& from, const fs::path& path) {
    return arriveWith(path, [&] {
        std::error_code ec;
        if (fs::copy_file(from, path, fs::copy_options::overwrite_existing, ec)) return true;
        return failWith(ec.value());
    });
}

}  // namespace files

const char* describe(StorageFault fault) {
    switch (fault) {
        case StorageFault::NoRoom: return "no room before it starts";
        case StorageFault::RoomRunsOut: return "room running out part way";
        case StorageFault::ReadOnlyFolder: return "the folder read-only";
        case StorageFault::FolderCannotBeMade: return "the folder impossible to make";
        case StorageFault::WriteFails: return "a write that fails";
    }
    return "";
}

void StorageFaults::set(StorageFault fault, const std::string& pattern, std::uint64_t room) {
    set(fault, std::set<std::string>{pattern}, room);
}

void StorageFaults::set(StorageFault fault, const std::set<std::string>& patterns, std::uint64_t room) {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fault = HeldFault{fault, patterns, fault == StorageFault::RoomRunsOut ? room : 0};
    s.updateWatching();
}

void StorageFaults::clear() {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.fault.reset();
    s.updateWatching();
}

bool StorageFaults::active() {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.fault.has_value();
}

std::optional<std::uint64_t> StorageFaults::roomFor(const fs::path& path) {
    auto& s = writeState();
    if (!s.watching) return std::nullopt;
    std::lock_guard<std::mutex> lock(s.mutex);
    if (!faultHolds(s, placeHeld(s, path), {StorageFault::NoRoom, StorageFault::RoomRunsOut})) return std::nullopt;
    return s.fault->room;
}

void WrittenPlaces::start() {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.noting = true;
    s.written.clear();
    s.arrivals.clear();
    s.updateWatching();
}

std::map<std::string, PlaceWrites> WrittenPlaces::take() {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return std::exchange(s.written, {});
}

std::set<std::string> WrittenPlaces::arrivals() {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.arrivals;
}

void WrittenPlaces::stop() {
    auto& s = writeState();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.noting = false;
    s.written.clear();
    s.arrivals.clear();
    s.updateWatching();
}

std::optional<std::string> placePattern(const fs::path& path, bool isFolder) {
    const auto underHome = underTheHome(path);
    if (!underHome) return std::nullopt;
    const fs::path& relative = *underHome;
    std::string out;
    std::size_t left = static_cast<std::size_t>(std::distance(relative.begin(), relative.end()));
    for (const auto& part : relative) {
        const std::string name = part.string();
        const bool last = --left == 0;
        if (!out.empty()) out += '/';
        // A file's name, or a folder named with a dot: what is in it is one place.
        if ((last && !isFolder) || name.find('.', 1) != std::string::npos) {
            out += generalName(name);
            if (!last) out += "/**";
            break;
        }
        out += name;
    }
    return out;
}

}  // namespace platform
