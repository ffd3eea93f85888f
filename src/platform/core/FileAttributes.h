#pragma once
// Extended attributes of files and folders, kept in the user namespace of the
// file system (a name is stored as "user." + name), so they stay with the item.

#include <filesystem>
#include <optional>
#include <string>

namespace platform {

// Sets attribute `name` of the item at `path`. Fails when nothing is at the
// path or the file system keeps no extended attributes; `error` then says why.
bool setExtendedAttribute(const std::filesystem::path& path, const std::string& name, const std::string& value,
                          std::string* error = nullptr);
std::optional<std::string> extendedAttribute(const std::filesystem::path& path, const std::string& name);

}  // namespace platform
