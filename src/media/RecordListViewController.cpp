/*
 * Builds the recordings list screen and drives playback, deletion and mailing of the takes in it.
 * loadRecodings turns the CAF files of the recordings folder into CCRecording objects, and
 * updateRecordings keeps them newest first in `recordings`, the one vector that rows, playback,
 * deletion and mail all index by row. The play button's picture, `isPlaying` and `playingItem`
 * together hold the playback state, and the playing recording reports back through currentTime and
 * stoppedPlaying. loadView must run before any button action, since it creates the table and the
 * play button those actions use.
 */
#include "media/RecordListViewController.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>

#include "media/MediaScreenParts.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Image.h"

namespace tovimar {

namespace fs = std::filesystem;
using namespace platform::ui;
using namespace media_screen;
using platform::localized;

namespace {

// playCurrentItemWithButton compares playImage_ with kRecordPlayImage to choose between playing
// and pausing, so the picture shown is the playback state.
constexpr const char* kRecordPlayImage = "ply.png";
constexpr const char* kRecordStopImage = "stop.png";

// Only ASCII a–z are raised, so ".caf", ".Caf" and ".CAF" all compare equal to ".CAF" and other
// bytes stay as they are.
std::string upper(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace

// Only the title is kept here; every view is made in loadView.
RecordListViewController::RecordListViewController(Launch launch) : appName(std::move(launch.appName)) {}

// ---- the recordings ---------------------------------------------------------------

std::optional<std::string> RecordListViewController::recodingsDirectory() { return CCRecording::recodingsDirectory(); }

// Gives an empty list when the folder is unknown or cannot be read, never a partial one.
std::vector<std::shared_ptr<CCRecording>> RecordListViewController::loadRecodings() {
    std::vector<std::shared_ptr<CCRecording>> list;
    auto folder = recodingsDirectory();
    if (!folder) return list;
    std::error_code ec;
    // Each file with the time it was last written.
    std::vector<std::pair<fs::file_time_type, fs::path>> entries;
    // The loop stops at the first iteration error, which the check after it turns into an empty
    // result.
    for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
        // A file whose write time cannot be read is given the earliest possible time, so it sorts
        // first in the listing and shows last in the table.
        std::error_code unknown;
        const auto written = it->last_write_time(unknown);
        entries.emplace_back(unknown ? fs::file_time_type::min() : written, it->path());
    }
    if (ec) {
        platform::debugLog("Error reading contents of documents directory: %s", ec.message().c_str());
        return list;
    }
    // The listing is in the order the recordings were made (the time each was
    // last written, then the name), so that the list, which shows it the other
    // way round, has the newest take first: the names, which begin with the
    // day, do not sort by time across days, nor after the device's clock was
    // set back.
    std::sort(entries.begin(), entries.end());
    // A take under way is no recording yet: its file is still being written.
    for (const auto& [written, entry] : entries)
        if (upper(entry.extension().string()) == ".CAF" && !CCRecording::isTakeUnderWay(entry.string()) &&
            !CCRecording::isEmptyLeftoverTake(entry.string()))
            list.push_back(CCRecording::initWithName(entry.stem().string()));
    return list;
}

// Row i of the table is recordings[i], newest first; the check on tableView lets this run from
// loadView before the table exists.
void RecordListViewController::updateRecordings() {
    recordings = loadRecodings();
    std::reverse(recordings.begin(), recordings.end());
    if (tableView) tableView->reloadData();
}

// ---- layout -----------------------------------------------------------------------

void RecordListViewController::loadView() {
    const double w = screenWidth(), h = screenHeight();
    const bool tablet = isTablet();
    auto root = std::make_shared<View>(rootFrame());
    root->setBackgroundColor(Color::black());
    setView(root);
    // Runs before tableView is made, so no reload happens; the new table reads `recordings` when
    // it first loads.
    updateRecordings();

    // On a tablet the frames are fixed for a 768-point width; on a phone they follow the screen
    // width.
    titlebar = makeTitleBar(tablet ? Rect(0, 0, 768, 51) : Rect(0, 0, w, 44));
    pbackButton = makeButton(tablet ? Rect(0, 0, 40, 51) : Rect(6, 4, 30, 35), "back1.png", "backButtonClicked",
                             [this] { backButtonClicked(); });
    auto titleLabel = makeTitleLabel(tablet ? Rect(290, 5, 200, 40) : Rect(90, 5, 150, 35), appName);
    tableView =
        std::make_shared<TableView>(tablet ? Rect(0, 52, w, h - 100) : Rect(0, 45, w, h - 100), TableViewStyle::Plain);
    // shared_from_this requires this controller to be owned by a shared_ptr; the table holds it as
    // a weak data source.
    auto self = std::static_pointer_cast<RecordListViewController>(shared_from_this());
    tableView->dataSource = std::weak_ptr<TableViewDataSource>(self);
    tableView->setDelegate(std::static_pointer_cast<TableViewDelegate>(self));
    tableView->separatorColor = Color::black();
    tableView->separatorInset = EdgeInsets{};
    editModeToggle = makeButton(tablet ? Rect(700, 4, 53, 41) : Rect(w - 60, 2, 50, 40), "edit.png", "toggleEditMode",
                                [this] { toggleEditMode(); });

    Rect previous, play, next;
    if (tablet) {
        previous = Rect(280, h - 40, 33, 30);
        play = Rect(333, h - 40, 25, 30);
        next = Rect(378, h - 40, 33, 30);
    } else {
        // Phone x positions follow the screen height: 667 gives 71, 171 and 271; 736 gives 91, 191
        // and 291; any other height gives 91, 144 and 189.
        double px = h == 667 ? 71 : 91,
               playX = h == 667   ? 171
                       : h == 736 ? 191
                                  : 144,
               nx = h == 667   ? 271
                    : h == 736 ? 291
                               : 189;
        previous = Rect(px, h - 40, 33, 30);
        play = Rect(playX, h - 40, 25, 30);
        next = Rect(nx, h - 40, 33, 30);
    }
    prevEntryButton =
        makeButton(previous, "prev.png", "previousEntryWithButton", [this] { previousEntryWithButton(); });
    // The play button is made without a picture; showPlayImage then sets it and playImage_
    // together, so it must come after playButton exists.
    playButton = makeButton(play, "", "playCurrentItemWithButton", [this] { playCurrentItemWithButton(); });
    showPlayImage(kRecordPlayImage);
    nextEntryButton = makeButton(next, "next.png", "nextEntryWithButton", [this] { nextEntryWithButton(); });

    for (const auto& v : std::initializer_list<std::shared_ptr<View>>{titlebar, pbackButton, tableView, editModeToggle,
                                                                      playButton, nextEntryButton, prevEntryButton})
        root->addSubview(v);
    // The title label is a local and is not mirrored for right-to-left layouts.
    root->addSubview(titleLabel);
    for (View* v : {static_cast<View*>(pbackButton.get()), static_cast<View*>(tableView.get()),
                    static_cast<View*>(editModeToggle.get())})
        mirrorForRightToLeft(*v);
}

// Reloads the list so that takes stored since the last visit appear, and clears the play request
// without touching playingItem or the button picture.
void RecordListViewController::viewWillAppear(bool) {
    updateRecordings();
    isPlaying = false;
}

// ---- rows -------------------------------------------------------------------------

int RecordListViewController::numberOfRowsInSection(TableView&, int) { return static_cast<int>(recordings.size()); }

std::string RecordListViewController::titleForHeaderInSection(TableView&, int) {
    return localized("All your recodings");
}

std::shared_ptr<TableViewCell> RecordListViewController::cellForRowAtIndexPath(TableView& table,
                                                                               const IndexPath& path) {
    // The identifier joins section and row, e.g. section 0, row 3 gives "newCell03", so a cell is
    // reused only for its own row.
    char identifier[48];
    std::snprintf(identifier, sizeof identifier, "newCell%ld%ld", static_cast<long>(path.section),
                  static_cast<long>(path.row));
    auto cell = table.dequeueReusableCell(identifier);
    // The mail button's tag is the row plus 99, e.g. row 0 gives 99; emailButtonPressed subtracts
    // 99 to get the row back.
    const int tag = path.row + 99;
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Subtitle, identifier);
        auto mail = Button::withType(ButtonType::Custom);
        mail->setFrame(isTablet() ? Rect(640, 5, 32, 30) : Rect(250, 5, 32, 30));
        mail->setTag(tag);
        cell->contentView()->addSubview(mail);
    }
    // A reused cell's button loses its old target and gets a new one, so each click calls
    // emailButtonPressed with this cell's button.
    if (auto* mail = dynamic_cast<Button*>(cell->contentView()->viewWithTag(tag))) {
        mail->setBackgroundImage(Image::named("close-mailBox.png"));
        mail->setTitleColor(Color::black());
        mail->removeAllTargets();
        mail->addTarget("emailButtonPressed", [this, mail] { emailButtonPressed(*mail); });
    }
    // A row outside `recordings` keeps its mail button but gets no text.
    if (path.row >= 0 && path.row < static_cast<int>(recordings.size())) {
        auto& recording = *recordings[static_cast<std::size_t>(path.row)];
        cell->textLabel()->text = recording.name().value_or("");
        fillDetailLabelOfCell(*cell, recording);
    }
    return cell;
}

