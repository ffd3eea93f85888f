#pragma once
// A row of the pedometer's week history: the date and the step count.

#include <memory>

#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"

namespace tovimar {

class TableViewCell : public platform::ui::TableViewCell {
public:
    TableViewCell();
    // The cell as its interface file "TableViewCell" lays it out.
    static std::shared_ptr<TableViewCell> loadFromNib();
    std::shared_ptr<platform::ui::Label> dateLabel;
    std::shared_ptr<platform::ui::Label> stepLabel;
};

}  // namespace tovimar
