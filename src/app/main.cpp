#include "app/main.h"

#include "platform/ui/Application.h"
#include "platform/ui/WebContainer.h"
#include "platform/ui/Window.h"

namespace tovimar {

namespace {

// Until the app shell lands, the app is the bare web container on its start page.
class ContainerOnlyDelegate : public platform::ui::ApplicationDelegate {
public:
    bool didFinishLaunchingWithOptions(platform::ui::Application& app, const nlohmann::json&) override {
        window_ = std::make_shared<platform::ui::Window>(platform::ui::Screen::mainBounds());
        auto container = std::make_shared<platform::ui::WebContainerViewController>();
        container->wwwFolderName = "www";
        container->startPage = "index.html";
        app.addWindow(window_);
        window_->setRootViewController(container);
        window_->makeKeyAndVisible();
        return true;
    }

private:
    std::shared_ptr<platform::ui::Window> window_;
};

std::shared_ptr<platform::ui::Application> makeApplication() {
    return std::make_shared<platform::ui::Application>();
}
std::shared_ptr<platform::ui::ApplicationDelegate> makeDelegate() {
    return std::make_shared<ContainerOnlyDelegate>();
}

}  // namespace

int appMain(int argc, char** argv) {
    return platform::ui::ApplicationMain(argc, argv, makeApplication, makeDelegate);
}

void launchApp(const nlohmann::json& options) {
    auto app = makeApplication();
    platform::ui::Application::install(app);
    app->setDelegate(makeDelegate());
    app->launch(options);
}

}  // namespace tovimar
