#include "platform/ui/Image.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <string>
#include <vector>

#include <fcntl.h>
#include <stb/stb_image.h>
#include <unistd.h>

#include "platform/core/Sandbox.h"
#include "platform/services/Device.h"
#include "platform/ui/View.h"

namespace platform::ui {

namespace {

// The "@2x" / "@3x" scale marker of a file name's stem ("icon@2x", "Default@2x~ipad"),
// or 0 when there is none.
int scaleMarker(const std::string& stem) {
    std::string s = stem;
    auto tilde = s.rfind('~');
    if (tilde != std::string::npos) s = s.substr(0, tilde);
    if (s.size() < 3 || s.back() != 'x') return 0;
    std::size_t i = s.size() - 1;
    std::size_t digitsEnd = i;
    while (i > 0 && std::isdigit(static_cast<unsigned char>(s[i - 1]))) --i;
    if (i == digitsEnd || i == 0 || s[i - 1] != '@') return 0;
    std::string digits = s.substr(i, digitsEnd - i);
    if (digits.size() > 2) return 0;
    int n = std::stoi(digits);
    return n >= 1 ? n : 0;
}

void splitName(const std::string& name, std::string& stem, std::string& ext) {
    auto slash = name.rfind('/');
    auto dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash) && dot > 0) {
        stem = name.substr(0, dot);
        ext = name.substr(dot);
    } else {
        stem = name;
        ext = "";
    }
}

// "name~ipad" + "@2x" -> "name@2x~ipad".
std::string withScale(const std::string& stem, int scale) {
    auto slash = stem.rfind('/');
    auto tilde = stem.rfind('~');
    std::string marker = "@" + std::to_string(scale) + "x";
    if (tilde != std::string::npos && (slash == std::string::npos || tilde > slash))
        return stem.substr(0, tilde) + marker + stem.substr(tilde);
    return stem + marker;
}

// File names to try for an image name, best first: the device's own scale, the
// plain name, then the other scales.
std::vector<std::string> candidates(const std::string& name, int deviceScale) {
    std::string stem, ext;
    splitName(name, stem, ext);
    if (ext.empty()) ext = ".png";
    if (scaleMarker(stem) != 0) return {stem + ext};  // the name already picks its scale
    std::vector<std::string> ordered;
    if (deviceScale > 1) ordered.push_back(withScale(stem, deviceScale) + ext);
    ordered.push_back(stem + ext);
    for (int s : {3, 2})
        if (s != deviceScale) ordered.push_back(withScale(stem, s) + ext);
    return ordered;
}

// The size of the image in a file, from its header: the file read through a
// plain descriptor (no stdio buffering or seeking back), as little of it as the
// format needs.
bool readImageInfo(const std::string& path, int& w, int& h, int& comp) {
    struct Reader {
        int fd = -1;
        bool ended = false;
    } reader;
    reader.fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (reader.fd < 0) return false;
    stbi_io_callbacks io{};
    io.read = [](void* user, char* data, int size) -> int {
        auto* r = static_cast<Reader*>(user);
        ssize_t n;
        do n = ::read(r->fd, data, static_cast<std::size_t>(size));
        while (n < 0 && errno == EINTR);
        if (n <= 0) {
            r->ended = true;
            return 0;
        }
        return static_cast<int>(n);
    };
    io.skip = [](void* user, int n) { ::lseek(static_cast<Reader*>(user)->fd, n, SEEK_CUR); };
    io.eof = [](void* user) -> int { return static_cast<Reader*>(user)->ended ? 1 : 0; };
    bool ok = stbi_info_from_callbacks(&io, &reader, &w, &h, &comp) != 0;
    ::close(reader.fd);
    return ok;
}

}  // namespace

std::optional<Image> Image::fromData(const std::string& bytes, double scale) {
    if (bytes.empty() || bytes.size() > static_cast<std::size_t>(INT_MAX)) return std::nullopt;
    int w = 0, h = 0, comp = 0;
    if (!stbi_info_from_memory(reinterpret_cast<const stbi_uc*>(bytes.data()), static_cast<int>(bytes.size()), &w, &h,
                               &comp))
        return std::nullopt;
    if (w <= 0 || h <= 0) return std::nullopt;
    if (!(scale > 0)) scale = 1;
    Image img;
    img.scale = scale;
    img.size = {w / scale, h / scale};
    img.data = std::make_shared<const std::string>(bytes);
    return img;
}

std::optional<Image> Image::fromFile(const std::string& path) {
    // Only the header is read: the size is all a file image needs until it is
    // drawn, and the bundle's images are looked up by the dozen at launch.
    int w = 0, h = 0, comp = 0;
    if (!readImageInfo(path, w, h, comp) || w <= 0 || h <= 0) return std::nullopt;
    std::string fileName = fs::path(path).filename().string();
    std::string stem, ext;
    splitName(fileName, stem, ext);
    int marker = scaleMarker(stem);
    double scale = marker > 0 ? marker : 1;
    Image img;
    img.scale = scale;
    img.size = {w / scale, h / scale};
    img.name = fileName;
    img.path = path;
    return img;
}

std::optional<Image> Image::named(const std::string& name) {
    if (name.empty()) return std::nullopt;
    const Bundle& bundle = Bundle::main();
    int deviceScale = static_cast<int>(Device::current().scale());
    auto names = candidates(name, deviceScale);
    for (const char* folder : {"", "www"}) {
        for (const auto& candidate : names) {
            // Most candidates do not exist: the folder's listing tells, without
            // a look-up of each (the file is kept inside the bundle).
            auto p = bundle.listedFile(candidate, folder);
            if (!p) continue;
            if (auto img = fromFile(p->string())) {
                img->name = name;
                return img;
            }
        }
    }
    return std::nullopt;
}

}  // namespace platform::ui
