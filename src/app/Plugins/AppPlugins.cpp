/*
 * Registers three plugin factories with the web container, each under its class name and each
 * making a new shared instance when called.
 */
#include "app/Plugins/AppPlugins.h"

#include <memory>

#include "app/Plugins/BrowsePlugin.h"
#include "app/Plugins/OpenImageShow.h"
#include "app/Plugins/PushToken.h"

namespace tovimar {

void registerAppPlugins() {
    using platform::ui::WebContainerViewController;
    WebContainerViewController::registerPluginClass("BrowsePlugin", [] { return std::make_shared<BrowsePlugin>(); });
    WebContainerViewController::registerPluginClass("OpenImageShow", [] { return std::make_shared<OpenImageShow>(); });
    WebContainerViewController::registerPluginClass("PushToken", [] { return std::make_shared<PushToken>(); });
}

}  // namespace tovimar
