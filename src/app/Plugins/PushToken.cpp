#include "app/Plugins/PushToken.h"

#include "app/Plugins/PluginArguments.h"
#include "photos/GalleryViewController.h"
#include "platform/core/Log.h"

namespace tovimar {

using namespace plugins;
using platform::ui::InvokedUrlCommand;

namespace {

constexpr const char* kEntrySeparator = "@#@#@#,";

// The URL list of argument 1; a text page's last entry is its own page, not an image.
std::vector<std::string> imageList(const InvokedUrlCommand& command) {
    auto urls = componentsSeparatedByString(argumentText(command, 1), ",");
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
    if (!hasArguments(command, 5) || !viewController()) return;
    auto gallery = std::make_shared<GalleryViewController>();
    gallery->setCurrentIndexAndBigImages(integerValue(argumentText(command, 0)), imageList(command));
    gallery->setAppName(argumentText(command, 2));
    if (auto flag = command.argumentAt(4)) gallery->setPhotoShare(*flag);
    viewController()->presentViewController(gallery, true);
}

void PushToken::getInstagramData(const InvokedUrlCommand& command) {
    if (!hasArguments(command, 7) || !viewController()) return;
    auto captions = componentsSeparatedByString(argumentText(command, 4), kEntrySeparator);
    auto commentCounts = componentsSeparatedByString(argumentText(command, 5), kEntrySeparator);
    auto likeCounts = componentsSeparatedByString(argumentText(command, 6), kEntrySeparator);
    auto gallery = std::make_shared<GalleryViewController>();
    gallery->setCurrentIndexAndBigImages(integerValue(argumentText(command, 0)), imageList(command), captions,
                                         likeCounts, commentCounts);
    gallery->setAppName(argumentText(command, 2));
    viewController()->presentViewController(gallery, true);
}

void PushToken::callBackFromController() { platform::debugLog("PushToken callBackFromController"); }

}  // namespace tovimar
