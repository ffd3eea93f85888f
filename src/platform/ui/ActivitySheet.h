#pragma once
// The share sheet: the system's list of activities (post to a social network,
// mail, message, copy, save to the photo album, print...) for the items an
// app hands it (texts, images, addresses). The app may leave activities out
// and tells the sheet what to run when it closes: the activity the user chose
// (empty when none) and whether it completed. Here the user's choice comes
// from the host (`share ACTIVITY|cancel`) or a test; what was shared is
// recorded as a "share" event. On a tablet the app shows the sheet in a popover.

#include <functional>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "platform/net/Url.h"
#include "platform/ui/Image.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

namespace activity_type {
inline constexpr const char* PostToFacebook = "post-to-facebook";
inline constexpr const char* PostToTwitter = "post-to-twitter";
inline constexpr const char* Message = "message";
inline constexpr const char* Mail = "mail";
inline constexpr const char* Print = "print";
inline constexpr const char* CopyToPasteboard = "copy-to-pasteboard";
inline constexpr const char* AssignToContact = "assign-to-contact";
inline constexpr const char* SaveToCameraRoll = "save-to-camera-roll";
inline constexpr const char* AddToReadingList = "add-to-reading-list";
inline constexpr const char* AirDrop = "airdrop";
}  // namespace activity_type

using ActivityItem = std::variant<std::string, Image, Url>;

class ActivityViewController : public ViewController {
public:
    explicit ActivityViewController(std::vector<ActivityItem> items,
                                    std::vector<std::string> applicationActivities = {});
    std::string className() const override { return "ActivityViewController"; }
    void loadView() override;

    const std::vector<ActivityItem>& activityItems() const { return items_; }
    std::vector<std::string> excludedActivityTypes;
    // Runs once, as the sheet closes: the chosen activity ("" for none) and
    // whether it completed (not when it failed: an image the album could not save).
    std::function<void(const std::string& activityType, bool completed)> completionHandler;

    // The activities the sheet offers: the system's, less the excluded ones and
    // those the items do not suit (saving and contacts need an image), then the
    // app's own.
    std::vector<std::string> availableActivityTypes() const;

    // The user runs an activity: copying puts the first text or address (or
    // image) on the pasteboard, saving writes the images to the photo album;
    // the others are recorded. The sheet closes and the completion hears the
    // activity as completed, or not when the album could not save an image.
    // False for an activity the sheet does not offer.
    bool chooseActivity(const std::string& type);
    // The user closes the sheet without sharing.
    bool cancel();
    bool finished() const { return finished_; }

    // The share sheet the user sees (presented or in a popover), if any.
    static std::shared_ptr<ActivityViewController> visibleSheet();

private:
    void close(const std::string& type, bool completed);
    std::string itemsSummary() const;
    std::vector<ActivityItem> items_;
    std::vector<std::string> appActivities_;
    bool finished_ = false;
};

}  // namespace platform::ui
