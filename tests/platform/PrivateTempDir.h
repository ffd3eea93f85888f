#pragma once
// A fresh folder under the system's temporary directory, made by mkdtemp (so
// its owner's alone) and named by its canonical path, removed with everything
// in it when the test ends.

#include <filesystem>
#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace tovimar::test {

class PrivateTempDir {
public:
    PrivateTempDir() {
        std::string pattern = (std::filesystem::temp_directory_path() / "tovimar-test-XXXXXX").string();
        if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary folder");
        path_ = std::filesystem::canonical(pattern);
    }
    ~PrivateTempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace tovimar::test
