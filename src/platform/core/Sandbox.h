#pragma once
// The app's home folder (Documents, Library/Caches, Library/Preferences, tmp) and
// its read-only bundle (www/, images, info keys). Both are set by whoever starts
// the app; nothing here uses the process's working directory.

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <nlohmann/json.hpp>

namespace platform {

namespace fs = std::filesystem;

// The app's folders are its own: the home and its standard folders are made
// readable by their owner only (0700; the standard folders are set so when an
// earlier run left them open), and every store file the app writes is 0600.
// Temporaries of writes that an ended process left in tmp are removed.
class Sandbox {
public:
    explicit Sandbox(fs::path home);
    static Sandbox& current();

    const fs::path& home() const { return home_; }
    // The home with its links resolved, found once when the sandbox is made.
    const fs::path& canonicalHome() const { return canonicalHome_; }
    fs::path documents() const { return home_ / "Documents"; }
    fs::path library() const { return home_ / "Library"; }
    fs::path caches() const { return home_ / "Library" / "Caches"; }
    fs::path preferences() const { return home_ / "Library" / "Preferences"; }
    fs::path tmp() const { return home_ / "tmp"; }

private:
    fs::path home_;
    fs::path canonicalHome_;
};

// What a bundle's Info.json holds, read once as a regular file of bounded
// size (readJsonObjectFile): its keys, or why it gives none.
struct BundleInfo {
    nlohmann::json keys = nlohmann::json::object();
    // "is missing", "is not JSON (...)", "is a folder, not a file"...: said
    // of the file. None when it holds an object.
    std::optional<std::string> fault;
    static BundleInfo read(const fs::path& root);
};

class Bundle {
public:
    // Reads the bundle's Info.json.
    explicit Bundle(fs::path root);
    // With its Info.json as read already (whoever checked the bundle before
    // the app starts reads it once), shared rather than copied.
    Bundle(fs::path root, std::shared_ptr<const BundleInfo> info);
    static Bundle& main();

    const fs::path& root() const { return root_; }
    // The root with its links resolved, found once when the bundle is opened.
    const fs::path& canonicalRoot() const { return canonicalRoot_; }
    // `relative` resolved inside the bundle, as resolveInside does.
    std::optional<fs::path> resolve(const std::string& relative) const;
    // Info keys (CFBundleName, CFBundleIdentifier, CFBundleVersion,
    // CFBundleShortVersionString, CFBundleDisplayName...) from Info.json.
    std::optional<std::string> infoString(const std::string& key) const;
    const nlohmann::json& info() const { return info_->keys; }
    fs::path infoFile() const { return root_ / "Info.json"; }
    std::string bundleIdentifier() const;
    std::string bundleName() const;
    // Why the identifier cannot name the app's own files (its home folder,
    // its defaults file "IDENTIFIER.json" and the temporaries that file is
    // written through): Info.json gives none (the file's fault, no key, a
    // value that is not a string), or fileNameFault's reasons, for the
    // longest of those names. None when it can.
    std::optional<std::string> identifierFault() const;
    // The name the app's own files take: the identifier, or, when it cannot
    // name them (identifierFault), the default identifier, so that no text of
    // a bundle builds a path out of the folder it belongs in.
    std::string identifierFileName() const;
    // The app's defaults file in Library/Preferences: "IDENTIFIER.json", named
    // by identifierFileName().
    std::string defaultsFileName() const;

    // The file `name.type` in `directory` of the bundle (or its root), when it exists.
    std::optional<fs::path> pathForResource(const std::string& name, const std::string& type,
                                            const std::string& directory = "") const;
    // The file `fileName` (with its extension) when it exists.
    std::optional<fs::path> pathForFile(const std::string& fileName, const std::string& directory = "") const;
    // The same answer from a listing of `directory` (the root, or a folder of
    // it), read at the folder's first such look-up and kept: the bundle does
    // not change while the app runs, and a caller that tries several names
    // (an image's scale variants) mostly asks for missing ones. A link among
    // the entries is looked up as pathForFile does.
    std::optional<fs::path> listedFile(const std::string& fileName, const std::string& directory = "") const;

private:
    // A folder's entries by name, with their kinds (a dirent type); none when
    // the folder cannot be listed. The caller holds listingsMutex_.
    using Listing = std::optional<std::unordered_map<std::string, unsigned char>>;
    const Listing& listing(const std::string& directory) const;

