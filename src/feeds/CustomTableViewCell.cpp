/*
 * Builds the RSS row's views in code at a fixed 89-point height. The constructor sets the frame
 * and calls restoreLayout, which rebuilds the panel, thumbnail and two labels and registers each
 * as an outlet under its field's name.
 */
#include "feeds/CustomTableViewCell.h"

namespace tovimar {

using namespace platform::ui;

CustomTableViewCell::CustomTableViewCell(std::string nibName, double width)
    : TableViewCell(TableViewCellStyle::Default, "Cell"), nibName_(std::move(nibName)), width_(width) {
    setFrame(Rect(0, 0, width_, 89));
    restoreLayout();
}

void CustomTableViewCell::restoreLayout() {
    auto content = contentView();
    while (!content->subviews().empty()) content->subviews().back()->removeFromSuperview();
    content->layer().borderWidth = 0;
    textOnly = false;

    // Inset 5 points at each side and 4 at the top: at width 320 the panel is 310 by 81, leaving 4
    // points below it in the 89-point row.
    _subView = std::make_shared<View>(Rect(5, 4, width_ - 10, 81));
    _subView->setBackgroundColor(Color::white());
    _imgView = std::make_shared<ImageView>(Rect(12, 10, 70, 69));
    _imgView->setContentMode(ContentMode::ScaleAspectFill);
    _descLabel = std::make_shared<Label>(Rect(90, 10, width_ - 100, 24));
    _descLabel->font = Font::boldSystem(15);
    _dateLabel = std::make_shared<Label>(Rect(90, 36, width_ - 100, 40));
    _dateLabel->font = Font::system(12);
    _dateLabel->numberOfLines = 2;
    for (const std::shared_ptr<View>& v : {std::static_pointer_cast<View>(_subView), std::static_pointer_cast<View>(_imgView),
                                          std::static_pointer_cast<View>(_descLabel), std::static_pointer_cast<View>(_dateLabel)})
        content->addSubview(v);
    setOutlet("_subView", _subView);
    setOutlet("_imgView", _imgView);
    setOutlet("_descLabel", _descLabel);
    setOutlet("_dateLabel", _dateLabel);
}

}  // namespace tovimar
