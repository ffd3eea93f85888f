/*
 * Gathers each area file's handler list into one table, built on the first call and kept for the
 * program's life, and finds a command row's handler by searching that table. handlerOf walks the
 * areas in the order listed and each area's handlers in order, returning the first whose command
 * equals the row's name, so when two lists offer the same name, the earlier list wins.
 */
#include "router/AreaHandlers.h"

#include "router/AdCommands.h"
#include "router/AppointmentCommands.h"
#include "router/DeviceCommands.h"
#include "router/DirectoryCommands.h"
#include "router/FeedCommands.h"
#include "router/InboxCommands.h"
#include "router/MapCommands.h"
#include "router/MediaCommands.h"
#include "router/MenuCommands.h"
#include "router/NotificationCommands.h"
#include "router/PaymentCommands.h"
#include "router/PhotoCommands.h"
#include "router/ReadingCommands.h"
#include "router/SharingCommands.h"
#include "router/WebsiteCommands.h"

namespace tovimar::router {

std::span<const AreaHandlers> areaHandlers() {
    using A = CommandArea;
    // The screen commands' files, one per subsystem whose screens they open, and
    // the inbox commands' file, which opens the notification screens.
    static const AreaHandlers list[] = {
        {A::Device, "DeviceCommands", device::handlers()},
        {A::Notifications, "NotificationCommands", notifications::handlers()},
        {A::Notifications, "InboxCommands", inbox::handlers()},
        {A::Sharing, "SharingCommands", sharing::handlers()},
        {A::Directory, "DirectoryCommands", directory::handlers()},
        {A::Screens, "FeedCommands", feeds::handlers()},
        {A::Screens, "MediaCommands", media::handlers()},
        {A::Screens, "PhotoCommands", photos::handlers()},
        {A::Screens, "MenuCommands", menu::handlers()},
        {A::Reading, "ReadingCommands", reading::handlers()},
        {A::Website, "WebsiteCommands", website::handlers()},
        {A::Maps, "MapCommands", maps::handlers()},
        {A::Ads, "AdCommands", ads::handlers()},
        {A::Appointments, "AppointmentCommands", appointments::handlers()},
        {A::Payments, "PaymentCommands", payments::handlers()},
    };
    return list;
}

// Only the row's name is compared; the row's own area is not consulted, so a handler matches
// wherever it is listed, and the inbox and notification lists, both under Notifications, are
// searched like any other.
CommandHandler handlerOf(const CommandRow& row) {
    for (const AreaHandlers& area : areaHandlers())
        for (const NamedHandler& offered : area.handlers)
            if (offered.command == row.name()) return offered.handler;
    // Null when no list offers the name; the row then has no handler.
    return nullptr;
}

}  // namespace tovimar::router
