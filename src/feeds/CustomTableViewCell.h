#pragma once
// A row of the RSS list, as its layout files lay it out: a white panel with
// the thumbnail on the left, the item's title and under it the date-and-summary
// line. The four layouts differ only in their width.

#include <memory>
#include <string>

#include "platform/ui/TableView.h"

namespace tovimar {

class CustomTableViewCell : public platform::ui::TableViewCell {
public:
    // A cell from the layout file `nibName` for a table `width` points wide.
    CustomTableViewCell(std::string nibName, double width);
    const std::string& nibName() const { return nibName_; }

    // The layout's views again, for a cell that went through the text-only
    // layout and is handed out for another row.
    void restoreLayout();
    // Whether the row took the text-only layout (its outlets are gone).
    bool textOnly = false;

    std::shared_ptr<platform::ui::View> _subView;
    std::shared_ptr<platform::ui::ImageView> _imgView;
    std::shared_ptr<platform::ui::Label> _descLabel;
    std::shared_ptr<platform::ui::Label> _dateLabel;

private:
    std::string nibName_;
    double width_;
};

}  // namespace tovimar
