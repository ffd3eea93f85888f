#include "platform/core/Sandbox.h"

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <string_view>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Environment.h"
#include "platform/core/SmallFile.h"
#include "platform/core/StoreFile.h"

namespace platform {

namespace {

// Temporaries are named "<prefix><pid>-XXXXXX".
constexpr std::string_view kTemporaryPrefix = ".write-";

// Removes the temporaries in `folder` whose process has ended: a write killed
// before its rename. Those of live processes (this one, another app on the
// same home) are writes under way. It runs at every launch, and most often
// finds nothing.
void removeEndedTemporaries(const fs::path& folder) {
    std::vector<std::string> ended;
    forEachEntry(folder, [&](std::string_view name, unsigned char) {
        if (!name.starts_with(kTemporaryPrefix)) return;
        const std::string found(name);
        char* rest = nullptr;
        long pid = std::strtol(found.c_str() + kTemporaryPrefix.size(), &rest, 10);
        if (pid <= 0 || *rest != '-' || pid == ::getpid()) return;
        if (::kill(static_cast<pid_t>(pid), 0) == 0 || errno != ESRCH) return;
        ended.push_back(found);
    });
    for (const auto& name : ended) {
        std::error_code ignored;
        fs::remove_all(folder / name, ignored);
    }
}

// `path` with its links resolved. The kernel names the file it opened, so an
// existing path costs three calls whatever its depth (weakly_canonical reads
// each part's link); weakly_canonical is the way for a missing path or where
// /proc is not mounted.
fs::path resolvedPath(const fs::path& path) {
    int fd = ::open(path.c_str(), O_PATH | O_CLOEXEC);
    if (fd >= 0) {
        char target[PATH_MAX];
        const std::string link = "/proc/self/fd/" + std::to_string(fd);
        ssize_t n = ::readlink(link.c_str(), target, sizeof target);
        ::close(fd);
        std::string_view named(target, n > 0 ? static_cast<std::size_t>(n) : 0);
        // A path removed meanwhile is named with " (deleted)" after it.
        if (n > 0 && static_cast<std::size_t>(n) < sizeof target && named.front() == '/' &&
            !named.ends_with(" (deleted)"))
            return fs::path(named);
    }
    std::error_code ec;
    fs::path canonical = fs::weakly_canonical(path, ec);
    return ec ? path.lexically_normal() : canonical;
}

}  // namespace

Sandbox::Sandbox(fs::path home) : home_(std::move(home)) {
    std::error_code ec;
    if (home_.empty()) home_ = fs::temp_directory_path(ec) / "tovimar-home";
    home_ = fs::absolute(home_, ec);
    // The app's folders are made, and those that an earlier run (or whoever
    // made them) left open to others are closed again. The home itself keeps
    // its mode when it existed already: whoever chose it may share it.
    for (const auto& p : {documents(), library(), caches(), preferences(), tmp()}) {
        struct stat st {};
        bool made = ::stat(p.c_str(), &st) != 0 && createPrivateDirectories(p);
        if (made || (S_ISDIR(st.st_mode) && (st.st_mode & 07777) != 0700)) ::chmod(p.c_str(), 0700);
    }
    canonicalHome_ = resolvedPath(home_);
    removeEndedTemporaries(tmp());
}

Sandbox& Sandbox::current() { return Environment::current().sandbox(); }

namespace {

fs::path absoluteRoot(fs::path root) {
    std::error_code ec;
    return root.empty() ? root : fs::absolute(root, ec);
}

}  // namespace

BundleInfo BundleInfo::read(const fs::path& root) {
    JsonObjectRead read = readJsonObjectFile(absoluteRoot(root) / "Info.json");
    BundleInfo info{std::move(read.object), std::move(read.fault)};
    if (!info.keys.is_object()) info.keys = nlohmann::json::object();
    return info;
}

Bundle::Bundle(fs::path root) : Bundle(root, std::make_shared<const BundleInfo>(BundleInfo::read(root))) {}

Bundle::Bundle(fs::path root, std::shared_ptr<const BundleInfo> info)
    : root_(absoluteRoot(std::move(root))), info_(std::move(info)) {
    if (!root_.empty()) canonicalRoot_ = resolvedPath(root_);
    if (!info_) info_ = std::make_shared<const BundleInfo>();
    if (!info_->keys.is_object())
        info_ = std::make_shared<const BundleInfo>(BundleInfo{nlohmann::json::object(), info_->fault});
}

Bundle& Bundle::main() { return Environment::current().bundle(); }

std::optional<std::string> Bundle::infoString(const std::string& key) const {
    auto it = info().find(key);
    if (it == info().end() || !it->is_string()) return std::nullopt;
    return it->get<std::string>();
}

namespace {

// The identifier of a bundle that names none.
constexpr const char* kDefaultIdentifier = "com.tovimar.app";
// The extension of the app's defaults file, which the identifier names.
constexpr std::string_view kDefaultsExtension = ".json";
// The longest file name the file systems take (NAME_MAX).
constexpr std::size_t kLongestFileName = 255;

}  // namespace

std::optional<std::string> fileNameFault(std::string_view name) {
    if (name.empty()) return "it is empty";
    if (name == "." || name == "..") return "it names a folder, not a file in it";
    if (name.find('/') != std::string_view::npos) return "it holds '/'";
    if (name.find('\\') != std::string_view::npos) return "it holds '\\'";
    if (name.find("..") != std::string_view::npos) return "it holds '..'";
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return "it holds a control character";
    if (name.size() > kLongestFileName)
        return "it is longer than a file name may be (" + std::to_string(kLongestFileName) + " bytes)";
    return std::nullopt;
}

std::string Bundle::bundleIdentifier() const { return infoString("CFBundleIdentifier").value_or(kDefaultIdentifier); }

std::optional<std::string> Bundle::identifierFault() const {
    if (info_->fault) return infoFile().string() + " " + *info_->fault;
    const auto found = info().find("CFBundleIdentifier");
    if (found == info().end()) return "Info.json holds no CFBundleIdentifier";
    if (!found->is_string())
        return "Info.json holds " + describedJsonValue(*found) + " as CFBundleIdentifier, not a string";
    const std::string& id = found->get_ref<const std::string&>();
    // The longest name it makes: a temporary of a write of the defaults file.
    const std::string longest = StoreFile::temporaryName(id + std::string(kDefaultsExtension));
    if (longest.size() > kLongestFileName) {
        const std::size_t added = longest.size() - id.size();
        return "it is longer than " + std::to_string(kLongestFileName - added) +
               " bytes (the app's defaults file is written through \"IDENTIFIER" + longest.substr(id.size()) + "\", " +
               std::to_string(added) + " bytes more, and a file name holds at most " +
               std::to_string(kLongestFileName) + ")";
    }
    return fileNameFault(id);
}

std::string Bundle::identifierFileName() const {
    return identifierFault() ? std::string(kDefaultIdentifier) : bundleIdentifier();
}

std::string Bundle::defaultsFileName() const { return identifierFileName() + std::string(kDefaultsExtension); }

std::string Bundle::bundleName() const { return infoString("CFBundleName").value_or("Tovimar"); }

namespace {

// A relative path a caller may resolve inside a folder: not empty, not rooted,
// no "..".
bool acceptableRelative(const fs::path& rel) {
    if (rel.empty() || rel.is_absolute() || rel.has_root_name() || rel.has_root_directory()) return false;
    for (const auto& part : rel)
        if (part == "..") return false;
    return true;
}

// `base / rel` with every link resolved, given only when it stays in `base`.
std::optional<fs::path> resolveFully(const fs::path& baseCanon, const fs::path& rel) {
    std::error_code ec;
    fs::path full = fs::weakly_canonical(baseCanon / rel, ec);
    if (ec) return std::nullopt;
    // Links inside the folder may not lead out of it.
    auto b = baseCanon.begin(), f = full.begin();
    for (; b != baseCanon.end(); ++b, ++f)
        if (f == full.end() || *b != *f) return std::nullopt;
    return full;
}

// resolveInsideCanonical's work; `type` gets what the last part is when the
// parts were looked at one by one (not_found when a part is missing), and
// stays unknown when the path was resolved in full.
std::optional<fs::path> resolveParts(const fs::path& canonicalBase, const fs::path& rel, fs::file_type& type) {
    type = fs::file_type::unknown;
    if (!acceptableRelative(rel)) return std::nullopt;
    // Part by part: while no part is a link, the path as written is the
    // resolved one. A missing part ends the lookups; the rest stays as written,
    // as weakly_canonical keeps it.
    fs::path full = canonicalBase;
    bool missing = false;
    for (const auto& part : rel) {
        if (part.empty() || part == ".") continue;
        full /= part;
        if (missing) continue;
        struct stat st {};
        const bool found = ::lstat(full.c_str(), &st) == 0;
        if ((!found && errno != ENOENT && errno != ENOTDIR) || (found && S_ISLNK(st.st_mode))) {
            type = fs::file_type::unknown;
            return resolveFully(canonicalBase, rel);
        }
        if (!found) {
            missing = true;
            type = fs::file_type::not_found;
        } else {
            type = S_ISREG(st.st_mode)   ? fs::file_type::regular
                   : S_ISDIR(st.st_mode) ? fs::file_type::directory
                                         : fs::file_type::unknown;
        }
    }
    return full;
}

}  // namespace

std::optional<fs::path> resolveInside(const fs::path& base, const std::string& relative) {
    if (!acceptableRelative(relative)) return std::nullopt;
    std::error_code ec;
    fs::path baseCanon = fs::weakly_canonical(base, ec);
    if (ec) return std::nullopt;
    return resolveInsideCanonical(baseCanon, relative);
}

std::optional<fs::path> resolveInsideCanonical(const fs::path& canonicalBase, const std::string& relative) {
    fs::file_type type;
    return resolveParts(canonicalBase, fs::path(relative), type);
}

std::optional<fs::path> resolveInsideFolder(const fs::path& folder, const fs::path& canonicalFolder,
                                            const fs::path& path) {
    if (canonicalFolder.empty()) return std::nullopt;
    if (path.is_absolute()) {
        for (const fs::path* base : {&canonicalFolder, &folder}) {
            if (base->empty()) continue;
            fs::path rel = path.lexically_relative(*base);
            if (rel.empty() || *rel.begin() == "..") continue;
            if (auto inside = resolveInsideCanonical(canonicalFolder, rel.string())) return inside;
            break;
        }
    }
    std::error_code ec;
    fs::path full = fs::weakly_canonical(path, ec);
    if (ec) return std::nullopt;
    fs::path rel = full.lexically_relative(canonicalFolder);
    if (rel.empty() || *rel.begin() == "..") return std::nullopt;
    return full;
}

std::optional<fs::path> Bundle::pathForFile(const std::string& fileName, const std::string& directory) const {
    if (canonicalRoot_.empty()) return std::nullopt;
    // The part-by-part lookup already says what the file is, unless a link
    // among the parts had the path resolved in full.
    fs::file_type type;
    auto p = resolveParts(canonicalRoot_, fs::path(directory.empty() ? fileName : directory + "/" + fileName), type);
    std::error_code ec;
    if (!p || type == fs::file_type::not_found) return std::nullopt;
    if (type == fs::file_type::regular || (type == fs::file_type::unknown && fs::is_regular_file(*p, ec))) return p;
    return std::nullopt;
}

namespace {

// The entries of `folder` by name with their kinds; none when it cannot be listed.
std::optional<std::unordered_map<std::string, unsigned char>> listFolder(const fs::path& folder) {
    std::unordered_map<std::string, unsigned char> entries;
    if (!forEachEntry(folder, [&](std::string_view name, unsigned char kind) { entries.emplace(name, kind); }))
        return std::nullopt;
    return entries;
}

}  // namespace

const Bundle::Listing& Bundle::listing(const std::string& directory) const {
    auto found = listings_.find(directory);
    if (found != listings_.end()) return found->second;
    Listing entries;
    if (canonicalRoot_.empty()) {
        // No bundle: nothing is listed, every look-up goes through pathForFile.
    } else if (directory.empty()) {
        entries = listFolder(canonicalRoot_);
    } else if (directory.find('/') == std::string::npos && directory != "." && directory != "..") {
        // A plain folder of the root only; a link among the parts is followed
        // and checked by pathForFile, name by name.
        const Listing& root = listing("");
        if (root) {
            auto it = root->find(directory);
            if (it != root->end() && it->second == DT_DIR) entries = listFolder(canonicalRoot_ / directory);
        }
    }
    return listings_.emplace(directory, std::move(entries)).first->second;
}

std::optional<fs::path> Bundle::listedFile(const std::string& fileName, const std::string& directory) const {
    std::unique_lock<std::mutex> lock(listingsMutex_);
    const Listing& entries = listing(directory);
    if (!entries || fileName.find('/') != std::string::npos) {
        lock.unlock();
        return pathForFile(fileName, directory);
    }
    auto it = entries->find(fileName);
    if (it == entries->end()) return std::nullopt;
    const unsigned char kind = it->second;
    lock.unlock();
    if (kind == DT_REG) return directory.empty() ? canonicalRoot_ / fileName : canonicalRoot_ / directory / fileName;
    if (kind == DT_LNK || kind == DT_UNKNOWN) return pathForFile(fileName, directory);
    return std::nullopt;
}

std::optional<fs::path> Bundle::resolve(const std::string& relative) const {
    if (canonicalRoot_.empty()) return std::nullopt;
    return resolveInsideCanonical(canonicalRoot_, relative);
}

std::optional<fs::path> Bundle::pathForResource(const std::string& name, const std::string& type,
                                                const std::string& directory) const {
    return pathForFile(type.empty() ? name : name + "." + type, directory);
}

bool createPrivateDirectories(const fs::path& folder) {
    if (folder.empty()) return false;
    std::error_code ec;
    if (fs::is_directory(folder, ec)) return true;
    if (folder.has_parent_path() && folder.parent_path() != folder && !createPrivateDirectories(folder.parent_path()))
        return false;
    if (::mkdir(folder.c_str(), 0700) == 0) return true;
    return errno == EEXIST && fs::is_directory(folder, ec);
}

std::string temporaryPattern(const fs::path& target) {
    fs::path folder = target.parent_path();
    if (Environment::hasCurrent()) {
        const fs::path& tmp = Sandbox::current().tmp();
        struct stat inTmp {}, beside {};
        if (::stat(tmp.c_str(), &inTmp) == 0 && ::stat(folder.c_str(), &beside) == 0 && inTmp.st_dev == beside.st_dev)
            folder = tmp;
    }
    return (folder / (std::string(kTemporaryPrefix) + std::to_string(::getpid()) + "-XXXXXX")).string();
}

bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<fs::path> moveToTemporary(const fs::path& from, const fs::path& near) {
    std::string held = temporaryPattern(near);
    // The name is taken first, so that the rename replaces a file of this
    // process's own and nothing else.
    const int fd = ::mkostemp(held.data(), O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    ::close(fd);
    if (::rename(from.c_str(), held.c_str()) != 0) {
        ::unlink(held.c_str());
        return std::nullopt;
    }
    return fs::path(held);
}

namespace {

// Makes the open file `fd` readable by its owner only, flushes it to the disk,
// closes it and renames `from` (the file's path) over `path`: a kill leaves the
// old target or the whole new one. False when a step fails, with errno as that
// step left it; the descriptor is closed either way.
bool replaceWith(int fd, const fs::path& from, const fs::path& path) {
    const bool ready = ::fchmod(fd, 0600) == 0 && ::fdatasync(fd) == 0;
    const int error = errno;
    const bool closed = ::close(fd) == 0;
    if (!ready) errno = error;
    return ready && closed && ::rename(from.c_str(), path.c_str()) == 0;
}

// Puts a new file at `path` through a temporary (temporaryPattern): `fill`
// writes its bytes to the temporary's descriptor, then replaceWith puts it in
// place. False, and the temporary gone, when a step fails.
bool writeThroughTemporary(const fs::path& path, const std::function<bool(int)>& fill) {
    std::string tmp = temporaryPattern(path);
    const int fd = ::mkostemp(tmp.data(), O_CLOEXEC);  // made 0600
    if (fd < 0) return false;
    if (!fill(fd)) {
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    }
    if (!replaceWith(fd, tmp, path)) {
        ::unlink(tmp.c_str());
        return false;
    }
    return true;
}

}  // namespace

bool writeFileAtomically(const fs::path& path, const std::string& data) {
    createPrivateDirectories(path.parent_path());
    return writeThroughTemporary(path, [&data](int fd) { return writeAll(fd, data.data(), data.size()); });
}

bool moveFileAtomically(const fs::path& from, const fs::path& path) {
    const int fd = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    if (replaceWith(fd, from, path)) return true;
    if (errno != EXDEV) return false;
    // On another file system: the bytes are copied, a piece at a time, into a
    // temporary on the target's (as writeFileAtomically writes there), which
    // takes the target's place; then the original goes.
    const int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (source < 0) return false;
    const bool copied = writeThroughTemporary(path, [source](int fd) {
        char buffer[65536];
        for (;;) {
            const ssize_t n = ::read(source, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return n == 0;
            if (!writeAll(fd, buffer, static_cast<std::size_t>(n))) return false;
        }
    });
    ::close(source);
    if (copied) ::unlink(from.c_str());
    return copied;
}

std::optional<std::string> readFile(const fs::path& path) { return readWholeFile(path, {}).text; }

bool forEachEntry(const fs::path& folder, const std::function<void(std::string_view, unsigned char)>& entry) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    // opendir would also look the descriptor up (fstat) and allocate its buffer.
    alignas(dirent64) char buffer[16384];
    bool ok = true;
    for (;;) {
        ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t at = 0; at < n;) {
            const auto* d = reinterpret_cast<const dirent64*>(buffer + at);
            at += d->d_reclen;
            std::string_view name(d->d_name);
            if (name != "." && name != "..") entry(name, d->d_type);
        }
    }
    ::close(fd);
    return ok;
}

}  // namespace platform
