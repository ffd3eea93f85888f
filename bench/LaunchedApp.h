#pragma once
// The app launched on the sample bundle in a fresh home folder, on the virtual
// clock, for benchmarks that time work on a running main screen.

#include <filesystem>
#include <memory>
#include <random>
#include <string>

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "app/main.h"
#include "platform/core/Environment.h"
#include "platform/ui/Application.h"

namespace bench {

struct LaunchedApp {
    std::filesystem::path home;
    std::unique_ptr<platform::Environment> env;
    explicit LaunchedApp(const std::string& name) {
        home = std::filesystem::temp_directory_path() /
               ("tovimar-bench-" + name + "-" + std::to_string(std::random_device{}()));
        platform::EnvironmentOptions options;
        options.home = home;
        options.bundle = std::filesystem::path(TOVIMAR_SOURCE_DIR) / "examples" / "bundle";
        options.clock = platform::RunLoop::ClockKind::Virtual;
        env = std::make_unique<platform::Environment>(options);
        tovimar::launchApp();
        env->runLoop().runUntilIdle();
    }
    ~LaunchedApp() {
        env.reset();
        std::error_code ec;
        std::filesystem::remove_all(home, ec);
    }
    LaunchedApp(const LaunchedApp&) = delete;
    LaunchedApp& operator=(const LaunchedApp&) = delete;
    tovimar::MainViewController& main() {
        auto* delegate = dynamic_cast<tovimar::AppDelegate*>(platform::ui::Application::shared().delegate().get());
        return *delegate->viewController();
    }
};

}  // namespace bench
