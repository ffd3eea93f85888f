/*
 * Builds and runs the share sheet. availableActivityTypes filters a fixed system list by the
 * sheet's exclusions and by the kinds of items it holds, then appends the app's own activities.
 * loadView lays out a summary heading, one button per offered activity and a Cancel button.
 * chooseActivity and cancel both end in close, which sets finished_ so only the first of them
 * acts, dismisses the sheet and runs the completion handler once. Each outcome is recorded as a
 * "share" event.
 */
#include "platform/ui/ActivitySheet.h"

#include <algorithm>

#include "platform/core/Recorder.h"
#include "platform/services/Pasteboard.h"
#include "platform/services/PhotoAlbum.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Describe.h"
#include "platform/ui/Popover.h"
#include "platform/ui/Text.h"
#include "platform/ui/Window.h"

namespace platform::ui {

namespace {

// The order of this list is the order of the sheet's buttons; the list is built once, on the first
// call.
const std::vector<std::string>& systemActivities() {
    static const std::vector<std::string> list = {
        activity_type::AirDrop,          activity_type::Message,         activity_type::Mail,
        activity_type::PostToFacebook,   activity_type::PostToTwitter,   activity_type::CopyToPasteboard,
        activity_type::SaveToCameraRoll, activity_type::AssignToContact, activity_type::Print,
        activity_type::AddToReadingList,
    };
    return list;
}

// One line per item for the heading and the recorded event; an image with an empty name shows as
// "image (data)".
std::string describeItem(const ActivityItem& item) {
    if (auto* text = std::get_if<std::string>(&item)) return "text " + quoteText(*text);
    if (auto* image = std::get_if<Image>(&item))
        return "image " + (image->name.empty() ? std::string("(data)") : image->name);
    return "url " + std::get<Url>(item).absoluteString();
}

}  // namespace

ActivityViewController::ActivityViewController(std::vector<ActivityItem> items,
                                               std::vector<std::string> applicationActivities)
    : items_(std::move(items)), appActivities_(std::move(applicationActivities)) {}

// The exclusion check comes before the suitability checks, and the app's own activities are never
// filtered. Example: items holding only a text drop save-to-camera-roll, assign-to-contact and
// add-to-reading-list, leaving seven system activities.
std::vector<std::string> ActivityViewController::availableActivityTypes() const {
    bool hasImage =
        std::any_of(items_.begin(), items_.end(), [](const auto& i) { return std::holds_alternative<Image>(i); });
    bool hasUrl =
        std::any_of(items_.begin(), items_.end(), [](const auto& i) { return std::holds_alternative<Url>(i); });
    std::vector<std::string> out;
    for (const auto& type : systemActivities()) {
        if (std::find(excludedActivityTypes.begin(), excludedActivityTypes.end(), type) != excludedActivityTypes.end())
            continue;
        if ((type == activity_type::SaveToCameraRoll || type == activity_type::AssignToContact) && !hasImage) continue;
        if (type == activity_type::AddToReadingList && !hasUrl) continue;
        out.push_back(type);
    }
    out.insert(out.end(), appActivities_.begin(), appActivities_.end());
    return out;
}

std::string ActivityViewController::itemsSummary() const {
    std::string out;
    for (const auto& i : items_) out += (out.empty() ? "" : ", ") + describeItem(i);
    return out;
}

void ActivityViewController::loadView() {
    ViewController::loadView();
    // Rows run full width less 8 on each side, 36 high at a 40 pitch from y 60; with two
    // activities the buttons sit at 60 and 100, y ends at 140, and Cancel goes at 148.
    double w = view()->bounds().width();
    auto heading = std::make_shared<Label>(Rect(8, 20, w - 16, 30));
    heading->text = itemsSummary();
    view()->addSubview(heading);
    double y = 60;
    for (const auto& type : availableActivityTypes()) {
        auto button = Button::withType(ButtonType::System);
        button->setFrame(Rect(8, y, w - 16, 36));
        button->setTitle(type);
        // The action holds only a weak reference, so a button that fires after the sheet is gone
        // does nothing.
        std::weak_ptr<ViewController> weak = weak_from_this();
        button->addTarget(type, [weak, type] {
            if (auto self = std::static_pointer_cast<ActivityViewController>(weak.lock())) self->chooseActivity(type);
        });
        view()->addSubview(button);
        y += 40;
    }
    auto cancelButton = Button::withType(ButtonType::System);
    cancelButton->setFrame(Rect(8, y + 8, w - 16, 36));
    cancelButton->setTitle("Cancel");
    std::weak_ptr<ViewController> weak = weak_from_this();
    cancelButton->addTarget("cancel", [weak] {
        if (auto self = std::static_pointer_cast<ActivityViewController>(weak.lock())) self->cancel();
    });
    view()->addSubview(cancelButton);
}

// The offered list is checked again, so a host command naming an excluded or unsuited activity
// answers false and leaves the sheet open.
bool ActivityViewController::chooseActivity(const std::string& type) {
    if (finished_) return false;
    auto offered = availableActivityTypes();
    if (std::find(offered.begin(), offered.end(), type) == offered.end()) return false;
    // Only the first text or address goes on the pasteboard; images are skipped. With images alone
    // nothing is copied, yet the activity still completes.
    if (type == activity_type::CopyToPasteboard) {
        for (const auto& i : items_) {
            if (auto* text = std::get_if<std::string>(&i))
                Pasteboard::general().setString(*text);
            else if (auto* url = std::get_if<Url>(&i))
                Pasteboard::general().setString(url->absoluteString());
            else
                continue;
            break;
        }
    } else if (type == activity_type::SaveToCameraRoll) {
        // The activity completes only when the album took every image: one it
        // could not write (no room, a failing write) is not saved.
        for (const auto& i : items_)
            if (auto* image = std::get_if<Image>(&i))
                if (auto why = PhotoAlbum::current().saveImageNow(*image)) {
                    record("share", type + " failed: " + *why);
                    close(type, false);
                    return true;
                }
    }
    record("share", type + ": " + itemsSummary());
    close(type, true);
    return true;
}

bool ActivityViewController::cancel() {
    if (finished_) return false;
    record("share", "cancelled");
    close("", false);
    return true;
}

// finished_ is set first, so a cancel or choice arriving during dismissal or from the handler is
// refused. keep holds the sheet alive while dismissal may drop its last other reference. The
// handler is moved out and cleared before it runs, so it runs once even if it re-enters.
void ActivityViewController::close(const std::string& type, bool completed) {
    finished_ = true;
    auto keep = shared_from_this();
    if (auto* popover = PopoverController::containing(this))
        popover->dismissPopoverAnimated(true);
    else if (presentingViewController())
        dismissViewController(true);
    auto handler = std::move(completionHandler);
    completionHandler = nullptr;
    if (handler) handler(type, completed);
}

// A sheet in front that has already finished counts as none.
std::shared_ptr<ActivityViewController> ActivityViewController::visibleSheet() {
    auto sheet = frontScreenOf<ActivityViewController>();
    return sheet && !sheet->finished() ? sheet : nullptr;
}

}  // namespace platform::ui
