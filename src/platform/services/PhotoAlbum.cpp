/*
 * Keeps album assets as files named IMG_NNNN.EXT in the sandbox folder, with no separate index.
 * assets() rescans the folder each time, takes each number from the file name and rebuilds the
 * asset URL from that number and the extension. Saving picks the number after the highest one on
 * disk and writes through add(). The public save calls report through a completion posted to the
 * main run loop. writeImage() is the shared path for images. importFile() returns the existing
 * asset when the path resolves to a file already in the album.
 */
#include "platform/services/PhotoAlbum.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "platform/core/Environment.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"
#include "platform/ui/Image.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

std::string upper(std::string s) {
    // The cast to unsigned char keeps toupper defined for bytes above 127.
    for (auto& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// Example: "clip.mov" gives "MOV". A name with no extension gives "".
std::string extensionOf(const fs::path& file) {
    std::string ext = file.extension().string();
    if (!ext.empty() && ext[0] == '.') ext.erase(0, 1);
    return upper(ext);
}

// The asset id that belongs to file number n (a fixed-shape identifier).
std::string idForNumber(int n) {
    // The number is zero-padded to 12 digits in the last group, e.g. 7 becomes
    // "00000000-0000-0000-0000-000000000007". fileNumber caps numbers at eight digits, so the
    // 48-byte buffer is far from full.
    char buf[48];
    std::snprintf(buf, sizeof buf, "00000000-0000-0000-0000-%012d", n);
    return buf;
}

std::string assetUrl(int n, const std::string& ext) {
    return "assets-library://asset/asset." + ext + "?id=" + idForNumber(n) + "&ext=" + ext;
}

// The number of an album file named IMG_NNNN.EXT, or 0.
int fileNumber(const std::string& name) {
    // "IMG_1.JPG" is the shortest name accepted (9 chars). A dot right after "IMG_" means there
    // are no digits.
    if (name.size() < 9 || name.compare(0, 4, "IMG_") != 0) return 0;
    auto dot = name.find('.', 4);
    if (dot == std::string::npos || dot == 4) return 0;
    int n = 0;
    // The digits run up to the first dot. Example: "IMG_0012.JPG" gives 12, and "IMG_12a.JPG"
    // gives 0. The check before each multiply allows at most eight digits (99999999), so the int
    // cannot overflow. "IMG_0000.JPG" gives 0 and is treated as not an album file.
    for (std::size_t i = 4; i < dot; ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i])) || n > 9999999) return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n;
}

// Looks at the leading bytes: the start of the PNG signature, "GIF", or "BM". Anything else,
// including empty data, is taken as JPEG.
std::string imageExtension(const std::string& bytes) {
    if (bytes.size() >= 4 && bytes.compare(0, 4, "\x89PNG") == 0) return "PNG";
    if (bytes.size() >= 3 && bytes.compare(0, 3, "GIF") == 0) return "GIF";
    if (bytes.size() >= 2 && bytes.compare(0, 2, "BM") == 0) return "BMP";
    return "JPG";
}

std::optional<std::string> imageBytes(const ui::Image& image) {
    // In-memory data wins over the path. Otherwise the result is whatever readFile gives for that
    // path.
    if (image.data) return *image.data;
    if (!image.path.empty()) return readFile(image.path);
    return std::nullopt;
}

// Compared with the upper-cased extension, so "clip.mov" and "clip.MOV" both count as movies.
const char* kMovieExtensions[] = {"MOV", "MP4", "M4V", "3GP"};

}  // namespace

PhotoAlbum::PhotoAlbum() = default;

PhotoAlbum& PhotoAlbum::current() { return Environment::current().service<PhotoAlbum>(); }

fs::path PhotoAlbum::folder() const { return Sandbox::current().home() / "Media" / "DCIM" / "100MEDIA"; }

bool PhotoAlbum::isMovieFile(const fs::path& file) {
    std::string ext = extensionOf(file);
    return std::any_of(std::begin(kMovieExtensions), std::end(kMovieExtensions),
                       [&](const char* m) { return ext == m; });
}

int PhotoAlbum::nextNumber() const {
    int highest = 0;
    std::error_code ec;
    // A missing folder starts numbering at 1. Gaps are never reused: files 1 and 5 give 6.
    if (!fs::is_directory(folder(), ec)) return 1;
    for (const auto& entry : fs::directory_iterator(folder(), ec))
        highest = std::max(highest, fileNumber(entry.path().filename().string()));
    return highest + 1;
}

std::optional<PhotoAsset> PhotoAlbum::add(const std::string& bytes, const std::string& extension, bool theUsersOwn) {
    // Folders are created only for the app's own writes. The user's files go through files::arrive
    // instead.
    if (!theUsersOwn) files::makeFolders(folder(), 0777);
    int n = nextNumber();
    char name[32];
    // %04d pads to at least four digits, so 12 gives "IMG_0012." and 12345 gives "IMG_12345.". The
    // extension is appended as given.
    std::snprintf(name, sizeof name, "IMG_%04d.", n);
    PhotoAsset asset;
    asset.fileName = name + extension;
    asset.file = folder() / asset.fileName;
    asset.url = assetUrl(n, extension);
    asset.isVideo = isMovieFile(asset.file);
    const bool written = theUsersOwn ? files::arrive(asset.file, bytes) : writeFileAtomically(asset.file, bytes);
    if (!written) {
        debugLog("the photo album could not write %s", asset.fileName.c_str());
        return std::nullopt;
    }
    record("album", "saved " + asset.fileName);
    return asset;
}

