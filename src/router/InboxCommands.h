#pragma once
// Handlers of the notification-inbox commands, which open the inbox of
// src/notifications with the page's lists merged with the push history:
// `notificationpage`, `refreshandnot`.

#include <span>
#include <string>
#include <vector>

#include "router/CommandTable.h"

namespace tovimar::router::inbox {

// The five row lists of the inbox (messages, dates, pictures, web links,
// internal pages), entry i of each for row i.
struct InboxRows {
    std::vector<std::string> messages, dates, images, links, pages;
};

// The page's rows with the stored pushes it does not list appended, in their
// order: a push whose text equals (exactly) a message already listed, the
// page's or one appended before, is left out. The history lists (text, date,
// image, web link, internal page) are taken up to the shortest of them, so a
// stored push always brings its own entries. Appended rows have no id.
InboxRows mergeHistory(InboxRows page, const std::vector<std::string>& text, const std::vector<std::string>& date,
                       const std::vector<std::string>& imageLink, const std::vector<std::string>& webLink,
                       const std::vector<std::string>& internalLink);

// This area's handlers by command name; the command table takes them from here.
std::span<const NamedHandler> handlers();

}  // namespace tovimar::router::inbox
