/*
 * Small readers of plugin action arguments shared by the plugins; each one forwards to the command
 * itself or to the platform's field splitter.
 */
#include "app/Plugins/PluginArguments.h"

#include "platform/core/Log.h"
#include "platform/text/TextPieces.h"

namespace tovimar::plugins {

bool hasArguments(const platform::ui::InvokedUrlCommand& command, std::size_t count) {
    // Extra arguments pass; only a shortfall is logged, for example needing 3 and getting 2 logs
    // both counts.
    if (command.argumentCount() >= count) return true;
    platform::debugLog("%s.%s needs %zu arguments and got %zu; nothing done", command.className.c_str(),
                       command.methodName.c_str(), count, command.argumentCount());
    return false;
}

std::string argumentText(const platform::ui::InvokedUrlCommand& command, std::size_t index) {
    return command.argumentAt(index).value_or("");
}

std::vector<std::string> componentsSeparatedByString(std::string_view text, std::string_view separator) {
    return platform::splitFields(text, separator);
}

}  // namespace tovimar::plugins
