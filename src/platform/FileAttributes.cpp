/*
 * Keeps named marks on files as extended attributes in the user namespace, through the xattr
 * calls. The backup-exclusion flag is one such attribute, holding "1", and clearing it removes the
 * attribute. Failures can report the errno text through an optional error string.
 */
#include "platform/FileAttributes.h"

#include <sys/xattr.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

constexpr const char* kExcludedFromBackup = "excluded-from-backup";

std::string userName(const std::string& name) { return "user." + name; }

// Always returns false, so callers can end with return fail(...).
bool fail(std::string* error, int code) {
    if (error) *error = std::strerror(code);
    return false;
}

}  // namespace

bool setExtendedAttribute(const std::filesystem::path& path, const std::string& name, const std::string& value,
                          std::string* error) {
    if (::setxattr(path.c_str(), userName(name).c_str(), value.data(), value.size(), 0) != 0)
        return fail(error, errno);
    return true;
}

std::optional<std::string> extendedAttribute(const std::filesystem::path& path, const std::string& name) {
    std::string key = userName(name);
    // The first call passes no buffer and asks only for the value's size.
    ssize_t size = ::getxattr(path.c_str(), key.c_str(), nullptr, 0);
    if (size < 0) return std::nullopt;
    std::vector<char> buffer(static_cast<std::size_t>(size) + 1);
    // The length comes from this call's result, not from the buffer, which has one spare byte.
    size = ::getxattr(path.c_str(), key.c_str(), buffer.data(), buffer.size());
    if (size < 0) return std::nullopt;
    return std::string(buffer.data(), static_cast<std::size_t>(size));
}

bool setExcludedFromBackup(const std::filesystem::path& path, bool excluded, std::string* error) {
    if (excluded) return setExtendedAttribute(path, kExcludedFromBackup, "1", error);
    // Removing an attribute that is not there (ENODATA) counts as success.
    if (::removexattr(path.c_str(), userName(kExcludedFromBackup).c_str()) != 0 && errno != ENODATA)
        return fail(error, errno);
    return true;
}

bool isExcludedFromBackup(const std::filesystem::path& path) {
    auto value = extendedAttribute(path, kExcludedFromBackup);
    return value && *value == "1";
}

}  // namespace platform
