/*
 * Lists recorded videos by the names found in the video folder, plays one in a full-screen movie
 * player, and shares one through WhatsApp or mail. loadView first has waiting takes stored, then
 * reads the folder's names once, sorted, into videoFileUrl, the table's only row source. Deleting
 * a row removes only the name. Each row's share button carries its row in its tag, offset by 999.
 * Pressing it records the button in selectedBtn and opens a menu whose actions read that tag back
 * through fileOfSelectedButton. Mail results are reported by a brief notice posted to the main run
 * loop.
 */
#include "media/PlayVideoViewController.h"

#include <algorithm>
#include <filesystem>

#include "media/MediaScreenParts.h"
#include "media/VideoRecorder/VideoTakes.h"
#include "platform/core/Sandbox.h"
#include "platform/media/MoviePlayer.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/AlertController.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"

namespace tovimar {

namespace fs = std::filesystem;
using namespace platform::ui;
using namespace media_screen;
using platform::localized;

using video_takes::videoFolder;

PlayVideoViewController::PlayVideoViewController() = default;

void PlayVideoViewController::loadView() {
    // Takes an earlier store could not keep here are stored first, when the folder takes them.
    video_takes::storeWaitingTakes();
    // The folder's entries, one level, in name order.
    std::error_code ec;
    // With an error code the loop does not throw. A missing or unreadable folder gives an empty
    // list, and an error midway keeps the names gathered so far.
    for (fs::directory_iterator it(videoFolder(), ec), end; !ec && it != end; it.increment(ec))
        videoFileUrl.push_back(it->path().filename().string());
    // Directory order is unspecified, so the names are sorted as plain strings.
    std::sort(videoFileUrl.begin(), videoFileUrl.end());

    Rect screen = Screen::mainBounds();
    const double w = screen.width(), h = screen.height();
    // On a tablet the title bar is 51 high instead of 44, and the table starts just below it.
    const bool tablet = isTablet();
    auto root = std::make_shared<View>(Rect(0, 0, w, h));
    root->setBackgroundColor(Color::black());
    setView(root);

    titlebar = makeTitleBar(tablet ? Rect(0, 0, w, 51) : Rect(0, 0, w, 44));
    pbackButton = makeButton(tablet ? Rect(0, 0, 40, 51) : Rect(0, 0, 40, 44), "back1.png", "backButtonClicked",
                             [this] { backButtonClicked(); });
    Name = makeTitleLabel(tablet ? Rect(290, 5, 200, 40) : Rect(50, 5, 220, 35), localized("Video Listing"));
    listTableView = std::make_shared<TableView>(tablet ? Rect(0, 51, w, h - 51) : Rect(0, 48, w, h - 48));
    listTableView->setBackgroundColor(Color::black());
    auto self = std::static_pointer_cast<PlayVideoViewController>(shared_from_this());
    // The table holds its data source weakly and its delegate through a shared pointer, both
    // pointing at this controller.
    listTableView->dataSource = std::weak_ptr<TableViewDataSource>(self);
    listTableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));

    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{titlebar, Name, pbackButton, listTableView})
        root->addSubview(v);
    // Only the back button and the table are mirrored for right-to-left layouts.
    for (View* v : {static_cast<View*>(pbackButton.get()), static_cast<View*>(listTableView.get())})
        mirrorForRightToLeft(*v);
}

void PlayVideoViewController::backButtonClicked() { dismissViewController(true); }

// ---- rows -------------------------------------------------------------------------

int PlayVideoViewController::numberOfRowsInSection(TableView&, int) { return static_cast<int>(videoFileUrl.size()); }

