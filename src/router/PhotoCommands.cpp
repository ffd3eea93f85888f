// The handlers of the photo commands: `camera` opens the camera
// snapshot-and-share screen, `imageeditor` the photo editor host screen.

#include "router/PhotoCommands.h"

#include "platform/services/Analytics.h"
#include "platform/services/Device.h"
#include "router/CommandContext.h"
#include "router/Payload.h"

namespace tovimar::router::photos {

namespace {

void camera(CommandContext& main, const CommandRequest& command) {
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit("Brivanto's Camera Screen"));
    auto launch = parseCamera(command.parsed, platform::Device::current().model());
    if (!launch) return;
    auto screen = Camera::create(std::move(*launch));
    screen->modalTransitionStyle = platform::ui::ModalTransitionStyle::CoverVertical;
    // Its presentation keeps it: a screen the platform refused to present
    // (another screen is in front) goes here, and its delayed camera with it.
    main.present(screen, true);
}

void imageeditor(CommandContext& main, const CommandRequest& command) {
    auto launch = parseImageEditor(command.parsed);
    if (!launch) return;
    main.present(std::make_shared<ViewController>(std::move(*launch)), true);
}

}  // namespace

std::optional<Camera::Launch> parseCamera(const ParsedCommand&, const std::string& deviceModel) {
    return Camera::Launch{deviceModel == "iPhone" || deviceModel == "iPod touch" ? "Camera" : "Camera_iPad"};
}

std::optional<ViewController::Launch> parseImageEditor(const ParsedCommand& parsed) {
    if (parsed.fields.size() < 2) return std::nullopt;
    ViewController::Launch launch;
    launch.nibName = "ViewController";
    launch.appName = blankDecoded(parsed.fields[1]);
    return launch;
}

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {{"camera", &camera}, {"imageeditor", &imageeditor}};
    return list;
}

}  // namespace tovimar::router::photos
