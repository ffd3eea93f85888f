#include "platform/ui/PictureReader.h"

#include <filesystem>
#include <system_error>

#include "platform/core/Sandbox.h"
#include "platform/net/Http.h"
#include "platform/net/Url.h"
#include "platform/ui/ImageLoader.h"

namespace platform::ui {

namespace {

namespace fs = std::filesystem;

// The file a path names, when it lies in one of the app's picture folders.
std::optional<fs::path> pictureFile(const std::string& path) {
    if (path.empty() || path.find('\0') != std::string::npos) return std::nullopt;
    fs::path file(path);
    if (!file.is_absolute()) return std::nullopt;
    for (const auto& part : file)
        if (part == ".." || part == ".") return std::nullopt;
    const auto& sandbox = Sandbox::current();
    for (const fs::path& folder : {sandbox.documents(), sandbox.caches(), sandbox.tmp()}) {
        std::error_code ec;
        fs::path canonical = fs::weakly_canonical(folder, ec);
        // The folder as the app names it, and as the file system resolves it.
        for (const fs::path& base : {folder, ec ? folder : canonical}) {
            fs::path relative = file.lexically_relative(base);
            if (relative.empty() || *relative.begin() == "..") continue;
            auto resolved = resolveInside(base, relative.string());
            if (resolved && fs::is_regular_file(*resolved, ec)) return resolved;
        }
    }
    return std::nullopt;
}

bool isWebPicture(const std::string& address) {
    auto url = Url::parse(address);
    return url && url->isWebUrl();
}

// The bytes of a web picture's answer: none for a failed one or one other than 2xx.
std::optional<std::string> webPictureBytes(const HttpResponse& response) {
    if (!response.ok()) return std::nullopt;
    return response.body;
}

// The bytes of a picture that is no web address.
std::optional<std::string> localPictureBytes(const std::string& address) {
    auto url = Url::parse(address);
    std::string path;
    if (url && url->isFileUrl()) {
        if (!url->host().empty() && asciiLower(url->host()) != "localhost") return std::nullopt;
        auto decoded = percentDecodeUtf8(url->rawPath());
        if (!decoded) return std::nullopt;
        path = *decoded;
    } else if (!address.empty() && address.front() == '/') {
        path = address;
    } else {
        return std::nullopt;
    }
    auto file = pictureFile(path);
    if (!file) return std::nullopt;
    return readFile(*file);
}

}  // namespace

std::optional<std::string> readPictureBytes(const std::string& address) {
    // (A web address is neither a file address nor a path: it reads as none.)
    return localPictureBytes(address);
}

HttpClient::Handle readPictureBytesLater(const std::string& address,
                                         std::function<void(std::optional<std::string>)> done) {
    if (!isWebPicture(address)) {
        done(localPictureBytes(address));
        return {};
    }
    return HttpClient::sendAsync(
        ImageLoader::imageRequest(address),
        [done = std::move(done)](const HttpResponse& response) { done(webPictureBytes(response)); });
}

}  // namespace platform::ui
