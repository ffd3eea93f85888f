#include "platform/core/Environment.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/NotificationCenter.h"
#include "platform/core/Recorder.h"
#include "platform/core/Sandbox.h"
#include "platform/core/Settings.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Device.h"
#include "platform/text/Localization.h"

namespace platform {

namespace {
Environment* g_current = nullptr;
}  // namespace

Environment::Environment(const EnvironmentOptions& options) {
    previous_ = g_current;
    g_current = this;
    runLoop_ = std::make_unique<RunLoop>(options.clock);
    recorder_ = std::make_unique<Recorder>();
    sandbox_ = std::make_unique<Sandbox>(options.home);
    bundle_ = options.bundleInfo ? std::make_unique<Bundle>(options.bundle, options.bundleInfo)
                                 : std::make_unique<Bundle>(options.bundle);
    settings_ = std::make_unique<Settings>();
    settings_->loadFile(sandbox_->library() / "settings.json");
    device_ = std::make_unique<Device>(options.device);
    defaults_ = std::make_unique<UserDefaults>(sandbox_->preferences() / bundle_->defaultsFileName(), runLoop_.get());
    notifications_ = std::make_unique<NotificationCenter>();
    localization_ = std::make_unique<Localization>();
    localization_->load(bundle_->root(), device_->preferredLanguages());
}

Environment::~Environment() {
    // Pending calls first, while everything they hold can still reach the
    // environment; then services, newest first: they may still use the core
    // objects. A service taken out of the list is destroyed outside it, so a
    // destructor that asks for another service never sees the list change under it.
    runLoop_->discardPending();
    while (!services_.empty()) {
        ServiceSlot slot = std::move(services_.back());
        services_.pop_back();
        slot.object.reset();
    }
    runLoop_->discardPending();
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
