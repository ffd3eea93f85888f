#pragma once
// The one reader of the bytes at a picture address that a page hands over
// (a picture the user picked, or one on the web), read in full at once:
// - an http or https address is fetched and waited for, with the image
//   loader's time-out and size cap; an answer other than 2xx is no picture;
// - a file (an absolute path, or a file URL without a host) is read only from
//   the app's own folders for such files: Documents, Library/Caches and tmp,
//   with no ".." in the path and no link that leads out of its folder;
// - anything else (other schemes, relative paths, the bundle, the app's
//   stores in Library/Preferences) cannot be read.

#include <optional>
#include <string>

namespace platform::ui {

// The bytes at `address`; no value when they cannot be read.
std::optional<std::string> readPictureBytes(const std::string& address);

}  // namespace platform::ui
