#include "reading/ZipArchive.h"

#include <vector>

#include <fcntl.h>
#include <minizip/unzip.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/core/Log.h"
#include "reading/BookPaths.h"

namespace tovimar::reading {

namespace fs = std::filesystem;

namespace {

constexpr unsigned long kUnixTypeMask = 0170000;
constexpr unsigned long kUnixLink = 0120000;

// Writes all of `data` to `fd`; false on a failed or short write.
bool writeAll(int fd, const char* data, std::size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n <= 0) return false;
        data += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

ZipArchive::~ZipArchive() { close(); }

bool ZipArchive::open(const fs::path& path) {
    close();
    std::error_code ec;
    if (!fs::is_regular_file(path, ec)) return false;
    handle_ = unzOpen64(path.c_str());
    return handle_ != nullptr;
}

void ZipArchive::close() {
    if (handle_) unzClose(static_cast<unzFile>(handle_));
    handle_ = nullptr;
}

bool ZipArchive::extractTo(const fs::path& folder) {
    if (!handle_) return false;
    auto zip = static_cast<unzFile>(handle_);
    lastFolder_.clear();
    int status = unzGoToFirstFile(zip);
    for (; status == UNZ_OK; status = unzGoToNextFile(zip))
        if (!extractCurrent(folder)) return false;
    return status == UNZ_END_OF_LIST_OF_FILE;
}

bool ZipArchive::extractCurrent(const fs::path& folder) {
    auto zip = static_cast<unzFile>(handle_);
    unz_file_info64 info{};
    if (unzGetCurrentFileInfo64(zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    std::vector<char> nameBuffer(info.size_filename + 1, '\0');
    if (unzGetCurrentFileInfo64(zip, &info, nameBuffer.data(), static_cast<uLong>(nameBuffer.size()), nullptr, 0,
                                nullptr, 0) != UNZ_OK)
        return false;
    std::string name(nameBuffer.data(), info.size_filename);

    auto relative = archiveEntryPath(name);
    bool link = ((info.external_fa >> 16) & kUnixTypeMask) == kUnixLink;
    bool encrypted = (info.flag & 1) != 0;
    if (!relative || link || encrypted) {
        platform::debugLog("zip: entry refused (%s)", !relative ? "its name leaves the folder"
                                                      : link    ? "a link"
                                                                : "encrypted");
        return false;
    }
    // The folder is new and no entry makes a link, so the name alone keeps the
    // target inside it; O_NOFOLLOW stands guard all the same.
    fs::path target = folder / *relative;
    std::error_code ec;
    if (name.back() == '/') {
        fs::create_directories(target, ec);
        return fs::is_directory(target, ec);
    }
    if (target.parent_path() != lastFolder_) {
        fs::create_directories(target.parent_path(), ec);
        lastFolder_ = target.parent_path();
    }
    int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    bool ok = unzOpenCurrentFile(zip) == UNZ_OK;
    std::vector<char> buffer(64 * 1024);
    while (ok) {
        int n = unzReadCurrentFile(zip, buffer.data(), static_cast<unsigned>(buffer.size()));
        if (n == 0) break;
        ok = n > 0 && writeAll(fd, buffer.data(), static_cast<std::size_t>(n));
    }
    // Closing the entry checks its checksum once all of it was read.
    if (unzCloseCurrentFile(zip) != UNZ_OK) ok = false;
    if (::close(fd) != 0) ok = false;
    return ok;
}

}  // namespace tovimar::reading
