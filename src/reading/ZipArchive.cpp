/*
 * Unpacks a zip archive into a folder through minizip. open keeps the archive's size, which later
 * caps each entry's compressed size when the inflation ratio is checked. extractTo walks the
 * entries in archive order and hands each one to extractCurrent, which refuses unsafe names,
 * links, encrypted entries and oversized ones, then streams the data into a new file while
 * counting bytes against the limits. The inflated_ total and the last-made folder are shared
 * across the entries of one extraction, and the first failure ends it.
 */
#include "reading/ZipArchive.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"
#include "reading/BookPaths.h"

namespace tovimar::reading {

namespace fs = std::filesystem;

namespace {

// The Unix file type bits, which zip keeps in the upper 16 bits of an entry's external attributes.
constexpr unsigned long kUnixTypeMask = 0170000;
// The file type value for a symbolic link.
constexpr unsigned long kUnixLink = 0120000;

}  // namespace

ZipArchive::~ZipArchive() { close(); }

bool ZipArchive::open(const fs::path& path) {
    // Opening again first releases any archive that is already open.
    close();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    archiveBytes_ = fs::file_size(path, ec);
    if (ec) return false;
    handle_ = unzOpen64(path.c_str());
    return handle_ != nullptr;
}

void ZipArchive::close() {
    if (handle_) unzClose(static_cast<unzFile>(handle_));
    handle_ = nullptr;
}

bool ZipArchive::extractTo(const fs::path& folder, const ZipLimits& limits) {
    if (!handle_) return false;
    auto zip = static_cast<unzFile>(handle_);
    // Both are reset so that counts and the folder cache never carry over from an earlier
    // extraction.
    lastFolder_.clear();
    inflated_ = 0;
    int status = unzGoToFirstFile(zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(zip))
        if (!extractCurrent(folder, limits)) return false;
    // The loop also stops on a read error; only reaching the end of the list counts as success.
    return status == UNZ_END_OF_LIST_OF_FILE;
}

bool ZipArchive::extractCurrent(const fs::path& folder, const ZipLimits& limits) {
    auto zip = static_cast<unzFile>(handle_);
    unz_file_info64 info{};
    // This first call only learns the name's length; the second fills a buffer one byte longer,
    // for the terminator.
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    std::vector<char> nameBuffer(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, nameBuffer.data(), static_cast<uLong>(nameBuffer.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
        return false;
    std::string name(nameBuffer.data(), info.size_filename);

    auto relative = archiveEntryPath(name);
    bool link = ((info.external_fa >> 16) & kUnixTypeMask) == kUnixLink;
    bool encrypted = (info.flag & 1) != 0;
    // The remaining allowance is clamped so it cannot wrap below zero: with a limit of 100 MB and
    // 90 MB already inflated, an entry declaring 20 MB is refused.
    bool tooLarge = info.uncompressed_size > limits.maxTotalBytes - std::min(inflated_, limits.maxTotalBytes);
    if (!relative || link || encrypted || tooLarge) {
        platform::debugLog("zip: entry refused (%s)", !relative ? "its name leaves the folder"
                                                      : link    ? "a link"
                                                      : encrypted ? "encrypted"
                                                                  : "it declares more than the size limit");
        return false;
    }
    // The folder is new and no entry makes a link, so the name alone keeps the
    // target inside it; O_NOFOLLOW stands guard all the same.
    fs::path target = folder / *relative;
    std::error_code ec;
    // A name ending in '/' is a folder entry and has no data.
    if (name.back() == '/') {
        platform::files::makeFolders(target, 0777);
        return fs::is_directory(target, ec);
    }
    // Consecutive files in the same folder skip the makeFolders call.
    if (target.parent_path() != lastFolder_) {
        platform::files::makeFolders(target.parent_path(), 0777);
        lastFolder_ = target.parent_path();
    }
    int fd = platform::files::create(target, O_WRONLY | O_TRUNC | O_NOFOLLOW, 0644);
    if (fd < 0) return false;
    bool ok = unzOpenCurrentFile(zip) == UNZ_OK;
    // The ratio is taken over the compressed bytes the archive can hold at
    // most, so a header that overstates them buys nothing.
    double compressed = static_cast<double>(std::max<std::uint64_t>(
        1, std::min<std::uint64_t>(info.compressed_size, archiveBytes_)));
    std::uint64_t entryBytes = 0;
    std::vector<char> buffer(64 * 1024);
    while (ok) {
        int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        // Zero marks the end of the entry; a negative value is a read error.
        if (n == 0) break;
        if (n < 0) {
            ok = false;
            break;
        }
        entryBytes += static_cast<std::uint64_t>(n);
        inflated_ += static_cast<std::uint64_t>(n);
        // With ratio 100 and 20,000 compressed bytes, the entry is stopped once it passes both the
        // 1 MiB grace and 2,000,000 bytes.
        if (inflated_ > limits.maxTotalBytes ||
            (entryBytes > ZipLimits::kRatioGraceBytes &&
             static_cast<double>(entryBytes) > limits.maxEntryRatio * compressed)) {
            platform::debugLog("zip: entry refused (it inflates past the size limits)");
            ok = false;
            break;
        }
        ok = platform::files::write(fd, buffer.data(), static_cast<std::size_t>(n));
    }
    // Closing the entry checks its checksum once all of it was read.
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    // A failed close counts as a failed write, because buffered data may be lost.
    if (!platform::files::close(fd)) ok = false;
    return ok;
}

}  // namespace tovimar::reading
