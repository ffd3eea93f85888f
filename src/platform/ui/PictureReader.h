#pragma once
// The one reader of the bytes at a picture address that a page hands over
// (a picture the user picked, or one on the web), read in full:
// - an http or https address is fetched beside the main thread, with the
//   image loader's time-out and size cap (never waited for: the caller hears
//   the bytes later); an answer other than 2xx is no picture;
// - a file (an absolute path, or a file URL without a host) is read only from
//   the app's own folders for such files: Documents, Library/Caches and tmp,
//   with no ".." in the path and no link that leads out of its folder;
// - anything else (other schemes, relative paths, the bundle, the app's
//   stores in Library/Preferences) cannot be read.

#include <functional>
#include <optional>
#include <string>

#include "platform/net/Http.h"

namespace platform::ui {

// The bytes of the picture file at `address`, read at once; no value when
// they cannot be read, and none for a web address (readPictureBytesLater
// fetches those).
std::optional<std::string> readPictureBytes(const std::string& address);
// Any picture address: a web picture is fetched on a worker and `done` runs
// on the main run loop with its bytes; a file (or an address that cannot be
// read) is answered before this returns. The handle of a fetch under way
// cancels it (`done` is not called then).
HttpClient::Handle readPictureBytesLater(const std::string& address,
                                         std::function<void(std::optional<std::string>)> done);

}  // namespace platform::ui
