/*
 * Registers three page actions. getToken and getInstagramData each parse their arguments into a
 * gallery launch and present a GalleryViewController over the plugin's screen, animated, while
 * callBackFromController only logs. Both parsers build the image list with the same helper, which
 * reads argument 1 together with argument 3.
 */
#include "app/Plugins/PushToken.h"

#include "app/Plugins/PluginArguments.h"
#include "common/IntegerValue.h"
#include "platform/core/Log.h"

namespace tovimar {

using namespace plugins;
using platform::ui::InvokedUrlCommand;

namespace {

// Only this whole sequence splits the caption and count lists, so a lone comma inside a caption
// stays within its entry.
constexpr const char* kEntrySeparator = "@#@#@#,";

// The URL list of argument 1; a text page's last entry is its own page, not an image.
std::vector<std::string> imageList(const InvokedUrlCommand& command) {
    auto urls = componentsSeparatedByString(argumentText(command, 1), ",");
    // With argument 1 "a.jpg,b.jpg,p.html" and argument 3 "textpage", the list is a.jpg and b.jpg;
    // any other page type keeps all three.
    if (argumentText(command, 3) == "textpage" && !urls.empty()) urls.pop_back();
    return urls;
}

}  // namespace

PushToken::PushToken() {
    registerAction("getToken", [this](const InvokedUrlCommand& c) { getToken(c); });
    registerAction("getInstagramData", [this](const InvokedUrlCommand& c) { getInstagramData(c); });
    registerAction("callBackFromController", [this](const InvokedUrlCommand&) { callBackFromController(); });
}

void PushToken::getToken(const InvokedUrlCommand& command) {
    auto launch = parseGetToken(command);
    // Too few arguments or no screen: nothing opens and the page gets no answer.
    if (!launch || !viewController()) return;
    viewController()->presentViewController(std::make_shared<GalleryViewController>(std::move(*launch)), true);
}

void PushToken::getInstagramData(const InvokedUrlCommand& command) {
    auto launch = parseGetInstagramData(command);
    if (!launch || !viewController()) return;
    viewController()->presentViewController(std::make_shared<GalleryViewController>(std::move(*launch)), true);
}

void PushToken::callBackFromController() { platform::debugLog("PushToken callBackFromController"); }

namespace plugins {

std::optional<GalleryViewController::Launch> parseGetToken(const InvokedUrlCommand& command) {
    if (!hasArguments(command, 5)) return std::nullopt;
    GalleryViewController::Launch launch;
    launch.clickedIndex = integerValue(argumentText(command, 0));
    launch.galleryImages = imageList(command);
    launch.appName = argumentText(command, 2);
    // Unlike the other arguments, this one is not run through argumentText, so the launch keeps
    // the command's optional value as it is.
    launch.photoShare = command.argumentAt(4);
    return launch;
}

std::optional<GalleryViewController::Launch> parseGetInstagramData(const InvokedUrlCommand& command) {
    if (!hasArguments(command, 7)) return std::nullopt;
    GalleryViewController::Launch launch;
    launch.clickedIndex = integerValue(argumentText(command, 0));
    launch.galleryImages = imageList(command);
    launch.tagComment_ = componentsSeparatedByString(argumentText(command, 4), kEntrySeparator);
    launch.commentCount = componentsSeparatedByString(argumentText(command, 5), kEntrySeparator);
    launch.likeCount = componentsSeparatedByString(argumentText(command, 6), kEntrySeparator);
    launch.appName = argumentText(command, 2);
    return launch;
}

}  // namespace plugins

}  // namespace tovimar
