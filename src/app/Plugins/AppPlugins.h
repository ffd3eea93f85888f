#pragma once
// The app's own plugins of the web container, registered by class name so the
// container can make them when a page first calls them.

namespace tovimar {

// Registers BrowsePlugin, OpenImageShow and PushToken (again is harmless).
void registerAppPlugins();

}  // namespace tovimar
