#pragma once
// Handlers of the notification-inbox commands, which open the inbox of
// src/notifications with the page's lists merged with the push history:
// `notificationpage`, `refreshandnot`.

#include <span>
#include <string>
#include <vector>

#include "notifications/PushHistory.h"
#include "router/CommandTable.h"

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

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::inbox
