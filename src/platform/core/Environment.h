#pragma once
// One running app's world: its run loop, sandbox, bundle, user defaults,
// notification centre, device, settings and the recorder of what a user would
// see. The host makes one per run; every test makes its own, so nothing leaks
// from one test to the next. The environment being constructed last is current.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "platform/core/RunLoop.h"

namespace platform {

class Sandbox;
class Bundle;
struct BundleInfo;
class UserDefaults;
class NotificationCenter;
class Device;
class Settings;
class Recorder;
class Localization;

struct EnvironmentOptions {
    std::filesystem::path home;    // the app's sandbox (created when missing)
    std::filesystem::path bundle;  // the read-only app bundle
    // The bundle's Info.json as read already (the host reads it once, to
    // check the bundle before the app starts); read from the bundle when none.
    std::shared_ptr<const BundleInfo> bundleInfo;
    RunLoop::ClockKind clock = RunLoop::ClockKind::Virtual;
    std::string device = "iphone6";  // a name from Device::profileNames()
};

class Environment {
public:
    explicit Environment(const EnvironmentOptions& options);
    ~Environment();
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

    static Environment& current();
    static bool hasCurrent();

    RunLoop& runLoop() { return *runLoop_; }
    Sandbox& sandbox() { return *sandbox_; }
    Bundle& bundle() { return *bundle_; }
    UserDefaults& defaults() { return *defaults_; }
    NotificationCenter& notifications() { return *notifications_; }
    Device& device() { return *device_; }
    Settings& settings() { return *settings_; }
    Recorder& recorder() { return *recorder_; }
    Localization& localization() { return *localization_; }

    // A per-environment object of type T, created on first use with T's default
    // constructor and destroyed with the environment, newest first. Simulators
    // and the system's process-wide objects live here.
    template <class T>
    T& service() {
        auto key = std::type_index(typeid(T));
        for (auto& s : services_)
            if (s.type == key) return *static_cast<T*>(s.object.get());
        auto object = std::make_shared<T>();
        T& ref = *object;
        services_.push_back({key, std::shared_ptr<void>(object)});
        return ref;
    }
    template <class T>
    bool hasService() const {
        auto key = std::type_index(typeid(T));
        for (auto& s : services_)
            if (s.type == key) return true;
        return false;
    }

private:
    struct ServiceSlot {
        std::type_index type;
        std::shared_ptr<void> object;
    };
    Environment* previous_ = nullptr;
    std::unique_ptr<RunLoop> runLoop_;
    std::unique_ptr<Recorder> recorder_;
    std::unique_ptr<Settings> settings_;
    std::unique_ptr<Sandbox> sandbox_;
    std::unique_ptr<Bundle> bundle_;
    std::unique_ptr<Device> device_;
    std::unique_ptr<UserDefaults> defaults_;
    std::unique_ptr<NotificationCenter> notifications_;
    std::unique_ptr<Localization> localization_;
    std::vector<ServiceSlot> services_;
};

}  // namespace platform
