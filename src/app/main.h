#pragma once
// The app's entry: hands control to the platform with the application class and
// the application delegate, as the process's main function does on a device.

#include <nlohmann/json.hpp>

namespace tovimar {

// The process entry of the app: ApplicationMain with the app's classes. The
// platform then runs its driver (the host's scenario reader) or its run loop.
int appMain(int argc, char** argv);

// Makes the application object and the delegate, installs them in the current
// environment and launches the app (tests and the host use this directly).
void launchApp(const nlohmann::json& options = nlohmann::json::object());

}  // namespace tovimar
