#include "app/Plugins/OpenImageShow.h"

#include "app/Plugins/PluginArguments.h"
#include "photos/GalleryViewController.h"

namespace tovimar {

using namespace plugins;

OpenImageShow::OpenImageShow() {
    registerAction("openImage", [this](const platform::ui::InvokedUrlCommand& c) { openImage(c); });
}

void OpenImageShow::openImage(const platform::ui::InvokedUrlCommand& command) {
    if (!hasArguments(command, 3) || !viewController()) return;
    auto gallery = std::make_shared<GalleryViewController>();
    gallery->setCurrentIndexAndBigImages(integerValue(argumentText(command, 0)),
                                         componentsSeparatedByString(argumentText(command, 1), ","));
    gallery->setAppName(argumentText(command, 2));
    viewController()->presentViewController(gallery, true);
}

}  // namespace tovimar