// E.g. 3725 seconds gives minutes 62 and hours 1, so "01:02:05".
std::string RecordListViewController::durationText(unsigned seconds) {
    unsigned long minutes = seconds / 60, hours = minutes / 60;
    char text[48];
    std::snprintf(text, sizeof text, "%02lu:%02lu:%02lu", hours, minutes - 60 * hours,
                  static_cast<unsigned long>(seconds) - 60 * minutes);
    return text;
}

std::string RecordListViewController::progressText(double position, const std::string& duration) {
    // The position is rounded to the nearest second and clamped at 0, e.g. 3725.6 gives 3726, so
    // "01:02:06 / " followed by the duration.
    auto r = static_cast<unsigned long>(std::max(0L, std::lround(position)));
    unsigned long hours = r / 3600, minutes = r / 60 - 60 * hours, seconds = r - 60 * minutes - 3600 * hours;
    char text[48];
    std::snprintf(text, sizeof text, "%02lu:%02lu:%02lu / ", hours, minutes, seconds);
    return text + duration;
}

void RecordListViewController::fillDetailLabelOfCell(TableViewCell& cell, CCRecording& recording) {
    // One measure of the file gives the hours, minutes and seconds alike.
    cell.detailTextLabel()->text = durationText(recording.durationInSeconds());
}

