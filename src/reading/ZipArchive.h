#pragma once
// The zip reader of downloaded books, over minizip: open an archive, extract
// every entry into a folder, close. Extraction refuses the whole archive when
// an entry would land outside the folder (an absolute name, "..") or is a
// link, when an entry is encrypted, when its data fails its checksum, or when
// inflating would pass the size limits (a small archive can hold gigabytes).

#include <cstdint>
#include <filesystem>
#include <string>

namespace tovimar::reading {

// How much an extraction may write. Both limits count the bytes as they are
// actually inflated; an entry that declares more than the total is refused
// before any of it is written.
struct ZipLimits {
    std::uint64_t maxTotalBytes;  // all entries together
    // Inflated bytes per compressed byte of one entry, checked once the entry
    // has inflated more than kRatioGraceBytes (small files of one repeated
    // byte compress far better than this and harm nothing).
    double maxEntryRatio;
    static constexpr std::uint64_t kRatioGraceBytes = 1u << 20;
};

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
    // as needed and overwriting files that exist, within `limits`. False on the
    // first entry that is refused, passes a limit or cannot be written; what was
    // written before stays.
    bool extractTo(const std::filesystem::path& folder, const ZipLimits& limits);
    void close();
    bool isOpen() const { return handle_ != nullptr; }

private:
    bool extractCurrent(const std::filesystem::path& folder, const ZipLimits& limits);
    void* handle_ = nullptr;
    std::uint64_t archiveBytes_ = 0;
    std::uint64_t inflated_ = 0;  // bytes written by this extraction so far
    std::filesystem::path lastFolder_;  // the folder the last file went into, made already
};

}  // namespace tovimar::reading
