#pragma once
// A folder nothing may be written in, for tests, even by the superuser: while
// a ReadOnlyFolder lives, the folder (made when missing) is readable and
// searchable by its owner only (0500), and the calling thread works without
// the capability that lets the superuser write past a folder's mode
// (CAP_DAC_OVERRIDE), as an app on a device runs. Other threads keep theirs.
// The folder's mode and the capability come back after.

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>

namespace tovimar::test {

class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        namespace fs = std::filesystem;
        fs::create_directories(folder_);
        mode_ = fs::status(folder_).permissions();
        fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
        hadOverride_ = setOverride(false);
    }
    ~ReadOnlyFolder() {
        if (hadOverride_) setOverride(true);
        std::error_code ec;
        std::filesystem::permissions(folder_, mode_, ec);
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

private:
    // Sets whether the calling thread's effective capabilities hold
    // CAP_DAC_OVERRIDE; whether they held it before.
    static bool setOverride(bool on) {
        __user_cap_header_struct header{_LINUX_CAPABILITY_VERSION_3, 0};
        __user_cap_data_struct data[_LINUX_CAPABILITY_U32S_3]{};
        if (::syscall(SYS_capget, &header, data) != 0) return false;
        constexpr unsigned bit = 1u << CAP_DAC_OVERRIDE;
        const bool held = (data[0].effective & bit) != 0;
        data[0].effective = on ? (data[0].effective | (data[0].permitted & bit)) : (data[0].effective & ~bit);
        ::syscall(SYS_capset, &header, data);
        return held;
    }

    std::filesystem::path folder_;
    std::filesystem::perms mode_ = std::filesystem::perms::owner_all;
    bool hadOverride_ = false;
};

}  // namespace tovimar::test
