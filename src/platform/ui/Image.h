#pragma once
// Images: from the bundle by name, from a file, or from encoded bytes.

#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Geometry.h"

namespace platform::ui {

// natural size in points (pixels divided by the @2x/@3x scale of its file name).
struct Image {
    std::string name;   // bundle name or file name
    std::string path;   // the file, when it came from one
    Size size;
    double scale = 1;
    std::shared_ptr<const std::string> data;  // encoded bytes when made from data

    // Looks the name up in the bundle root, then in www/; tries name@2x and @3x
    // variants of a name without them. No value when no such image exists.
    static std::optional<Image> named(const std::string& name);
    static std::optional<Image> fromFile(const std::string& path);
    // Decodes the size of PNG, JPEG, GIF or BMP bytes; no value when they are not an image.
    static std::optional<Image> fromData(const std::string& bytes, double scale = 1);
};

}  // namespace platform::ui
