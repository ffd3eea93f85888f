#pragma once
// The device's free storage, as the app's files see it: the free bytes of the
// file system that holds a file, to an unprivileged writer. The host and the
// tests may give the device less room than this machine has: from then on the
// free storage is that figure less what the app's home has grown by since
// (what the app writes fills it, what it removes frees it again), whatever
// else the machine writes. Storage that fails for want of room (StorageFaults)
// has no more than the fault leaves. An environment service.

#include <filesystem>
#include <optional>

namespace platform {

class DeviceStorage {
public:
    static DeviceStorage& current();

    // The free bytes for a file at `file`; none when they cannot be read.
    std::optional<double> freeBytes(const std::filesystem::path& file) const;
    // The device has `bytes` free now; none: this machine's own figure again.
    void setFreeBytes(std::optional<double> bytes);
    const std::optional<double>& simulatedFreeBytes() const { return free_; }

private:
    std::optional<double> free_;
    double homeBytesAtSet_ = 0;
};

}  // namespace platform
