#pragma once
// The live web engine: web views whose pages run in a real browser engine
// (WebKitGTK, reached through the module of WebKitModule.h), chosen by the
// setting "web.engine" = "webkit" (WebEngine.h; the host's --engine webkit).
// The recording engine stays the default.
//
// Pages run in real time; the engine's events are run by the main run loop
// while it waits (RunLoop::setForeignLoop), and on the virtual clock the
// engine's work under way counts as background work, so a load or a
// navigation the page started lands before time moves on. Scripts are
// evaluated synchronously: the run loop waits, running only the engine's
// events, until the page answers or a time-out passes. The engine needs a
// display (DISPLAY; Xvfb will do).

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/WebEngine.h"

namespace platform::ui {

// Starts the live engine for this process and, when there is one, the current
// environment; the reason when it cannot run (no display, the module missing).
// The host calls it before the app's folders are made (so a run that cannot
// start leaves none) and again once the app's environment exists; a web view
// made without it starts the engine itself and stops the program when it
// cannot. From the start's first step on, an interrupted program (Ctrl-C,
// Ctrl-\, a hang-up, SIGTERM) removes the engine's folder before it ends as the
// signal ends it, whatever the engine was doing.
//
// `keptCaches` (the app home's caches folder, which a device keeps between
// launches) is where the engine's libraries keep what they would otherwise
// build again at each run: GStreamer's plugin registry, which takes seconds
// to build. Without it (a test's engine, whose homes come and go) the
// registry is built in the engine's own folder of the run. The engine's other
// caches always go to that folder.
std::optional<std::string> startLiveWebEngine(const std::filesystem::path& keptCaches = {});
// Where in `keptCaches` the registry is kept: this folder, this file.
inline constexpr const char* kMediaRegistryFolder = "LiveWebEngine";
inline constexpr const char* kMediaRegistryFile = "gstreamer-registry.bin";

// Seconds a script of a page may run (the page's, a frame's, the app's), the
// setting web.scriptTimeoutSeconds: one that runs longer is stopped and the
// page goes on (a frame whose script it was is taken out of the page). A page
// that does not answer the app's script in that time and a moment more (a
// second, or less where the two would pass host.settleSeconds, which the
// setting's range keeps them within) has its process ended, and the view loads
// the page again, where the app's call is made: without its outside frames,
// then, if it hangs again before the app's next load, without its scripts; a
// page that hangs once more stays gone until the view's next load.
inline constexpr const char* kScriptTimeoutKey = "web.scriptTimeoutSeconds";
// Seconds a view's load may hold back the events of the views asked to load
// after it in the same turn (LoadOrder.h): far more than a page of the app or
// a blank page takes, so that their order holds on a loaded machine too.
inline constexpr const char* kLoadOrderKey = "web.loadOrderSeconds";

// Whether the live engine runs in this process.
bool liveWebEngineStarted();
// Ends a program that ran the live engine, with `code`: its output flushed and
// the engine's folder removed, at once. The engine's libraries keep threads
// and memory of their own to the end, which the exit handlers (a leak check
// among them) cannot walk.
[[noreturn]] void endProgramWithLiveWebEngine(int code);

// A live engine for a new web view (makeWebEngine makes it when the settings
// choose it); it starts the engine first, and stops the program when the engine
// cannot run.
std::shared_ptr<WebEngine> makeLiveWebEngine(WebView& view);

// The visible part of a live engine's page as RGBA pixels, row by row from the
// top; nothing for a recording view or when the engine gives no picture.
struct PagePicture {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;
};
std::optional<PagePicture> pagePicture(WebView& view);

// What a live view's engine does of itself when nobody answers it: each signal
// of the engine's types the view reaches ("WebKitWebView::print"), as the
// engine lists them while it runs, with the engine module's decision: "handled",
// "harmless" (with the reason), "undecided", or "not in the engine" (the
// module names a signal the engine no longer has). Nothing for a recording view.
struct EngineDefault {
    std::string signal;
    std::string state;
    std::string reason;
};
std::vector<EngineDefault> liveEngineDefaults(WebView& view);

}  // namespace platform::ui
