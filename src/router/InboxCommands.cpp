// The notification-inbox commands. Both read the page's lists from their
// payload (every "%20" already a blank; the list fields split at ","; the
// inbox decodes the messages itself), merge in the stored pushes, and present
// a new inbox over the main screen. `refreshandnot` also hands over the
// update-screen texts of the configuration, read afresh, and waits for the
// background picture when none is stored yet.

#include "router/InboxCommands.h"

#include <algorithm>
#include <memory>

#include "common/PageCall.h"
#include "notifications/MainScreenPush.h"
#include "platform/core/RunLoop.h"
#include "platform/text/Localization.h"
#include "platform/ui/Application.h"
#include "router/CommandContext.h"
#include "router/MailResultDelegate.h"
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

std::vector<std::string> pageList(const ParsedCommand& parsed, std::size_t field) {
    return splitFields(parsed.fields.at(field), ",");
}

// The page's rows of fields `messages`, `dates`, `images`, `links`, `pages`
// merged with the stored pushes, and the ids of field `ids`.
InboxLists rowsOf(const ParsedCommand& parsed, const std::vector<PushEntry>& history, std::size_t messages,
                  std::size_t dates, std::size_t images, std::size_t links, std::size_t pages, std::size_t ids) {
    InboxRows rows = mergeHistory({pageList(parsed, messages), pageList(parsed, dates), pageList(parsed, images),
                                   pageList(parsed, links), pageList(parsed, pages)},
                                  history);
    InboxLists lists;
    lists.notificationName = std::move(rows.messages);
    lists.notificationDate = std::move(rows.dates);
    lists.notificationImage = std::move(rows.images);
    lists.notificationLink = std::move(rows.links);
    lists.internalLink = std::move(rows.pages);
    lists.notificationId = pageList(parsed, ids);
    return lists;
}

std::string orLocalized(const std::string& text, const char* fallback) {
    return text.empty() ? localized(fallback) : text;
}

// The configured update-screen texts, each with its default.
UpdateScreenTexts configuredTexts(const ScreenConfiguration& c) {
    UpdateScreenTexts t;
    t.appUpdate = c.refresh_appUpdate;
    t.appUpdateAvailable = c.refresh_appUpdateAvailable;
    t.autoUpdate = c.refresh_autoUpdate;
    t.updateButton = c.refresh_updateButton;
    t.rateAndShare = c.refresh_rateAndShare;
    t.appUpdateAvailableDesc = c.refresh_appUpdateAvailableDesc;
    t.rateAndShareDesc = c.refresh_rateAndShareDesc;
    t.rateNow = c.refresh_rateNow;
    t.shareNow = c.refresh_shareNow;
    t.date = c.refresh_date;
    t.applicationUpdated = c.refresh_applicationUpdated;
    t.lastNotification = c.refresh_lastNotification;
    t.noUpdateAbailable = c.refresh_noUpdateAbailable;
    return t.withDefaults();
}

}  // namespace

std::optional<NotificationViewController::Launch> parseNotificationPage(const ParsedCommand& parsed,
                                                                        const std::vector<PushEntry>& history,
                                                                        const ScreenConfiguration& configuration) {
    if (parsed.fields.size() < 6) return std::nullopt;
    NotificationViewController::Launch launch;
    launch.lists = rowsOf(parsed, history, 0, 1, 2, 3, 4, 5);
    launch.appName = configuration.appName;
    launch.dateLabelText = orLocalized(configuration.refresh_date, "Date");
    launch.lastNotification = orLocalized(configuration.refresh_lastNotification, "Last Notifications");
    return launch;
}

std::optional<NotificationViewController::Launch> parseRefreshAndNot(const ParsedCommand& parsed,
                                                                     const std::vector<PushEntry>& history,
                                                                     const ScreenConfiguration& configuration,
                                                                     bool loginAvailable) {
    if (parsed.fields.size() < 10) return std::nullopt;
    NotificationViewController::Launch launch;
    launch.lists = rowsOf(parsed, history, 0, 1, 6, 7, 8, 9);
    launch.refresh_enableShare = configuration.refresh_enableShare;
    launch.m_pLoginAvailable = loginAvailable ? "true" : "false";
    launch.updateAvailable = parsed.fields[2];
    launch.appName = replaceAll(decodedUtf8OrEmpty(parsed.fields[3]), "%20", " ");
    UpdateScreenTexts texts = configuredTexts(configuration);
    // The configured heading goes to the list's header; the inbox's own copy stays empty.
    launch.lastNotification = texts.lastNotification;
    texts.lastNotification.clear();
    launch.refresh = texts;
    return launch;
}

MainScreenNotices mainScreenNotices(RouterState& state) {
    auto mail = MailResultDelegate::of(state);
    MainScreenNotices notices;
    notices.mailResults = mail;
    notices.displayText = [weak = std::weak_ptr<MailResultDelegate>(mail)](const std::string& text) {
        if (auto delegate = weak.lock()) delegate->displayText(text);
    };
    return notices;
}

namespace {

// The pushes stored so far (none before the first push of the run).
const std::vector<PushEntry>& storedPushes(const CommandContext& main) { return main.pushHistory().entries(); }

// The inbox over the main screen: its page calls go to the page web view, and
// its update screen's share sheet ends with the main screen's notices.
std::shared_ptr<NotificationViewController> newInbox(CommandContext& main, NotificationViewController::Launch launch) {
    launch.webView = main.webView();
    launch.notices = mainScreenNotices(main.state());
    return std::make_shared<NotificationViewController>(std::move(launch));
}

void notificationpage(CommandContext& main, const CommandRequest& command) {
    auto launch = parseNotificationPage(command.parsed, storedPushes(main), main.configuration());
    if (!launch) return;
    auto inbox = newInbox(main, std::move(*launch));
    inbox->modalTransitionStyle = platform::ui::ModalTransitionStyle::CoverVertical;
    // The badges are reset a second after the inbox came up (the inbox sets
    // the icon's to 0 as it loads): the user has seen the notices then. An
    // inbox that did not come up leaves them counted.
    const bool counted = platform::ui::Application::shared().applicationIconBadgeNumber() > 0;
    main.present(inbox, false, [&main, counted] {
        if (!counted) return;
        std::weak_ptr<CommandContext> later = main.later();
        platform::RunLoop::main().after(1.0, [later] {
            if (auto screen = later.lock()) screen->push().setnotificationbadgemain();
        });
    });
}

void refreshandnot(CommandContext& main, const CommandRequest& command) {
    main.loadDataFromXML();
    main.evaluatePageCall(pageCall("$('.tovimar-loader').hide();"));

    auto launch =
        parseRefreshAndNot(command.parsed, storedPushes(main), main.configuration(), main.state().m_pLoginAvailable());
    if (!launch) return;
    auto inbox = newInbox(main, std::move(*launch));

    // Nothing shows until the background picture is there, or its fetch has
    // failed; a screen that came over the main screen meanwhile goes first.
    std::weak_ptr<CommandContext> later = main.later();
    NotificationViewController::afterBackgroundImage([later, inbox] {
        if (auto screen = later.lock()) screen->presentWhenInFront(inbox, false);
    });
}

}  // namespace

std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {{"notificationpage", &notificationpage},
                                            {"refreshandnot", &refreshandnot}};
    return list;
}

}  // namespace tovimar::router::inbox
