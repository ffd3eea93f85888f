#pragma once
// A running app's world without the app: a platform environment on temporary
// home and bundle folders, with the virtual clock and a chosen device. Enough
// for the shared helpers, which read the sandbox, the defaults and the device.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/core/Environment.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "support/TempFiles.h"

namespace tovimar::test {

class AppWorld {
public:
    explicit AppWorld(const std::string& device = "iphone6") {
        writeFile(bundle_.path() / "Info.json",
                  R"({"CFBundleName":"Helpers","CFBundleIdentifier":"com.example.helpers"})");
        platform::EnvironmentOptions options;
        options.home = home_.path() / "home";
        options.bundle = bundle_.path();
        options.clock = platform::RunLoop::ClockKind::Virtual;
        options.device = device;
        env_ = std::make_unique<platform::Environment>(options);
    }

    platform::Environment& env() { return *env_; }
    // Runs the main run loop (answers of loopback servers arrive on it) until
    // `done` answers true, at most `realSeconds`; whether it did.
    bool waitFor(const std::function<bool()>& done, double realSeconds = 30) {
        return env_->runLoop().runUntil(done, realSeconds);
    }
    platform::UserDefaults& defaults() { return env_->defaults(); }
    std::filesystem::path home() const { return home_.path() / "home"; }
    const std::filesystem::path& bundle() const { return bundle_.path(); }

private:
    TempDir home_{"tovimar-common-home"};
    TempDir bundle_{"tovimar-common-bundle"};
    std::unique_ptr<platform::Environment> env_;
};

}  // namespace tovimar::test
