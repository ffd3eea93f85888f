#pragma once
// The device's photo album, kept in a folder of the sandbox (Media/DCIM/100MEDIA).
// Each asset is one file named IMG_0001.JPG, IMG_0002.MOV ... and is reached by
// its asset URL "assets-library://asset/asset.JPG?id=<id>&ext=JPG". Saving and
// looking up complete on a later turn of the main run loop, as the platform's
// photo library does. Assets are read back from the folder, so the album
// outlives a run of the app.

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"

namespace platform {

struct PhotoAsset {
    std::string url;       // the asset URL
    std::string fileName;  // "IMG_0001.JPG": the name of its default representation
    std::filesystem::path file;
    bool isVideo = false;
    // Representation of the asset: its URL (the asset URL) and its file name.
    const std::string& representationUrl() const { return url; }
    const std::string& filename() const { return fileName; }
};

class PhotoAlbum {
public:
    PhotoAlbum();
    static PhotoAlbum& current();

    std::filesystem::path folder() const;

    using AssetCompletion = std::function<void(std::optional<std::string> assetUrl, std::optional<std::string> error)>;
    using Completion = std::function<void(std::optional<std::string> error)>;

    // Writes an image as a new asset; the completion gets the asset URL or an error.
    void writeImageToSavedPhotosAlbum(const ui::Image& image, int orientation, AssetCompletion completion);
    // Saves an image (no asset URL is handed back).
    void saveImage(const ui::Image& image, Completion completion = {});
    // Saves an image at once, as the system's own save activity does: why it
    // could not be saved, none when it is in the album.
    std::optional<std::string> saveImageNow(const ui::Image& image);
    // Whether a movie file can go into the album (a movie format the album plays).
    bool videoAtPathIsCompatibleWithSavedPhotosAlbum(const std::filesystem::path& file) const;
    void saveVideoAtPathToSavedPhotosAlbum(const std::filesystem::path& file, Completion completion = {});
    // Looks an asset up by its URL: `result` with the asset, or `failure` with why.
    void assetForURL(const std::string& url, std::function<void(const PhotoAsset&)> result,
                     std::function<void(const std::string& error)> failure = {});

    // The assets in the album, oldest first.
    std::vector<PhotoAsset> assets() const;
    std::optional<PhotoAsset> assetWithUrl(const std::string& url) const;
    // The user's own pictures: puts a file into the album (unless it is an album
    // file already) and gives its asset. No value for a file that cannot be read.
    std::optional<PhotoAsset> importFile(const std::filesystem::path& file);

    // Simulates an album that refuses writes (no access, no space): every save
    // completes with an error.
    void setWritesFail(bool fail) { writesFail_ = fail; }

    // Whether a file name's extension is one of the movie formats the album keeps.
    static bool isMovieFile(const std::filesystem::path& file);

private:
    // Copies the bytes into the next IMG_NNNN file; no value when that fails.
    // What the app saves goes through the app's file calls (FileWrites.h),
    // where the device's storage may fail it; the user's own pictures, which
    // the library held before the app asked (`theUsersOwn`), do not.
    std::optional<PhotoAsset> add(const std::string& bytes, const std::string& extension, bool theUsersOwn = false);
    int nextNumber() const;
    // Writes an image into the album: why it could not, none when it did (and
    // `url` gets its asset's address).
    std::optional<std::string> writeImage(const ui::Image& image, std::optional<std::string>* url);
    bool writesFail_ = false;
};

}  // namespace platform