std::shared_ptr<TableViewCell> PlayVideoViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    auto cell = table.dequeueReusableCell("SimpleTableCell");
    std::shared_ptr<Button> share;
    // The share button is made only with a new cell and registered as the "share" outlet, so a
    // reused cell finds the same button again.
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "SimpleTableCell");
        share = Button::withType(ButtonType::Custom);
        share->setFrame(isTablet() ? Rect(715, -2, 38, 38) : Rect(270, 0, 38, 38));
        share->setBackgroundImage(Image::named("shareLocation.png"));
        share->setTitleColor(Color::black());
        cell->setOutlet("share", share);
        cell->contentView()->addSubview(share);
    } else if (auto* outlet = cell->outletAs<Button>("share")) {
        share = std::static_pointer_cast<Button>(outlet->self());
    }
    if (share) {
        // The button carries the row its cell shows now.
        share->setTag(path.row + 999);
        // Old targets are removed so a reused cell's button fires only for its current row. The
        // weak capture keeps the button's own target from owning it.
        share->removeAllTargets();
        std::weak_ptr<Button> weakShare = share;
        share->addTarget("emailButtonPressedforVideoupload", [this, weakShare] {
            if (auto b = weakShare.lock()) emailButtonPressedforVideoupload(b);
        });
    }
    // The bounds check leaves a reused cell's old text when the row is out of range.
    if (path.row >= 0 && path.row < static_cast<int>(videoFileUrl.size()))
        cell->textLabel()->text = videoFileUrl[static_cast<std::size_t>(path.row)];
    cell->textLabel()->textColor = Color::white();
    cell->setBackgroundColor(Color::black());
    return cell;
}

void PlayVideoViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    playVideoFromTableView(path.row);
}

void PlayVideoViewController::commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& path) {
    if (style != TableViewCellEditingStyle::Delete) return;
    // An out-of-range row is ignored, and so is any editing style other than delete.
    if (path.row < 0 || path.row >= static_cast<int>(videoFileUrl.size())) return;
    // The row leaves the list; the stored video stays.
    videoFileUrl.erase(videoFileUrl.begin() + path.row);
    listTableView->reloadData();
}

std::optional<fs::path> PlayVideoViewController::fileOfRow(int row) const {
    if (row < 0 || row >= static_cast<int>(videoFileUrl.size())) return std::nullopt;
    // A name that resolveInside does not place inside the folder gives no file. So does a name
    // that is not a regular file, such as a subfolder or a file since removed.
    auto file = platform::resolveInside(videoFolder(), videoFileUrl[static_cast<std::size_t>(row)]);
    std::error_code ec;
    if (!file || !fs::is_regular_file(*file, ec)) return std::nullopt;
    return file;
}

std::optional<fs::path> PlayVideoViewController::fileOfSelectedButton() const {
    // Turns the tag back into a row, for example 1003 into row 4. With no button pressed yet there
    // is no file.
    return selectedBtn ? fileOfRow(selectedBtn->tag() - 999) : std::nullopt;
}

void PlayVideoViewController::playVideoFromTableView(int row) {
    auto file = fileOfRow(row);
    if (!file) return;
    // A row without a stored file does nothing.
    presentViewController(std::make_shared<platform::media::MoviePlayerViewController>(platform::Url::fileUrl(file->string())), true);
}

// ---- sharing ----------------------------------------------------------------------

void PlayVideoViewController::emailButtonPressedforVideoupload(const std::shared_ptr<Button>& button) {
    // Kept so the menu's actions, which run later, know which row was pressed.
    selectedBtn = button;
    auto menu = AlertController::make("", "", AlertControllerStyle::Alert);
    // The actions capture the controller weakly, so a menu outliving the list does nothing.
    std::weak_ptr<ViewController> weak = weak_from_this();
    menu->addAction({localized("WhatsApp"), AlertActionStyle::Default, [weak] {
                         if (auto self = std::static_pointer_cast<PlayVideoViewController>(weak.lock()))
                             self->canShareVideoWithWhatsApp();
                     }});
    menu->addAction({localized("E Mail"), AlertActionStyle::Default, [weak] {
                         if (auto self = std::static_pointer_cast<PlayVideoViewController>(weak.lock())) self->withMail();
                     }});
    menu->addAction({localized("Cancel"), AlertActionStyle::Cancel, {}});
    menu->present(*this, true);
}

