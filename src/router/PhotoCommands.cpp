// The handlers of the photo commands: `camera` opens the camera
// snapshot-and-share screen, `imageeditor` the photo editor host screen.

#include "router/PhotoCommands.h"

#include "photos/Camera.h"
#include "photos/ViewController.h"
#include "platform/services/Analytics.h"
#include "platform/services/Device.h"
#include "router/CommandContext.h"
#include "router/Payload.h"
#include "router/RouterState.h"

namespace tovimar::router::photos {

namespace {

void camera(CommandContext& main, const CommandRequest&) {
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit("Brivanto's Camera Screen"));
    const std::string& model = platform::Device::current().model();
    auto screen = Camera::create(model == "iPhone" || model == "iPod touch" ? "Camera" : "Camera_iPad");
    main.state().cam = screen;
    screen->modalTransitionStyle = platform::ui::ModalTransitionStyle::CoverVertical;
    main.presentViewController(screen, true);
}

void imageeditor(CommandContext& main, const CommandRequest& command) {
    auto screen = std::make_shared<ViewController>("ViewController");
    screen->setAppName(blankDecoded(command.field(1)));
    main.presentViewController(screen, true);
}

}  // namespace

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {{"camera", &camera}, {"imageeditor", &imageeditor}};
    return list;
}

}  // namespace tovimar::router::photos
