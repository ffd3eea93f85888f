#pragma once
// The "excluded from backup" resource value of the sandbox's files and
// folders. The marks are kept in one file of the sandbox (Library), written
// atomically, since not every file system here keeps extended attributes.

#include <filesystem>
#include <string>

namespace platform {

// Marks (or unmarks) an existing item inside the app's sandbox. False, with a
// description in `error`, when the item is missing or outside the sandbox, or
// when the mark cannot be stored.
bool setExcludedFromBackup(const std::filesystem::path& item, bool excluded, std::string* error = nullptr);
bool isExcludedFromBackup(const std::filesystem::path& item);

}  // namespace platform