// ---- playing ----------------------------------------------------------------------

void RecordListViewController::showPlayImage(const std::string& name) {
    playImage_ = name;
    playButton->setImage(Image::named(name));
}

// The stop picture shows only while play is requested and the playing item has not reached its
// end; otherwise the play picture returns and the item's end flag is cleared.
void RecordListViewController::setupPlayButton() {
    // With no recording played yet there is no end to wait for.
    if (isPlaying && !(playingItem && playingItem->isEnd)) {
        showPlayImage(kRecordStopImage);
    } else {
        showPlayImage(kRecordPlayImage);
        if (playingItem) playingItem->isEnd = false;
    }
}

// Play stops any earlier item, takes the selected row (row 0 with no selection or an out-of-range
// one), makes this screen its delegate through a weak pointer and starts it; otherwise playback
// pauses.
void RecordListViewController::playCurrentItemWithButton() {
    if (playImage_ == kRecordPlayImage) {
        // With no recordings, Play does nothing and the button keeps its play picture.
        if (recordings.empty()) return;
        isPlaying = true;
        setupPlayButton();
        if (playingItem) playingItem->stopPlayback();
        auto selected = tableView->indexPathForSelectedRow();
        int row = selected ? selected->row : 0;
        if (row < 0 || row >= static_cast<int>(recordings.size())) row = 0;
        playingItem = recordings[static_cast<std::size_t>(row)];
        playingItem->delegate =
            std::weak_ptr<CCRecordingDelegate>(std::static_pointer_cast<RecordListViewController>(shared_from_this()));
        playingItem->startPlayback();
    } else {
        isPlaying = false;
        setupPlayButton();
        if (playingItem) playingItem->pausePlayback();
    }
}

