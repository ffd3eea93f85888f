/*
 * Builds and tears down an app environment and tracks the current one in a file-wide pointer, so
 * environments nest like a stack. Constructing one makes it current and remembers the one before
 * it. Destroying it drops its services and restores that one. current() aborts when none is
 * running.
 */
#include "platform/Environment.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/Device.h"
#include "platform/Localization.h"
#include "platform/NotificationCenter.h"
#include "platform/Recorder.h"
#include "platform/Sandbox.h"
#include "platform/Settings.h"
#include "platform/UserDefaults.h"

namespace platform {

namespace {
Environment* g_current = nullptr;
}

Environment::Environment(const EnvironmentOptions& options) {
    // Saved so the destructor can make the outer environment current again.
    previous_ = g_current;
    g_current = this;
    runLoop_ = std::make_unique<RunLoop>(options.clock);
    recorder_ = std::make_unique<Recorder>();
    sandbox_ = std::make_unique<Sandbox>(options.home);
    bundle_ = std::make_unique<Bundle>(options.bundle);
    settings_ = std::make_unique<Settings>();
    settings_->loadFile(sandbox_->library() / "settings.json");
    device_ = std::make_unique<Device>(options.device);
    std::string id = bundle_->bundleIdentifier();
    // The defaults file is the bundle identifier plus ".json" in the preferences folder, so the
    // bundle must exist first.
    defaults_ = std::make_unique<UserDefaults>(sandbox_->preferences() / (id + ".json"));
    notifications_ = std::make_unique<NotificationCenter>();
    localization_ = std::make_unique<Localization>();
    localization_->load(bundle_->root(), device_->preferredLanguages());
}

Environment::~Environment() {
    // Services first, newest first: they may still use the core objects.
    while (!services_.empty()) services_.pop_back();
    // Restores only while this one is still current, so one destroyed out of order leaves the
    // pointer alone.
    if (g_current == this) g_current = previous_;
}

Environment& Environment::current() {
    if (!g_current) {
        std::fputs("no app environment is running\n", stderr);
        std::abort();
    }
    return *g_current;
}

bool Environment::hasCurrent() { return g_current != nullptr; }

}  // namespace platform
