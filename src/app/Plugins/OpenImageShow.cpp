/*
 * Registers the single page action openImage. Its handler turns the page's three arguments into a
 * gallery launch through parseOpenImage, then presents a new GalleryViewController over the
 * plugin's screen, animated.
 */
#include "app/Plugins/OpenImageShow.h"

#include "app/Plugins/PluginArguments.h"
#include "common/IntegerValue.h"

namespace tovimar {

using namespace plugins;

OpenImageShow::OpenImageShow() {
    registerAction("openImage", [this](const platform::ui::InvokedUrlCommand& c) { openImage(c); });
}

void OpenImageShow::openImage(const platform::ui::InvokedUrlCommand& command) {
    auto launch = parseOpenImage(command);
    // Nothing opens, and the page gets no answer, when the arguments were too few or the plugin
    // has no screen to present on.
    if (!launch || !viewController()) return;
    viewController()->presentViewController(std::make_shared<GalleryViewController>(std::move(*launch)), true);
}

namespace plugins {

std::optional<GalleryViewController::Launch> parseOpenImage(const platform::ui::InvokedUrlCommand& command) {
    if (!hasArguments(command, 3)) return std::nullopt;
    GalleryViewController::Launch launch;
    launch.clickedIndex = integerValue(argumentText(command, 0));
    launch.galleryImages = componentsSeparatedByString(argumentText(command, 1), ",");
    launch.appName = argumentText(command, 2);
    return launch;
}

}  // namespace plugins

}  // namespace tovimar
