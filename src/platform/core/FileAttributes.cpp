/*
 * Sets and reads extended attributes in the user namespace with the xattr calls. Setting can
 * report the errno text through an optional string. Reading returns none on any failure.
 */
#include "platform/core/FileAttributes.h"

#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/xattr.h>

namespace platform {

namespace {

std::string userName(const std::string& name) { return "user." + name; }

}  // namespace

bool setExtendedAttribute(const std::filesystem::path& path, const std::string& name, const std::string& value,
                          std::string* error) {
    if (::setxattr(path.c_str(), userName(name).c_str(), value.data(), value.size(), 0) != 0) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    return true;
}

std::optional<std::string> extendedAttribute(const std::filesystem::path& path, const std::string& name) {
    std::string key = userName(name);
    // Asks for the size first, then reads into a buffer one byte larger.
    ssize_t size = ::getxattr(path.c_str(), key.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    size = ::getxattr(path.c_str(), key.c_str(), buffer.data(), buffer.size());
    // If the value grew past the buffer between the two calls, this read fails and none is
    // returned.
    if (size < 0) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}

}  // namespace platform
