// Commands that act on the device or the main screen: web addresses and other
// apps, the pasteboard, phone numbers, mail composers, the update notice, the
// stored switches, the splash and the status bar; and the main screen's answers
// to the phone-number sheet and to the end of a mail composer.

#include "router/DeviceCommands.h"

#include "app/MainViewController.h"
#include "common/AppSettings.h"
#include "common/PageCall.h"
#include "platform/text/Localization.h"
#include "platform/core/Log.h"
#include "platform/services/Pasteboard.h"
#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"
#include "platform/core/UserDefaults.h"
#include "platform/ui/Application.h"
#include "platform/ui/MailComposer.h"
#include "router/Payload.h"

namespace tovimar {

namespace {

using platform::localized;
using platform::ui::ActionSheet;
using platform::ui::AlertView;
using platform::ui::Application;
using platform::ui::MailComposer;

bool isWebScheme(const platform::Url& url) {
    std::string scheme = platform::asciiLower(url.scheme());
    return scheme == "http" || scheme == "https";
}

// Dials `number` exactly as the page wrote it.
void dial(const std::string& number) {
    auto url = platform::Url::parse("tel:" + number);
    if (!url) {
        platform::debugLog("the number to dial does not make a URL");
        return;
    }
    Application::shared().openURL(*url);
}

// The store page of each messaging app, opened when the app is missing.
struct StorePage {
    std::string_view scheme;
    std::string_view pathAndQuery;
};
constexpr StorePage kStorePages[] = {
    {"whatsapp", "/en/app/whatsapp-messenger/id310633997?mt=8"},
    {"skype", "/en/app/skype-for-iphone/id304878510?mt=8"},
    {"snapchat", "/us/app/snapchat/id447188370?mt=8"},
    {"linechat", "/EN/app/line/id443904275?mt=8"},
    {"wechat", "/en/app/wechat/id414478124?mt=8"},
};

std::vector<std::string> addressList(const std::string& field) {
    return router::splitFields(router::decodedUtf8OrEmpty(field), ";");
}

}  // namespace

namespace router::device {

// ---- web addresses and other apps ----

void scheme(MainViewController&, const CommandRequest& command) {
    const std::string& payload = command.payload();
    std::string text = payload.find("http") != std::string::npos ? payload : "http://" + payload;
    auto url = platform::Url::parse(text);
    // The system browser gets web addresses only.
    if (!url || !isWebScheme(*url)) {
        platform::debugLog("scheme: the payload is not a web address; nothing opened");
        return;
    }
    Application::shared().openURL(*url);
}

void deeplinking(MainViewController&, const CommandRequest& command) {
    auto& app = Application::shared();
    auto appUrl = platform::Url::parse(command.field(1) + ":");
    if (appUrl && app.canOpenURL(*appUrl)) {
        app.openURL(*appUrl);
        return;
    }
    auto fallback = platform::Url::parse(command.field(0));
    if (!fallback || !isWebScheme(*fallback)) {
        platform::debugLog("deeplinking: the fallback is not a web address; nothing opened");
        return;
    }
    app.openURL(*fallback);
}

void messagingApp(MainViewController&, const CommandRequest& command) {
    auto& app = Application::shared();
    if (command.request.url && app.canOpenURL(*command.request.url)) {
        app.openURL(*command.request.url);
        return;
    }
    for (const auto& page : kStorePages) {
        if (page.scheme != command.scheme) continue;
        auto store = platform::Url::parse("https://" + settings::appStoreWebHost() + std::string(page.pathAndQuery));
        if (store) app.openURL(*store);
        return;
    }
}

// ---- pasteboard ----

void coupanforqr(MainViewController&, const CommandRequest& command) {
    platform::Pasteboard::general().setString(decodedUtf8OrEmpty(command.payload()));
    AlertView::make("Alert", "Code Copied ", {}, "OK")->show();
}

void coupan(MainViewController&, const CommandRequest& command) {
    platform::Pasteboard::general().setString(command.payload());
}

// ---- phone ----

void dirtell(MainViewController& main, const CommandRequest& command) {
    main.DirCallarray = command.parsed.fields;
    auto sheet = ActionSheet::make(localized("Call"), main.selfAs<platform::ui::ActionSheetDelegate>(),
                                   localized("Cancel"), "");
    for (const auto& number : main.DirCallarray) sheet->addButtonWithTitle(decodedUtf8OrEmpty(number));
    sheet->showInView(main.view().get());
}

void tell(MainViewController&, const CommandRequest& command) { dial(command.payload()); }

void mail(MainViewController&, const CommandRequest& command) { dial(command.payload()); }

// ---- mail ----

void mailto(MainViewController& main, const CommandRequest& command) {
    if (!MailComposer::canSendMail()) return;
    auto composer = std::make_shared<MailComposer>();
    composer->mailComposeDelegate = main.selfAs<platform::ui::MailComposeDelegate>();
    composer->setToRecipients({command.payload()});
    composer->setSubject("");
    main.presentViewController(composer, true);
}

void mailwithrecipientsubjectbodyccbcc(MainViewController& main, const CommandRequest& command) {
    if (!MailComposer::canSendMail()) {
        AlertView::make(localized("Alert"), localized("Sign in to mail"),
                        main.alertDelegate(), localized("OK"))
            ->show();
        return;
    }
    auto composer = std::make_shared<MailComposer>();
    composer->mailComposeDelegate = main.selfAs<platform::ui::MailComposeDelegate>();
    composer->setSubject(command.field(1));
    composer->setMessageBody(command.field(2), false);
    composer->setToRecipients(addressList(command.field(0)));
    composer->setCcRecipients(addressList(command.field(3)));
    composer->setBccRecipients(addressList(command.field(4)));
    main.presentViewController(composer, true);
}

// ---- main screen and device state ----

void enableaudioautoplay(MainViewController&, const CommandRequest& command) {
    platform::UserDefaults::standard().setBool(command.payload() == "1", "isAudioAutoPlay");
}

void updatecountappforlock(MainViewController& main, const CommandRequest&) {
    main.evaluatePageCall(pageCall("updatecountapplock(\"%@\",\"%@\");",
                                   {main.getUniqueDeviceIdentifierAsString(),
                                    platform::Bundle::main().bundleIdentifier()}));
}

void performupdate(MainViewController& main, const CommandRequest&) {
    auto alert = AlertView::make(localized("Update"), localized("You have updates available for this app"),
                                 main.alertDelegate(), localized("Update"),
                                 {localized("Remind me later ")});
    alert->tag = 1;
    alert->show();
}

void showlogoutbutton(MainViewController& main, const CommandRequest&) { main.m_pLoginAvailable = "true"; }

void hidelogoutbutton(MainViewController& main, const CommandRequest&) { main.m_pLoginAvailable = "false"; }

void removesplashscreen(MainViewController& main, const CommandRequest&) { main.removeSplashScreen(); }

void setbottomlayout(MainViewController& main, const CommandRequest&) { main.layout = "bottom"; }

void hidestatusbar(MainViewController&, const CommandRequest&) {
    Application::shared().setStatusBarHidden(true, false);
}

}  // namespace router::device

// ---- the main screen's answers ----

void MainViewController::actionSheetClickedButtonAtIndex(ActionSheet&, int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= DirCallarray.size()) return;  // Cancel
    dial(DirCallarray[static_cast<std::size_t>(index)]);
}

void MainViewController::mailComposeControllerDidFinishWithResult(MailComposer& controller,
                                                                  platform::ui::MailComposeResult result,
                                                                  const std::optional<platform::ui::Error>&) {
    using R = platform::ui::MailComposeResult;
    std::string text = "Not sent mail";
    switch (result) {
        case R::Cancelled: text = "Cancelled Mail"; break;
        case R::Saved: text = "Saved mail"; break;
        case R::Sent: text = "Sent mail"; break;
        case R::Failed: text = "Failed mail"; break;
    }
    text = localized(text);
    auto weak = std::weak_ptr<ViewController>(shared_from_this());
    timers_.add(platform::RunLoop::main().post([weak, text] {
        if (auto self = weak.lock()) static_cast<MainViewController&>(*self).displayText(text);
    }));
    // Only a composer still on screen is taken away.
    if (controller.presentingViewController() && !controller.isBeingDismissed()) controller.dismissViewController(true);
}

void MainViewController::displayText(const std::string& text) {
    auto alert = AlertView::make(text, "", {}, "");
    alert->show();
    timers_.add(platform::RunLoop::main().after(1.0, [alert] { alert->dismissWithClickedButtonIndex(-1, true); }));
}

}  // namespace tovimar
