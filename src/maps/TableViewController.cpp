/*
 * Shows the two lists handed over at launch as a one-section table under a back button. The
 * controller serves as both the table's data source and its delegate. The row count comes from
 * dateArray alone. Each row reuses a "Cell" cell or builds one with TableViewCell::loadFromNib,
 * then fills it by index.
 */
#include "maps/TableViewController.h"

#include "maps/TableViewCell.h"

namespace tovimar {

using namespace platform::ui;

TableViewController::TableViewController(Launch launch)
    : ViewController(std::move(launch.nibName)),
      dateArray(std::move(launch.dateArray)),
      stepCountArray(std::move(launch.stepCountArray)) {}

void TableViewController::loadView() {
    ViewController::loadView();
    auto root = view();
    backButton = Button::withType(ButtonType::Custom);
    backButton->setFrame(Rect(0, 20, 60, 40));
    backButton->setTitle("Back");
    std::weak_ptr<ViewController> weak = weak_from_this();
    // The weak capture means a tap after the screen is gone does nothing.
    backButton->addTarget("back:", [weak] {
        if (auto s = weak.lock()) static_cast<TableViewController&>(*s).back();
    });
    // The table fills the view below its top 64, where the back button sits; a 568-high view gives
    // a 504-high table.
    tableView = std::make_shared<TableView>(Rect(0, 64, root->bounds().width(), root->bounds().height() - 64));
    auto self = shared_from_this();
    tableView->dataSource = std::shared_ptr<TableViewDataSource>(self, static_cast<TableViewDataSource*>(this));
    tableView->setDelegate(std::shared_ptr<TableViewDelegate>(self, static_cast<TableViewDelegate*>(this)));
    root->addSubview(backButton);
    root->addSubview(tableView);
}

int TableViewController::numberOfRowsInSection(TableView&, int) { return static_cast<int>(dateArray.size()); }

std::shared_ptr<platform::ui::TableViewCell> TableViewController::cellForRowAtIndexPath(TableView& table,
                                                                                       const IndexPath& path) {
    // A reused cell of another type casts to null, so a fresh cell is built instead.
    auto cell = std::dynamic_pointer_cast<TableViewCell>(table.dequeueReusableCell("Cell"));
    if (!cell) cell = TableViewCell::loadFromNib();
    cell->dateLabel->font = Font::named("Oswald-Light", 20);
    cell->stepLabel->font = Font::named("Oswald-Light", 20);
    const auto row = static_cast<std::size_t>(path.row);
    // Each text is bounds-checked on its own, so a date with no step count at its index shows an
    // empty step text.
    cell->dateLabel->text = row < dateArray.size() ? dateArray[row] : "";
    cell->stepLabel->text = row < stepCountArray.size() ? stepCountArray[row] : "";
    return cell;
}

// Every row is 80 high, which matches the cell frame.
std::optional<double> TableViewController::heightForRowAtIndexPath(TableView&, const IndexPath&) { return 80; }

void TableViewController::back() { dismissViewController(true); }

}  // namespace tovimar
