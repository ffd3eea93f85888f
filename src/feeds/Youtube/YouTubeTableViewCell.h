#pragma once
// A row of the YouTube list, as its layout file lays it out: thumbnail (with
// its height constraint "heightConst"), title, description, date, a share
// picture, and the load-more text used by the last row.

#include <memory>
#include <string>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"

namespace tovimar {

class YouTubeTableViewCell : public platform::ui::TableViewCell {
public:
    explicit YouTubeTableViewCell(std::string reuseIdentifier, double width);

    std::shared_ptr<platform::ui::Label> songNameLabel, songDescLabel, dateLabel, loadMoreLabel;
    std::shared_ptr<platform::ui::ConstrainedImageView> songsImageView;
    std::shared_ptr<platform::ui::ImageView> shareImageView;
};

}  // namespace tovimar
