#pragma once
// A row of the notification inbox, as its layout file lays it out: the read
// mark (an envelope), the message, the date, the link button and the row's
// picture in its container. The cell adds nothing of its own to a table cell
// but the reset of a reused cell: a row may hide parts or take the picture's
// container out, and the next row it shows starts from the layout again.

#include <functional>
#include <memory>
#include <string>

#include "platform/ui/Controls.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"

namespace tovimar {

class NotificationTableViewCell : public platform::ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "notificationcell";

    // The layout file for the device's idiom: "NotificationTableViewCell_ipad"
    // on a tablet, else "NotificationTableViewCell".
    static std::string layoutName();
    // A cell from the layout file `layout`; its link button calls `urlClicked`
    // with the button (the file's owner is the inbox).
    static std::shared_ptr<NotificationTableViewCell> fromLayout(
        const std::string& layout, std::function<void(platform::ui::Button&)> urlClicked);

    explicit NotificationTableViewCell(std::string layout);
    std::string kind() const override { return "NotificationTableViewCell"; }
    const std::string& layout() const { return layout_; }
    // Back to the layout's state: every part shown, the picture's container in
    // place, no picture, selectable.
    void prepareForReuse() override;

    // The outlets.
    std::shared_ptr<platform::ui::Label> message;
    std::shared_ptr<platform::ui::Label> date;
    std::shared_ptr<platform::ui::ImageView> image;
    std::shared_ptr<platform::ui::View> view;  // the picture's container
    std::shared_ptr<platform::ui::Button> urlButton;
    std::shared_ptr<platform::ui::ImageView> read_unread;

private:
    void layOut();
    std::string layout_;
};

}  // namespace tovimar
