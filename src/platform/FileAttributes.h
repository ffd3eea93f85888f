#pragma once
// Marks on files and folders: the "excluded from backup" resource value and
// extended attributes. Both are kept as extended attributes in the user
// namespace of the file system, so they stay with the item and a backup tool
// can read them.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Sets or clears the resource value that excludes `path` from backup (the
// attribute "user.excluded-from-backup"). Fails when nothing is at the path or
// the file system keeps no extended attributes; `error` then says why.
bool setExcludedFromBackup(const std::filesystem::path& path, bool excluded, std::string* error = nullptr);
bool isExcludedFromBackup(const std::filesystem::path& path);

// Extended attribute `name` of the item at `path`, stored as "user." + name.
bool setExtendedAttribute(const std::filesystem::path& path, const std::string& name, const std::string& value,
                          std::string* error = nullptr);
std::optional<std::string> extendedAttribute(const std::filesystem::path& path, const std::string& name);

}  // namespace platform