void RecordListViewController::pausePlayingItemWithButton() {
    isPlaying = false;
    setupPlayButton();
    if (playingItem) playingItem->pausePlayback();
}

void RecordListViewController::previousEntryWithButton() {
    setupPlayButton();
    const int n = static_cast<int>(recordings.size());
    auto selected = tableView->indexPathForSelectedRow();
    // With no selection the current row counts as n, so Previous selects the last row, e.g. row 4
    // of 5; at row 0 the target equals the current row and nothing happens.
    IndexPath current = selected ? *selected : IndexPath{0, n};
    IndexPath target{current.section, std::max(0, current.row - 1)};
    if (target == current || n == 0) return;
    tableView->selectRowAtIndexPath(target, true, TableViewScrollPosition::Top);
    if (isPlaying) playCurrentItemWithButton();
}

void RecordListViewController::nextEntryWithButton() {
    setupPlayButton();
    const int n = static_cast<int>(recordings.size());
    auto selected = tableView->indexPathForSelectedRow();
    // With no selection the current row counts as -1, so Next selects row 0; on the last row the
    // target equals the current row and nothing happens.
    IndexPath current = selected ? *selected : IndexPath{0, -1};
    IndexPath target{current.section, std::min(n - 1, current.row + 1)};
    if (target == current || n == 0) return;
    tableView->selectRowAtIndexPath(target, true, TableViewScrollPosition::Top);
    if (isPlaying) playCurrentItemWithButton();
}

// The name match finds the row again after updateRecordings has replaced every CCRecording object
// with a new one.
std::optional<int> RecordListViewController::playingRow() const {
    if (!playingItem) return std::nullopt;
    for (std::size_t i = 0; i < recordings.size(); ++i)
        if (recordings[i] == playingItem || recordings[i]->name() == playingItem->name()) return static_cast<int>(i);
    return std::nullopt;
}

// The detail text is reset to the duration before the progress is put in front, so prefixes do not
// pile up, e.g. "00:00:12 / 00:01:30".
void RecordListViewController::currentTime(double seconds) {
    auto row = playingRow();
    if (!row || !tableView) return;
    auto cell = tableView->cellForRowAtIndexPath(IndexPath{0, *row});
    if (!cell) return;
    fillDetailLabelOfCell(*cell, *recordings[static_cast<std::size_t>(*row)]);
    cell->detailTextLabel()->text = progressText(seconds, cell->detailTextLabel()->text);
}

// Whatever the outcome, the button is reset and the playing row's detail text goes back to the
// bare duration.
void RecordListViewController::stoppedPlaying(bool stopped) {
    // A recording whose sound cannot be decoded never played: the list is idle again.
    if (!stopped) isPlaying = false;
    setupPlayButton();
    auto row = playingRow();
    if (!row || !tableView) return;
    if (auto cell = tableView->cellForRowAtIndexPath(IndexPath{0, *row}))
        fillDetailLabelOfCell(*cell, *recordings[static_cast<std::size_t>(*row)]);
}

// ---- editing ----------------------------------------------------------------------

void RecordListViewController::toggleEditMode() {
    isTableInEditMode = !isTableInEditMode;
    tableView->setEditing(isTableInEditMode, true);
}

