#pragma once
// The "excluded from backup" resource value of the sandbox's files and
// folders. The marks are kept in one store file of the sandbox (Library), since
// not every file system here keeps extended attributes; like user defaults, the
// store changes in memory and reaches its file at the end of the run-loop turn
// (see StoreFile).

#include <filesystem>
#include <string>

namespace platform {

// Marks (or unmarks) an existing item inside the app's sandbox. False, with a
// description in `error`, when the item is missing or outside the sandbox.
bool setExcludedFromBackup(const std::filesystem::path& item, bool excluded, std::string* error = nullptr);
bool isExcludedFromBackup(const std::filesystem::path& item);

}  // namespace platform
