// Commands that act on the device or the main screen: web addresses and other
// apps, the pasteboard, phone numbers, mail composers, a new contact, the
// barcode scanner, the torch, the update notice, the stored switches, the
// splash and the status bar. The phone-number sheet, the mail composers and the
// barcode reader answer their own delegates (PhoneSheetDelegate,
// MailResultDelegate, ScannerDelegate).

#include "router/DeviceCommands.h"

#include "common/AppSettings.h"
#include "common/DeviceIdentifier.h"
#include "common/PageCall.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/Url.h"
#include "platform/services/Analytics.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/Torch.h"
#include "platform/text/Localization.h"
#include "platform/ui/Application.h"
#include "platform/ui/BarcodeReader.h"
#include "platform/ui/MailComposer.h"
#include "router/CommandContext.h"
#include "router/MailResultDelegate.h"
#include "router/NewContact.h"
#include "router/Payload.h"
#include "router/PhoneSheetDelegate.h"
#include "router/RouterState.h"
#include "router/ScannerDelegate.h"

namespace tovimar::router::device {

namespace {

using platform::localized;
using platform::ui::ActionSheet;
using platform::ui::AlertView;
using platform::ui::Application;
using platform::ui::MailComposer;

// The store page of each messaging app, opened when the app is missing.
struct StorePage {
    // Compared with the request's scheme by exact equality, so an entry is used only when its text
    // matches the scheme as written in the URL.
    std::string_view scheme;
    std::string_view pathAndQuery;
};
// One entry for each scheme of the messaging row; messagingApp uses the first entry whose scheme
// is equal, and a scheme with no entry opens nothing.
constexpr StorePage kStorePages[] = {
    {"whatsapp", "/en/app/whatsapp-messenger/id310633997?mt=8"},
    {"skype", "/en/app/skype-for-iphone/id304878510?mt=8"},
    {"snapchat", "/us/app/snapchat/id447188370?mt=8"},
    {"linechat", "/EN/app/line/id443904275?mt=8"},
    {"wechat", "/en/app/wechat/id414478124?mt=8"},
};

std::vector<std::string> addressList(const std::string& field) { return splitFields(decodedUtf8OrEmpty(field), ";"); }

// ---- web addresses and other apps ----

void scheme(CommandContext&, const CommandRequest& command) {
    const std::string& payload = command.payload();
    std::string text = payload.find("http") != std::string::npos ? payload : "http://" + payload;
    auto url = platform::Url::parse(text);
    // The system browser gets web addresses only.
    if (!url || !url->isWebUrl()) {
        platform::debugLog("scheme: the payload is not a web address; nothing opened");
        return;
    }
    Application::shared().openURL(*url);
}

// Field 1 is the target app's scheme and field 0 is the web fallback; the row's field count
// guarantees both exist, because field() throws past the end.
void deeplinking(CommandContext&, const CommandRequest& command) {
    auto& app = Application::shared();
    // A colon turns the bare scheme into an openable URL, e.g. field 1 "maps" gives "maps:".
    auto appUrl = platform::Url::parse(command.field(1) + ":");
    if (appUrl && app.canOpenURL(*appUrl)) {
        app.openURL(*appUrl);
        return;
    }
    // Reached when the scheme does not parse or the system cannot open it; only a web address is
    // handed on as the fallback.
    auto fallback = platform::Url::parse(command.field(0));
    if (!fallback || !fallback->isWebUrl()) {
        platform::debugLog("deeplinking: the fallback is not a web address; nothing opened");
        return;
    }
    app.openURL(*fallback);
}

// The whole request URL goes to the app unchanged, so whatever follows the scheme reaches that
// app.
void messagingApp(CommandContext&, const CommandRequest& command) {
    auto& app = Application::shared();
    if (command.request.url && app.canOpenURL(*command.request.url)) {
        app.openURL(*command.request.url);
        return;
    }
    // The loop returns after the first matching entry even when the store URL fails to parse, so
    // at most one page opens.
    for (const auto& page : kStorePages) {
        if (page.scheme != command.scheme) continue;
        auto store = platform::Url::parse("https://" + settings::appStoreWebHost() + std::string(page.pathAndQuery));
        if (store) app.openURL(*store);
        return;
    }
}

// ---- pasteboard ----

void coupanforqr(CommandContext&, const CommandRequest& command) {
    // Decoded before copying, and confirmed by an alert with no delegate.
    platform::Pasteboard::general().setString(decodedUtf8OrEmpty(command.payload()));
    AlertView::make("Alert", "Code Copied ", {}, "OK")->show();
}

void coupan(CommandContext&, const CommandRequest& command) {
    // Unlike coupanforqr, the payload is copied as written, undecoded and with no alert.
    platform::Pasteboard::general().setString(command.payload());
}

// ---- phone ----

void dirtell(CommandContext& main, const CommandRequest& command) {
    // The main screen's shared sheet delegate, used both as the sheet's delegate and as the holder
    // of the numbers it dials.
    auto numbers = PhoneSheetDelegate::of(main);
    auto sheet = ActionSheet::make(localized("Call"), numbers, localized("Cancel"), "");
    // Button titles are decoded for display, but the delegate later receives the raw fields, so
    // "555%20123" shows as "555 123" while "555%20123" is stored.
    for (const auto& number : command.parsed.fields) sheet->addButtonWithTitle(decodedUtf8OrEmpty(number));
    // The delegate dials by the position of the button tapped: it takes this
    // sheet's numbers only once the sheet is up, so a sheet refused under
    // another leaves the numbers of the one on screen.
    main.present(sheet, [numbers, fields = command.parsed.fields] { numbers->setDirCallarray(fields); });
}

// Both tell and mail pass their payload to dial, so the mail command places a call as well.
void tell(CommandContext&, const CommandRequest& command) { dial(command.payload()); }

void mail(CommandContext&, const CommandRequest& command) { dial(command.payload()); }

// ---- mail ----

void mailto(CommandContext& main, const CommandRequest& command) {
    // With no mail account this returns silently, whereas the five-field mail command shows a
    // sign-in alert.
    if (!MailComposer::canSendMail()) return;
    auto composer = std::make_shared<MailComposer>();
    composer->mailComposeDelegate = MailResultDelegate::of(main);
    // The payload is the single recipient, taken undecoded.
    composer->setToRecipients({command.payload()});
    composer->setSubject("");
    main.present(composer, true);
}

// Fields are 0 to, 1 subject, 2 body, 3 cc and 4 bcc; subject and body are used as written, and
// only the three address fields are decoded and split.
void mailwithrecipientsubjectbodyccbcc(CommandContext& main, const CommandRequest& command) {
    if (!MailComposer::canSendMail()) {
        AlertView::make(localized("Alert"), localized("Sign in to mail"), main.alertDelegate(), localized("OK"))
            ->show();
        return;
    }
    auto composer = std::make_shared<MailComposer>();
    composer->mailComposeDelegate = MailResultDelegate::of(main);
    composer->setSubject(command.field(1));
    composer->setMessageBody(command.field(2), false);
    composer->setToRecipients(addressList(command.field(0)));
    composer->setCcRecipients(addressList(command.field(3)));
    composer->setBccRecipients(addressList(command.field(4)));
    main.present(composer, true);
}

// ---- main screen and device state ----

void enableaudioautoplay(CommandContext&, const CommandRequest& command) {
    // Only the exact payload "1" stores true; any other payload, including an empty one, stores
    // false.
    platform::UserDefaults::standard().setBool(command.payload() == "1", "isAudioAutoPlay");
}

void updatecountappforlock(CommandContext& main, const CommandRequest&) {
    // The two arguments fill the two %@ placeholders in order: the keychain device identifier
    // first, then the bundle identifier.
    main.evaluatePageCall(pageCall("updatecountapplock(\"%@\",\"%@\");", keychainDeviceIdentifier(),
                                   platform::Bundle::main().bundleIdentifier()));
}

void performupdate(CommandContext& main, const CommandRequest&) {
    auto alert = AlertView::make(localized("Update"), localized("You have updates available for this app"),
                                 main.alertDelegate(), localized("Update"), {localized("Remind me later ")});
    // The tag sets this alert apart from other alerts that share main.alertDelegate(), such as the
    // mail sign-in alert, which keeps the default tag.
    alert->tag = 1;
    alert->show();
}

void showlogoutbutton(CommandContext& main, const CommandRequest&) { main.state().setLoginAvailable(true); }

void hidelogoutbutton(CommandContext& main, const CommandRequest&) { main.state().setLoginAvailable(false); }

void removesplashscreen(CommandContext& main, const CommandRequest&) { main.removeSplashScreen(); }

void setbottomlayout(CommandContext& main, const CommandRequest&) { main.useBottomLayout(); }

void hidestatusbar(CommandContext&, const CommandRequest&) {
    Application::shared().setStatusBarHidden(true, false);
}

// ---- new contact ----

void contactaddd(CommandContext& main, const CommandRequest& command) {
    // Only the exact text "NONE" becomes empty, and only for fields 2 and 3; fields 0 and 1 pass
    // through as they are, and none of the four is decoded.
    auto noneIsEmpty = [](const std::string& field) { return field == "NONE" ? std::string() : field; };
    NewContact::of(main)->petTapped(command.field(0), command.field(1), noneIsEmpty(command.field(2)),
                                    noneIsEmpty(command.field(3)));
}

// ---- barcode scanner ----

void scanner(CommandContext& main, const CommandRequest&) {
    // The screen view is recorded only when a default tracker exists; the scanner opens either
    // way.
    if (auto tracker = platform::Analytics::sharedInstance().defaultTracker())
        tracker->send(platform::screenViewHit(localized("Brivanto Scanner Screen")));
    auto reader = std::make_shared<platform::ui::BarcodeReaderController>();
    reader->readerDelegate = ScannerDelegate::of(main);
    reader->supportedOrientationsMask = platform::ui::orientation_mask::All;
    // Only the I25 symbology is switched off; every other symbology keeps the reader's default.
    reader->setSymbology(platform::ui::symbology::I25, false);
    main.present(reader, true);
}

// ---- torch ----

// Switched on when off, off when on or automatic; a device without a torch is
// left alone.
void torch(CommandContext&, const CommandRequest&) {
    // There may be no video device, for example on hardware without a camera.
    auto* device = platform::CaptureDevice::defaultVideoDevice();
    if (!device || !device->hasTorch()) return;
    auto next = device->torchMode() == platform::TorchMode::Off ? platform::TorchMode::On : platform::TorchMode::Off;
    // When the lock fails, the mode stays as it was; unlock is called only after a successful
    // lock.
    if (!device->lockForConfiguration()) return;
    device->setTorchMode(next);
    device->unlockForConfiguration();
}

// The torch mode: 0 off, 1 on, 2 automatic; 0 without a camera.
void torchstatus(CommandContext& main, const CommandRequest&) {
    auto* device = platform::CaptureDevice::defaultVideoDevice();
    std::int64_t mode = device ? static_cast<std::int64_t>(device->torchMode()) : 0;
    // The mode reaches the page as a quoted string, e.g. torchstatus('1') while the torch is on.
    main.evaluatePageCall(pageCall("torchstatus('%ld')", mode));
}

}  // namespace

// Each name must equal the first scheme of its command row, which is why messagingApp appears
// once, under the first scheme of the five-scheme row.
std::span<const NamedHandler> handlers() {
    static constexpr NamedHandler list[] = {
        {"scheme", &scheme},
        {"enableaudioautoplay", &enableaudioautoplay},
        {"coupanforqr", &coupanforqr},
        {"updatecountappforlock", &updatecountappforlock},
        {"coupan", &coupan},
        {"dirtell", &dirtell},
        {"tell", &tell},
        {"mail", &mail},
        {"mailto", &mailto},
        {"mailwithrecipientsubjectbodyccbcc", &mailwithrecipientsubjectbodyccbcc},
        {"contactaddd", &contactaddd},
        {"performupdate", &performupdate},
        {"showlogoutbutton", &showlogoutbutton},
        {"hidelogoutbutton", &hidelogoutbutton},
        {"removesplashscreen", &removesplashscreen},
        {"setbottomlayout", &setbottomlayout},
        {"scanner", &scanner},
        {"hidestatusbar", &hidestatusbar},
        {"torch", &torch},
        {"torchstatus", &torchstatus},
        {"deeplinking", &deeplinking},
        {"whatsapp", &messagingApp},  // the row of all five messaging apps
    };
    // The span points into a function-local static array, so it stays valid for the whole program.
    return list;
}

}  // namespace tovimar::router::device
