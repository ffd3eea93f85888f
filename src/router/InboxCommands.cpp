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
#include "router/Payload.h"

namespace tovimar::router::inbox {

InboxRows mergeHistory(InboxRows page, const std::vector<std::string>& text, const std::vector<std::string>& date,
                       const std::vector<std::string>& imageLink, const std::vector<std::string>& webLink,
                       const std::vector<std::string>& internalLink) {
    std::size_t stored = std::min({text.size(), date.size(), imageLink.size(), webLink.size(), internalLink.size()});
    for (std::size_t i = 0; i < stored; ++i) {
        if (std::find(page.messages.begin(), page.messages.end(), text[i]) != page.messages.end()) continue;
        page.messages.push_back(text[i]);
        page.dates.push_back(date[i]);
        page.images.push_back(imageLink[i]);
        page.links.push_back(webLink[i]);
        page.pages.push_back(internalLink[i]);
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
        rows = mergeHistory(std::move(rows), d->text, d->date, d->imageLink, d->webLink, d->internalLink);
    InboxLists lists;
    lists.notificationName = std::move(rows.messages);
    lists.notificationDate = std::move(rows.dates);
    lists.notificationImage = std::move(rows.images);
    lists.notificationLink = std::move(rows.links);
    lists.internalLink = std::move(rows.pages);
    lists.notificationId = pageList(command, ids);
    return lists;
}

std::shared_ptr<NotificationViewController> newInbox(MainViewController& main, InboxLists lists) {
    auto inbox = std::make_shared<NotificationViewController>();
    inbox->lists = std::move(lists);
    inbox->webView = main.webView();
    inbox->webviewController = std::static_pointer_cast<MainViewController>(main.shared_from_this());
    return inbox;
}

std::string orLocalized(const std::string& text, const char* fallback) {
    return text.empty() ? localized(fallback) : text;
}

void notificationpage(MainViewController& main, const CommandRequest& command) {
    auto inbox = newInbox(main, rowsOf(command, 0, 1, 2, 3, 4, 5));
    inbox->appName = main.appName;
    inbox->dateLabelText = orLocalized(main.refresh_date, "Date");
    inbox->lastNotification = orLocalized(main.refresh_lastNotification, "Last Notifications");
    inbox->modalTransitionStyle = platform::ui::ModalTransitionStyle::CoverVertical;
    if (platform::ui::Application::shared().applicationIconBadgeNumber() > 0) {
        std::weak_ptr<platform::ui::ViewController> weak = main.weak_from_this();
        platform::RunLoop::main().after(1.0, [weak] {
            if (auto screen = std::static_pointer_cast<MainViewController>(weak.lock()))
                screen->setnotificationbadgemain();
        });
    }
    main.presentViewController(inbox, false);
}

// The configured update-screen texts, each with its default.
UpdateScreenTexts configuredTexts(const MainViewController& main) {
    UpdateScreenTexts t;
    t.appUpdate = main.refresh_appUpdate;
    t.appUpdateAvailable = main.refresh_appUpdateAvailable;
    t.autoUpdate = main.refresh_autoUpdate;
    t.updateButton = main.refresh_updateButton;
    t.rateAndShare = main.refresh_rateAndShare;
    t.appUpdateAvailableDesc = main.refresh_appUpdateAvailableDesc;
    t.rateAndShareDesc = main.refresh_rateAndShareDesc;
    t.rateNow = main.refresh_rateNow;
    t.shareNow = main.refresh_shareNow;
    t.date = main.refresh_date;
    t.applicationUpdated = main.refresh_applicationUpdated;
    t.lastNotification = main.refresh_lastNotification;
    t.noUpdateAbailable = main.refresh_noUpdateAbailable;
    return t.withDefaults();
}

void refreshandnot(MainViewController& main, const CommandRequest& command) {
    main.loadDataFromXML();
    main.evaluatePageCall(pageCall("$('.tovimar-loader').hide();"));

    auto inbox = newInbox(main, rowsOf(command, 0, 1, 6, 7, 8, 9));
    inbox->refresh_enableShare = main.refresh_enableShare;
    inbox->m_pLoginAvailable = main.m_pLoginAvailable.value_or("") == "true" ? "true" : "false";
    inbox->updateAvailable = command.field(2);
    inbox->appName = replaceAll(decodedUtf8OrEmpty(command.field(3)), "%20", " ");
    UpdateScreenTexts texts = configuredTexts(main);
    // The configured heading goes to the list's header; the inbox's own copy stays empty.
    inbox->lastNotification = texts.lastNotification;
    texts.lastNotification.clear();
    inbox->refresh = texts;

    // Nothing shows until the background picture is there, or its fetch has failed.
    std::weak_ptr<platform::ui::ViewController> weak = main.weak_from_this();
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
