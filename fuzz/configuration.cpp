// Feeds any bytes to the two parses of the configuration file as the Documents
// copy: the application delegate's launch parse and the main screen's parse with
// its fence lists, geofence switch and region step. Neither may crash, read a
// fence list past its end, or make a region for an incomplete fence.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "app/main.h"
#include "platform/core/Environment.h"
#include "platform/services/Location.h"
#include "platform/core/Recorder.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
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

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& a = app();
    {
        std::ofstream out(a.home / "Documents" / "Tovimar.xml", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    auto* delegate = dynamic_cast<tovimar::AppDelegate*>(platform::ui::Application::shared().delegate().get());
    if (!delegate || !delegate->viewController) std::abort();
    delegate->loadDataFromXMLAfterFirstLaunch();

    auto& screen = *delegate->viewController;
    // Every parse builds the regions again, from none.
    a.env->defaults().removeObjectForKey("geofencetocreate");
    auto manager = platform::LocationManager::create();
    for (const auto& r : manager->monitoredRegions()) manager->stopMonitoringForRegion(r);
    screen.loadDataFromXML();
    std::size_t complete = screen.completeFenceCount();
    for (const auto& [name, list] : screen.fenceLists())
        if (list->size() < complete) std::abort();
    // Identifiers are the positions of complete fences.
    for (const auto& r : manager->monitoredRegions())
        if (std::strtoul(r.identifier.c_str(), nullptr, 10) >= complete) std::abort();
    a.env->runLoop().runUntilIdle();
    a.env->recorder().clear();
    return 0;
}
