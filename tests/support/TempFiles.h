#pragma once
// Temporary folders and whole-file reads and writes for tests.

#include <filesystem>
#include <string>

namespace tovimar::test {

namespace fs = std::filesystem;

// A fresh folder under the system's temporary folder, its owner's alone and
// named by its canonical path, removed with everything in it with the object.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "tovimar-test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const fs::path& path() const { return path_; }
    fs::path operator/(const std::string& name) const { return path_ / name; }

private:
    fs::path path_;
};

// Writes `content` to `path`, making its folders.
void writeFile(const fs::path& path, const std::string& content);
std::string readFileOrEmpty(const fs::path& path);

// The permission bits of `path` (07777 of its mode); 0xFFFF when it cannot be read.
unsigned modeOf(const fs::path& path);

}  // namespace tovimar::test
