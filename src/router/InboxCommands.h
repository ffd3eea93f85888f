#pragma once
// Handlers of the notification-inbox commands, which open the inbox of
// src/notifications with the page's lists merged with the push history:
// `notificationpage`, `refreshandnot`; and the pure parses that turn each
// command into the inbox's `Launch`.

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "app/ScreenState.h"
#include "notifications/NotificationViewController.h"
#include "notifications/PushHistory.h"
#include "router/CommandTable.h"

namespace tovimar::router {
class RouterState;
}  // namespace tovimar::router

namespace tovimar::router::inbox {

// The five row lists of the inbox (messages, dates, pictures, web links,
// internal pages), entry i of each for row i.
struct InboxRows {
    std::vector<std::string> messages, dates, images, links, pages;
};

// The page's rows with the stored pushes it does not list appended, in their
// order: a push whose text equals (exactly) a message already listed, the
// page's or one appended before, is left out. Each appended push brings its
// own date, picture, link and page. Appended rows have no id.
InboxRows mergeHistory(InboxRows page, const std::vector<PushEntry>& history);

// `notificationpage`: the page's lists (every "%20" already a blank, each
// field split at ","; fields 0 to 4) merged with the stored pushes `history`,
// the ids of field 5; the configuration's app name as the title, and its date
// and heading labels, each with its localised default. None with fewer than 6
// fields.
std::optional<NotificationViewController::Launch> parseNotificationPage(const ParsedCommand& parsed,
                                                                        const std::vector<PushEntry>& history,
                                                                        const ScreenConfiguration& configuration);

// `refreshandnot`: the page's lists of fields 0, 1, 6, 7 and 8 merged with
// `history`, the ids of field 9; the update-available value (field 2, as
// sent) and the app name (field 3, decoded as UTF-8, any "%20" left a blank);
// the configuration's update-screen texts with their defaults (its heading
// goes to the list's header, the inbox's own copy stays empty) and share
// setting; the login flag "true" or "false" as `loginAvailable` says. No date
// label. None with fewer than 10 fields.
std::optional<NotificationViewController::Launch> parseRefreshAndNot(const ParsedCommand& parsed,
                                                                     const std::vector<PushEntry>& history,
                                                                     const ScreenConfiguration& configuration,
                                                                     bool loginAvailable);

// The main screen's notices, as an inbox hands them on to its update screen:
// those of the main screen's mail delegate (kept in `state`).
MainScreenNotices mainScreenNotices(RouterState& state);

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::inbox
