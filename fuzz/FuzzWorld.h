#pragma once
// A platform environment for the fuzz targets that need one: a temporary home
// and an almost empty bundle, made on first use, on the virtual clock, and
// removed when the process ends.

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/core/Environment.h"
#include "platform/core/Settings.h"

namespace fuzz {

namespace fs = std::filesystem;

class World {
public:
    // `settings`: overrides of the running app's settings, set once it runs.
    explicit World(const std::string& name, const std::map<std::string, std::string>& settings = {}) {
        base_ = fs::temp_directory_path() / ("tovimar-fuzz-" + name + "-" + std::to_string(::getpid()));
        fs::create_directories(base_ / "App.bundle" / "www");
        std::ofstream(base_ / "App.bundle" / "Info.json")
            << R"({"CFBundleName":"Fuzz","CFBundleIdentifier":"com.tovimar.fuzz"})";
        platform::EnvironmentOptions o;
        o.home = base_ / "home";
        o.bundle = base_ / "App.bundle";
        o.clock = platform::RunLoop::ClockKind::Virtual;
        env_ = std::make_unique<platform::Environment>(o);
        for (const auto& [key, value] : settings) env_->settings().set(key, value);
    }
    ~World() {
        env_.reset();
        std::error_code ec;
        fs::remove_all(base_, ec);
    }
    World(const World&) = delete;
    World& operator=(const World&) = delete;

    platform::Environment& env() { return *env_; }
    // A file of the scratch folder, outside the sandbox.
    fs::path scratchFile(const std::string& name) const { return base_ / name; }
    void write(const fs::path& file, const std::uint8_t* data, std::size_t size) const {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }

private:
    fs::path base_;
    std::unique_ptr<platform::Environment> env_;
};

inline void check(bool condition) {
    if (!condition) std::abort();
}

}  // namespace fuzz
