#pragma once
// The zip reader of downloaded books, over minizip: open an archive, extract
// every entry into a folder, close. Extraction refuses the whole archive when
// an entry would land outside the folder (an absolute name, "..") or is a
// link, when an entry is encrypted, or when its data fails its checksum.

#include <filesystem>
#include <string>

namespace tovimar::reading {

class ZipArchive {
public:
    ZipArchive() = default;
    ~ZipArchive();
    ZipArchive(const ZipArchive&) = delete;
    ZipArchive& operator=(const ZipArchive&) = delete;

    // False when the path names no readable zip archive (a folder included).
    bool open(const std::filesystem::path& path);
    // Extracts every entry below `folder` (which must exist, new and empty: its
    // contents are not checked for links), making sub-folders
    // as needed and overwriting files that exist. False on the first entry that
    // is refused or cannot be written; what was written before stays.
    bool extractTo(const std::filesystem::path& folder);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

private:
    bool extractCurrent(const std::filesystem::path& folder);
    void* handle_ = nullptr;
    std::filesystem::path lastFolder_;  // the folder the last file went into, made already
};

}  // namespace tovimar::reading