    fs::path root_;
    fs::path canonicalRoot_;
    // Its keys, always an object; its fault says why Info.json gives none.
    std::shared_ptr<const BundleInfo> info_;
    mutable std::mutex listingsMutex_;
    mutable std::map<std::string, Listing, std::less<>> listings_;  // by folder, "" the root
};

// Why `name` cannot name one file or folder inside a folder: it is empty, "."
// or "..", holds "/" or "\" (a path of several parts, or from the root),
// "..", or a control character, or is longer than a file name may be (255
// bytes). None when it can.
std::optional<std::string> fileNameFault(std::string_view name);

// Resolves `relative` inside `base`: no absolute paths, no "..", no links that lead
// out. Gives no value when the result would leave the folder.
std::optional<fs::path> resolveInside(const fs::path& base, const std::string& relative);
// The same inside a folder whose links are resolved already (`canonicalBase`, as
// weakly_canonical gives it). Only the parts of `relative` are looked at, one
// file-system lookup each; a link among them is followed and checked in full.
std::optional<fs::path> resolveInsideCanonical(const fs::path& canonicalBase, const std::string& relative);
// `path` with its links resolved, when it lies inside `folder` (whose resolved
// form is `canonicalFolder`). A path named plainly below the folder (written as
// `folder` or as `canonicalFolder`, without "..") is checked part by part as
// above; any other is resolved in full. No value when it lies outside.
std::optional<fs::path> resolveInsideFolder(const fs::path& folder, const fs::path& canonicalFolder,
                                            const fs::path& path);

// Makes `folder` and its missing parents readable by their owner only (0700).
// Folders that exist already keep their mode. False when it cannot be made.
bool createPrivateDirectories(const fs::path& folder);

// Writes `data` to `path` atomically: a temporary file (temporaryPattern),
// flushed, then renamed over the target. The file is readable by its owner only
// (0600); missing folders are made as createPrivateDirectories makes them.
// Returns false (and leaves the target untouched) on failure.
bool writeFileAtomically(const fs::path& path, const std::string& data);
// Puts the finished file `from` in place of `path` the way writeFileAtomically
// puts its temporary there: made readable by its owner only, flushed to the
// disk, then renamed over the target. When the two lie on different file
// systems, `from` is copied to a temporary on the target's (as
// writeFileAtomically makes it), which is renamed so, and `from` is removed
// then. Unlike writeFileAtomically it makes no missing folders. False on
// failure: the target is untouched and `from` stays where it was, though it
// may be owner-only by then.
bool moveFileAtomically(const fs::path& from, const fs::path& path);

// Writes all `size` bytes at `data` to the open file `fd`, again after an
// interrupted or partial write. False when a write fails.
bool writeAll(int fd, const char* data, std::size_t size);

// A name pattern for mkstemp or mkdtemp: a temporary that will be renamed to
// `target`. It lies in the running app's tmp folder when that is on the same
// file system as `target`'s folder (so that the rename is one step and a kill
// leaves nothing half-written among the user's files), else beside `target`.
// The name carries this process's id: a sandbox, when it opens, removes the
// temporaries in its tmp folder whose process has ended.
std::string temporaryPattern(const fs::path& target);
// Moves the file `from`, which lies on the file system of `near`'s folder, to
// a new temporary name made by temporaryPattern(near): out of its folder's
// listing, and one rename away from `near`. The temporary's path; none, and
// `from` as it was, when the name cannot be made or the rename fails.
std::optional<fs::path> moveToTemporary(const fs::path& from, const fs::path& near);

// The whole file at `path`, read as readWholeFile (SmallFile.h) reads one with
// no cap; none when it is missing, a folder or cannot be read.
std::optional<std::string> readFile(const fs::path& path);

// Calls `entry` with the name and kind (a dirent d_type: DT_REG, DT_DIR,
// DT_LNK, DT_UNKNOWN...) of each entry of `folder` but "." and "..". The
// folder is read straight from its descriptor, in one buffer. False when it
// cannot be read.
bool forEachEntry(const fs::path& folder, const std::function<void(std::string_view, unsigned char)>& entry);

}  // namespace platform
