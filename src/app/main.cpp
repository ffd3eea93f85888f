#include "app/main.h"

#include "app/AppDelegate.h"
#include "app/Plugins/AppPlugins.h"
#include "app/RCApplication.h"
#include "platform/ui/Application.h"

namespace tovimar {

namespace {

std::shared_ptr<platform::ui::Application> makeApplication() { return std::make_shared<RCApplication>(); }

// The delegate's constructor is its initialiser: it reads the configuration
// file before the platform reports that launching has finished.
std::shared_ptr<platform::ui::ApplicationDelegate> makeDelegate() { return std::make_shared<AppDelegate>(); }

}  // namespace

int appMain(int argc, char** argv) {
    registerAppPlugins();
    return platform::ui::ApplicationMain(argc, argv, makeApplication, makeDelegate);
}

void launchApp(const nlohmann::json& options) {
    registerAppPlugins();
    auto app = makeApplication();
    platform::ui::Application::install(app);
    app->setDelegate(makeDelegate());
    app->launch(options);
}

}  // namespace tovimar