// Only deletions are handled; the row is kept in rowToDelete for the alert's answer, which comes
// later.
void RecordListViewController::commitEditingStyle(TableView&, TableViewCellEditingStyle style, const IndexPath& path) {
    if (style != TableViewCellEditingStyle::Delete) return;
    rowToDelete = path.row;
    auto alert = AlertView::make(localized("Confimation"), localized("Do you really want to delete the file"), {},
                                 localized("No"), {localized("Yes")});
    std::weak_ptr<ViewController> weak = weak_from_this();
    // Button 1 is "Yes" and the cancel button is 0. The row is range-checked again because the
    // list may have changed, and the list is reloaded after either answer; the weak pointer keeps
    // the alert from holding the screen alive.
    alert->onClick = [weak](int index) {
        auto self = std::static_pointer_cast<RecordListViewController>(weak.lock());
        if (!self) return;
        if (index == 1 && self->rowToDelete >= 0 && self->rowToDelete < static_cast<int>(self->recordings.size()))
            self->recordings[static_cast<std::size_t>(self->rowToDelete)]->deleteFile();
        self->updateRecordings();
    };
    alert->show();
}

// ---- mail -------------------------------------------------------------------------

void RecordListViewController::emailButtonPressed(Button& button) {
    button.setBackgroundImage(Image::named("open-mailBox.png"), ControlState::Highlighted);
    // Turns the tag from cellForRowAtIndexPath back into a row.
    int index = button.tag() - 99;
    if (index < 0 || index >= static_cast<int>(recordings.size())) return;
    std::string name = recordings[static_cast<std::size_t>(index)]->name().value_or("");
    // The file is found under documents/Recordings by the row's name; if it does not exist,
    // nothing is shown.
    fs::path file = platform::Sandbox::current().documents() / "Recordings" / (name + ".CAF");
    std::error_code ec;
    if (!fs::exists(file, ec)) return;
    showEmail(file.string(), name);
}

void RecordListViewController::showEmail(const std::string& path, const std::string& name) {
    // With no mail account, an alert is shown instead, and the list is reloaded when it is
    // dismissed.
    if (!MailComposer::canSendMail()) {
        auto alert = AlertView::make("error", "No mail account setup on device", {}, "Cancel");
        std::weak_ptr<ViewController> weak = weak_from_this();
        alert->onClick = [weak](int) {
            if (auto self = std::static_pointer_cast<RecordListViewController>(weak.lock())) self->updateRecordings();
        };
        alert->show();
        return;
    }
    auto composer = std::make_shared<MailComposer>();
    composer->mailComposeDelegate =
        std::weak_ptr<MailComposeDelegate>(std::static_pointer_cast<RecordListViewController>(shared_from_this()));
    composer->setSubject("");
    composer->setMessageBody(localized("Please take a moment to listen to my new"), false);
    composer->setToRecipients({""});
    // The whole file is read into the attachment; a failed read attaches empty data.
    composer->addAttachmentData(platform::readFile(path).value_or(""), "audio/caf", name + ".caf");
    presentViewController(composer, true);
}

void RecordListViewController::mailComposeControllerDidFinishWithResult(MailComposer& controller,
                                                                        MailComposeResult result,
                                                                        const std::optional<Error>& error) {
    switch (result) {
        case MailComposeResult::Cancelled: platform::debugLog("Mail cancelled"); break;
        case MailComposeResult::Saved: platform::debugLog("Mail saved"); break;
        case MailComposeResult::Sent: platform::debugLog("Mail sent"); break;
        case MailComposeResult::Failed:
            platform::debugLog("Mail sent failure: %s", error ? error->description.c_str() : "");
            break;
    }
    // The composer is dismissed whatever the result.
    controller.dismissViewController(true);
}

void RecordListViewController::backButtonClicked() {
    // Playback is paused before the screen is dismissed.
    if (isPlaying) pausePlayingItemWithButton();
    dismissViewController(true);
}

}  // namespace tovimar
