/*
 * Builds the history row in code as a 320 by 80 cell, with the date label on the left and a
 * right-aligned step label, both in the content view.
 */
#include "maps/TableViewCell.h"

namespace tovimar {

using namespace platform::ui;

// Every cell gets the reuse identifier "Cell", which TableViewController dequeues by that name.
TableViewCell::TableViewCell() : platform::ui::TableViewCell(TableViewCellStyle::Default, "Cell") {}

std::shared_ptr<TableViewCell> TableViewCell::loadFromNib() {
    auto cell = std::make_shared<TableViewCell>();
    cell->setFrame(Rect(0, 0, 320, 80));
    cell->dateLabel = std::make_shared<Label>(Rect(15, 20, 150, 40));
    cell->stepLabel = std::make_shared<Label>(Rect(170, 20, 135, 40));
    cell->stepLabel->textAlignment = TextAlignment::Right;
    cell->contentView()->addSubview(cell->dateLabel);
    cell->contentView()->addSubview(cell->stepLabel);
    return cell;
}

}  // namespace tovimar