std::optional<std::string> PhotoAlbum::writeImage(const ui::Image& image, std::optional<std::string>* url) {
    auto bytes = imageBytes(image);
    // Checked in this order: simulated refusal, then missing data, then the write. `url` is set
    // only on success.
    if (writesFail_) return "The album refused the image";
    if (!bytes) return "The image has no data";
    auto asset = add(*bytes, imageExtension(*bytes));
    if (!asset) return "The image could not be written";
    if (url) *url = asset->url;
    return std::nullopt;
}

std::optional<std::string> PhotoAlbum::saveImageNow(const ui::Image& image) { return writeImage(image, nullptr); }

// The orientation is ignored. The write happens now, even without a completion. Only the report,
// error or URL, waits for a later main-loop turn.
void PhotoAlbum::writeImageToSavedPhotosAlbum(const ui::Image& image, int, AssetCompletion completion) {
    std::optional<std::string> url;
    const auto error = writeImage(image, &url);
    if (!completion) return;
    RunLoop::main().post([completion = std::move(completion), url, error] { completion(url, error); });
}

void PhotoAlbum::saveImage(const ui::Image& image, Completion completion) {
    writeImageToSavedPhotosAlbum(image, 0, [completion = std::move(completion)](auto, auto error) {
        if (completion) completion(error);
    });
}

// Only the extension and the existence of a regular file are checked; the contents are not read.
bool PhotoAlbum::videoAtPathIsCompatibleWithSavedPhotosAlbum(const fs::path& file) const {
    std::error_code ec;
    return isMovieFile(file) && fs::is_regular_file(file, ec);
}

// Same order of checks as writeImage. A read failure and a write failure give the same message.
void PhotoAlbum::saveVideoAtPathToSavedPhotosAlbum(const fs::path& file, Completion completion) {
    std::optional<std::string> error;
    if (writesFail_) {
        error = "The album refused the video";
    } else if (!videoAtPathIsCompatibleWithSavedPhotosAlbum(file)) {
        error = "The video cannot be saved to the album";
    } else {
        auto bytes = readFile(file);
        if (!bytes || !add(*bytes, extensionOf(file))) error = "The video could not be written";
    }
    if (!completion) return;
    RunLoop::main().post([completion = std::move(completion), error] { completion(error); });
}

// Each lookup rescans the folder through assets().
std::optional<PhotoAsset> PhotoAlbum::assetWithUrl(const std::string& url) const {
    for (auto& asset : assets())
        if (asset.url == url) return asset;
    return std::nullopt;
}

void PhotoAlbum::assetForURL(const std::string& url, std::function<void(const PhotoAsset&)> result,
                             std::function<void(const std::string&)> failure) {
    // The lookup happens now. Only the result is delivered on a later turn, so an asset added in
    // between is not seen.
    auto asset = assetWithUrl(url);
    RunLoop::main().post([asset, result = std::move(result), failure = std::move(failure)] {
        if (asset) {
            if (result) result(*asset);
        } else if (failure) {
            failure("No asset has this URL");
        }
    });
}

std::vector<PhotoAsset> PhotoAlbum::assets() const {
    std::vector<std::pair<int, PhotoAsset>> found;
    std::error_code ec;
    if (!fs::is_directory(folder(), ec)) return {};
    for (const auto& entry : fs::directory_iterator(folder(), ec)) {
        std::string name = entry.path().filename().string();
        int n = fileNumber(name);
        // Files without a valid number, and entries that are not regular files, are left out.
        if (n == 0 || !entry.is_regular_file(ec)) continue;
        PhotoAsset asset;
        asset.fileName = name;
        asset.file = entry.path();
        asset.url = assetUrl(n, extensionOf(entry.path()));
        asset.isVideo = isMovieFile(entry.path());
        found.emplace_back(n, std::move(asset));
    }
    // Sorted by file number, not by name or file time.
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<PhotoAsset> list;
    for (auto& [n, asset] : found) list.push_back(std::move(asset));
    return list;
}

std::optional<PhotoAsset> PhotoAlbum::importFile(const fs::path& file) {
    std::error_code ec;
    // weakly_canonical lets a relative path, or one using "..", match an album file. A match
    // returns that asset without copying the file.
    auto canonical = fs::weakly_canonical(file, ec);
    for (auto& asset : assets())
        if (fs::weakly_canonical(asset.file, ec) == canonical) return asset;
    auto bytes = readFile(file);
    if (!bytes) return std::nullopt;
    std::string ext = extensionOf(file);
    // isMovieFile looks only at the extension, so a file without one gets an image extension taken
    // from its leading bytes.
    if (ext.empty()) ext = isMovieFile(file) ? "MOV" : imageExtension(*bytes);
    return add(*bytes, ext, true);
}

}  // namespace platform
