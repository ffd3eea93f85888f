#pragma once
// The pedometer's week history: one row per answered day (date and step
// count), in the order the answers arrived, from copies taken when it opened.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/Controls.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class TableViewController : public platform::ui::ViewController,
                            public platform::ui::TableViewDataSource,
                            public platform::ui::TableViewDelegate {
public:
    // What the opener gives: the layout, and the rows' dates and step counts
    // (the same length, in the order to show), which become the screen's own.
    struct Launch {
        std::string nibName = "TableViewController";
        std::vector<std::string> dateArray, stepCountArray;
    };

    explicit TableViewController(Launch launch);
    std::string className() const override { return "TableViewController"; }

    void loadView() override;

    int numberOfRowsInSection(platform::ui::TableView& table, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                       const platform::ui::IndexPath& path) override;
    std::optional<double> heightForRowAtIndexPath(platform::ui::TableView& table,
                                                  const platform::ui::IndexPath& path) override;
    void back();

private:
    std::vector<std::string> dateArray, stepCountArray;
    std::shared_ptr<platform::ui::TableView> tableView;
    std::shared_ptr<platform::ui::Button> backButton;
};

}  // namespace tovimar
