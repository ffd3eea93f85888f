// Feeds any bytes to the two parses of the configuration file as the Documents
// copy: the application delegate's launch parse and the main screen's parse with
// its fence lists, geofence switch and region step. Neither may crash, read a
// fence list past its end, make a region for an incomplete fence, or store a
// value past the ceiling. Inputs go up to 1 MB: a small file whose entities
// expand a thousandfold (one seed has that shape) needs room to be found.

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/AppDelegate.h"
#include "app/ConfigurationReader.h"
#include "app/GeofenceRegions.h"
#include "app/MainViewController.h"
#include "app/main.h"
#include "notifications/Fences.h"
#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Location.h"
#include "platform/ui/Application.h"

namespace {

namespace fs = std::filesystem;

struct App {
    fs::path base;
    fs::path home;
    fs::path bundle;
    std::unique_ptr<platform::Environment> env;

    App() {
        base = fs::temp_directory_path() / ("tovimar-fuzz-configuration-" + std::to_string(::getpid()));
        home = base / "home";
        bundle = base / "App.bundle";
        fs::create_directories(bundle / "www");
        std::ofstream(bundle / "Info.json") << R"({"CFBundleName":"Fuzz","CFBundleIdentifier":"com.tovimar.fuzz"})";
        std::ofstream(bundle / "www" / "index.html") << "<html></html>";
        platform::EnvironmentOptions o;
        o.home = home;
        o.bundle = bundle;
        env = std::make_unique<platform::Environment>(o);
        env->defaults().setBool(true, "HasLaunchedOnce");
        tovimar::launchApp();
        env->runLoop().runUntilIdle();
    }
    ~App() {
        env.reset();
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

App& app() {
    static App a;
    return a;
}

}  // namespace

// libFuzzer reads its flags after this: inputs of up to 1 MB unless the run says otherwise.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    for (int i = 1; i < *argc; ++i)
        if (std::strncmp((*argv)[i], "-max_len=", 9) == 0) return 0;
    static char maxLen[] = "-max_len=1048576";
    static std::vector<char*> args;
    args.assign(*argv, *argv + *argc);
    args.push_back(maxLen);
    args.push_back(nullptr);
    *argc = static_cast<int>(args.size() - 1);
    *argv = args.data();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& a = app();
    {
        std::ofstream out(a.home / "Documents" / "Tovimar.xml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto* delegate = dynamic_cast<tovimar::AppDelegate*>(platform::ui::Application::shared().delegate().get());
    if (!delegate || !delegate->viewController()) std::abort();
    delegate->loadDataFromXMLAfterFirstLaunch();

    auto& screen = *delegate->viewController();
    // Every parse builds the regions again, from none.
    a.env->defaults().removeObjectForKey("geofencetocreate");
    auto manager = platform::LocationManager::create();
    for (const auto& r : manager->monitoredRegions()) manager->stopMonitoringForRegion(r);
    screen.loadDataFromXML();
    std::size_t complete = screen.geofenceRegions().fences().size();
    // Identifiers are the positions of complete fences.
    for (const auto& r : manager->monitoredRegions())
        if (std::strtoul(r.identifier.c_str(), nullptr, 10) >= complete) std::abort();
    a.env->runLoop().runUntilIdle();
    // No stored value is longer than a configuration value may be.
    for (const char* key :
         {"appID", "reseller", "servernamekulo", "lang", "appName", "layout", "themecolor", "Bgimage"})
        if (a.env->defaults().stringForKey(key).value_or("").size() > tovimar::kConfigurationValueCeiling) std::abort();
    a.env->recorder().clear();
    return 0;
}