std::shared_ptr<DocumentInteractionController> PlayVideoViewController::setupControllerWithURL(
    const platform::Url& fileUrl, std::weak_ptr<DocumentInteractionControllerDelegate> delegate) {
    auto controller = DocumentInteractionController::interactionControllerWithURL(fileUrl);
    if (controller) controller->delegate = std::move(delegate);
    // The member keeps the interaction controller alive after this returns, while its menu is on
    // screen.
    documentationInteractionController = controller;
    return controller;
}

void PlayVideoViewController::canShareVideoWithWhatsApp() {
    auto probe = platform::Url::parse("whatsapp://app");
    // An unparsable probe URL, or one the app cannot open, ends in the not-installed alert with
    // nothing shared.
    if (!probe || !Application::shared().canOpenURL(*probe)) {
        AlertView::make(localized("WhatsApp Not Installed"), localized("Please Install WhatsApp For Sharing"), {},
                        localized("OK"))
            ->show();
        return;
    }
    if (selectedBtn) selectedBtn->setBackgroundImage(Image::named("open-mailBox.png"), ControlState::Highlighted);
    auto file = fileOfSelectedButton();
    // The button's image changes before the file is checked, so a missing file still leaves the
    // new highlighted image.
    if (!file) return;
    auto self = std::static_pointer_cast<PlayVideoViewController>(shared_from_this());
    auto controller =
        setupControllerWithURL(platform::Url::fileUrl(file->string()),
                               std::weak_ptr<DocumentInteractionControllerDelegate>(self));
    if (!controller) return;
    controller->UTI = "net.whatsapp.video";
    controller->presentOpenInMenuFromRect(Rect(), *view(), true);
}

void PlayVideoViewController::withMail() {
    // Without a mail account nothing happens, not even the button image change.
    if (!MailComposer::canSendMail()) return;
    if (selectedBtn) selectedBtn->setBackgroundImage(Image::named("open-mailBox.png"), ControlState::Highlighted);
    auto file = fileOfSelectedButton();
    if (!file) return;
    auto composer = std::make_shared<MailComposer>();
    composer->mailComposeDelegate =
        std::weak_ptr<MailComposeDelegate>(std::static_pointer_cast<PlayVideoViewController>(shared_from_this()));
    // A file that cannot be read is attached as empty data.
    composer->addAttachmentData(platform::readFile(*file).value_or(""), "video/quicktime", "Video.mov");
    composer->setSubject("");
    composer->setMessageBody("", false);
    composer->setToRecipients({""});
    presentViewController(composer, true);
}

void PlayVideoViewController::mailComposeControllerDidFinishWithResult(MailComposer& controller,
                                                                        MailComposeResult result,
                                                                        const std::optional<Error>&) {
    std::string text;
    switch (result) {
        case MailComposeResult::Cancelled: text = localized("Cancelled Mail"); break;
        case MailComposeResult::Saved: text = localized("Saved mail"); break;
        case MailComposeResult::Sent: text = localized("Sent mail"); break;
        case MailComposeResult::Failed: text = localized("Failed mail"); break;
        // Covers any result beyond the four listed.
        default: text = localized("Not sent mail"); break;
    }
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The notice is posted to a later turn of the main loop and kept in timers_. It shows only if
    // the controller still exists then.
    timers_.add(platform::RunLoop::main().post([weak, text] {
        if (auto self = std::static_pointer_cast<PlayVideoViewController>(weak.lock())) self->displayText(text);
    }));
    // The composer is dismissed right after the post, so the notice comes up after the dismissal
    // has started.
    controller.dismissViewController(true);
}

void PlayVideoViewController::displayText(const std::string& text) {
    auto alert = AlertView::make(text, "", {}, "");
    alert->show();
    // The timer does not keep the alert alive; an alert already gone is left alone.
    std::weak_ptr<AlertView> weakAlert = alert;
    // The notice goes by itself after a second, even when the list has closed.
    platform::RunLoop::main().after(1.0, [weakAlert] {
        if (auto a = weakAlert.lock()) a->dismissWithClickedButtonIndex(0, true);
    });
}

}  // namespace tovimar
