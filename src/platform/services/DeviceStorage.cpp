#include "platform/services/DeviceStorage.h"

#include <algorithm>
#include <system_error>

#include "platform/core/Environment.h"
#include "platform/core/FileWrites.h"
#include "platform/core/Sandbox.h"

namespace platform {

namespace fs = std::filesystem;

namespace {

// The bytes of the regular files under the app's home (links not followed: a
// link to a file elsewhere takes none of the device's room). Read afresh at
// each ask; only a device given less room asks it, and a test's home is small.
double homeBytes() {
    double bytes = 0;
    std::error_code ec;
    const fs::path& home = Sandbox::current().home();
    for (fs::recursive_directory_iterator it(home, fs::directory_options::skip_permission_denied, ec), end;
         !ec && it != end; it.increment(ec)) {
        std::error_code fileError;
        if (fs::is_regular_file(it->symlink_status(fileError))) {
            const auto size = fs::file_size(it->path(), fileError);
            if (!fileError) bytes += static_cast<double>(size);
        }
    }
    return bytes;
}

}  // namespace

DeviceStorage& DeviceStorage::current() { return Environment::current().service<DeviceStorage>(); }

std::optional<double> DeviceStorage::freeBytes(const fs::path& file) const {
    // Storage that fails for want of room has what the fault leaves, at most.
    const auto faultRoom = StorageFaults::roomFor(file);
    auto capped = [&](double bytes) { return faultRoom ? std::min(bytes, static_cast<double>(*faultRoom)) : bytes; };
    if (free_) return capped(*free_ - (homeBytes() - homeBytesAtSet_));
    std::error_code ec;
    fs::space_info space = fs::space(file.parent_path(), ec);
    if (ec) return faultRoom ? std::optional<double>(static_cast<double>(*faultRoom)) : std::nullopt;
    return capped(static_cast<double>(space.available));
}

void DeviceStorage::setFreeBytes(std::optional<double> bytes) {
    free_ = bytes;
    homeBytesAtSet_ = bytes ? homeBytes() : 0;
}

}  // namespace platform
