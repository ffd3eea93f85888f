// The notification-inbox commands. Both read the page's lists from their
// payload (every "%20" already a blank; the list fields split at ","; the
// inbox decodes the messages itself), merge in the stored pushes, and present
// a new inbox over the main screen. `refreshandnot` also hands over the
// update-screen texts of the configuration, read afresh, and waits for the
// background picture when none is stored yet.

#include "router/InboxCommands.h"

#include <algorithm>
#include <memory>

#include "app/AppDelegate.h"
#include "app/MainViewController.h"
#include "common/PageCall.h"
#include "notifications/NotificationViewController.h"
#include "platform/core/RunLoop.h"
#include "platform/text/Localization.h"
#include "platform/ui/Application.h"
#include "router/CommandContext.h"
#include "router/Payload.h"
#include "router/RouterState.h"

namespace tovimar::router::inbox {

InboxRows mergeHistory(InboxRows page, const std::vector<PushEntry>& history) {
    for (const PushEntry& push : history) {
        if (std::find(page.messages.begin(), page.messages.end(), push.text) != page.messages.end()) continue;
        page.messages.push_back(push.text);
        page.dates.push_back(push.date);
        page.images.push_back(push.image);
        page.links.push_back(push.web);
        page.pages.push_back(push.local);
    }
    return page;
}

namespace {

using platform::localized;

std::vector<std::string> pageList(const CommandRequest& command, std::size_t field) {
    return splitFields(command.field(field), ",");
}

// The page's rows of fields `messages`, `dates`, `images`, `links`, `pages`
// merged with the delegate's history, and the ids of field `ids`.
InboxLists rowsOf(const CommandRequest& command, std::size_t messages, std::size_t dates, std::size_t images,
                  std::size_t links, std::size_t pages, std::size_t ids) {
    InboxRows rows{pageList(command, messages), pageList(command, dates), pageList(command, images),
                   pageList(command, links), pageList(command, pages)};
    if (AppDelegate* d = AppDelegate::shared())
        rows = mergeHistory(std::move(rows), d->pushHistory().entries());
    InboxLists lists;
    lists.notificationName = std::move(rows.messages);
    lists.notificationDate = std::move(rows.dates);
    lists.notificationImage = std::move(rows.images);
    lists.notificationLink = std::move(rows.links);
    lists.internalLink = std::move(rows.pages);
    lists.notificationId = pageList(command, ids);
    return lists;
}

std::shared_ptr<NotificationViewController> newInbox(CommandContext& main, InboxLists lists) {
    auto inbox = std::make_shared<NotificationViewController>();
    inbox->lists = std::move(lists);
    inbox->webView = main.webView();
    inbox->webviewController = main.mainScreen();
    return inbox;
}

std::string orLocalized(const std::string& text, const char* fallback) {
    return text.empty() ? localized(fallback) : text;
}

void notificationpage(CommandContext& main, const CommandRequest& command) {
    auto inbox = newInbox(main, rowsOf(command, 0, 1, 2, 3, 4, 5));
    inbox->appName = main.configuration().appName;
    inbox->dateLabelText = orLocalized(main.configuration().refresh_date, "Date");
    inbox->lastNotification = orLocalized(main.configuration().refresh_lastNotification, "Last Notifications");
    inbox->modalTransitionStyle = platform::ui::ModalTransitionStyle::CoverVertical;
    if (platform::ui::Application::shared().applicationIconBadgeNumber() > 0) {
        std::weak_ptr<platform::ui::ViewController> weak = main.mainScreen();
        platform::RunLoop::main().after(1.0, [weak] {
            if (auto screen = std::static_pointer_cast<MainViewController>(weak.lock()))
                screen->setnotificationbadgemain();
        });
    }
    main.presentViewController(inbox, false);
}

// The configured update-screen texts, each with its default.
UpdateScreenTexts configuredTexts(const CommandContext& main) {
    UpdateScreenTexts t;
    t.appUpdate = main.configuration().refresh_appUpdate;
    t.appUpdateAvailable = main.configuration().refresh_appUpdateAvailable;
    t.autoUpdate = main.configuration().refresh_autoUpdate;
    t.updateButton = main.configuration().refresh_updateButton;
    t.rateAndShare = main.configuration().refresh_rateAndShare;
    t.appUpdateAvailableDesc = main.configuration().refresh_appUpdateAvailableDesc;
    t.rateAndShareDesc = main.configuration().refresh_rateAndShareDesc;
    t.rateNow = main.configuration().refresh_rateNow;
    t.shareNow = main.configuration().refresh_shareNow;
    t.date = main.configuration().refresh_date;
    t.applicationUpdated = main.configuration().refresh_applicationUpdated;
    t.lastNotification = main.configuration().refresh_lastNotification;
    t.noUpdateAbailable = main.configuration().refresh_noUpdateAbailable;
    return t.withDefaults();
}

void refreshandnot(CommandContext& main, const CommandRequest& command) {
    main.loadDataFromXML();
    main.evaluatePageCall(pageCall("$('.tovimar-loader').hide();"));

    auto inbox = newInbox(main, rowsOf(command, 0, 1, 6, 7, 8, 9));
    inbox->refresh_enableShare = main.configuration().refresh_enableShare;
    inbox->m_pLoginAvailable = main.state().m_pLoginAvailable.value_or("") == "true" ? "true" : "false";
    inbox->updateAvailable = command.field(2);
    inbox->appName = replaceAll(decodedUtf8OrEmpty(command.field(3)), "%20", " ");
    UpdateScreenTexts texts = configuredTexts(main);
    // The configured heading goes to the list's header; the inbox's own copy stays empty.
    inbox->lastNotification = texts.lastNotification;
    texts.lastNotification.clear();
    inbox->refresh = texts;

    // Nothing shows until the background picture is there, or its fetch has failed.
    std::weak_ptr<platform::ui::ViewController> weak = main.mainScreen();
    NotificationViewController::afterBackgroundImage([weak, inbox] {
        if (auto screen = weak.lock()) screen->presentViewController(inbox, false);
    });
}

}  // namespace

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {{"notificationpage", &notificationpage},
                                            {"refreshandnot", &refreshandnot}};
    return list;
}

}  // namespace tovimar::router::inbox
