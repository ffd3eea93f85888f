#pragma once
// The audio player's play list: a full-height view laid over the player's own
// view, with a heading, a search bar and a table of the track titles. Typing
// narrows the table (case and diacritics ignored); picking a row makes the
// player jump to that track and closes the overlay. The overlay is not
// presented: the player adds its view, and the overlay removes it again. While
// its view is shown the keep-alive registry holds the overlay, since the player
// keeps no reference to it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/services/KeepAlive.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewController.h"

namespace tovimar {

class PlayListViewController : public platform::ui::ViewController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public platform::ui::SearchBarDelegate {
public:
    // What the player gives the overlay.
    struct Launch {
        std::string nibName;  // the layout the player chose (see audio::playListNibName)
        // The player's display titles, one per track in track order (entries may be percent-encoded).
        std::vector<std::string> temp2;
        // The player's jump to the chosen track: the entry's index in `temp2`.
        std::function<void(std::int64_t)> tocReturn;
    };

    explicit PlayListViewController(Launch launch);
    std::string className() const override { return "PlayListViewController"; }

    void viewDidLoad() override;
    // The frames set again from the root view's frame, the heading centred.
    void viewDidAppear(bool animated) override;
    // Lays the view over `host` and keeps the overlay alive while it is shown.
    void showOver(platform::ui::View& host, const platform::ui::Rect& frame);
    // Closes the overlay; the player is not told.
    void back();

    // Table.
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                       const platform::ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;
    // Search bar.
    void textDidChange(platform::ui::SearchBar& bar, const std::string& searchText) override;
    void searchBarCancelButtonClicked(platform::ui::SearchBar& bar) override;

    // The titles as the player gave them.
    const std::vector<std::string>& titles() const { return temp2; }
    // Whether a search has matched a title since the overlay opened (the
    // table then shows the matches).
    bool filtered() const { return isFiltered; }

private:
    std::vector<std::string> temp2;
    std::function<void(std::int64_t)> tocReturn;
    std::shared_ptr<platform::ui::Label> headingLbl;
    std::shared_ptr<platform::ui::TableView> myTableView;
    std::shared_ptr<platform::ui::SearchBar> searchBard;
    std::vector<std::string> filteredTableData;
    bool isFiltered = false;

    const std::vector<std::string>& shownList() const { return isFiltered ? filteredTableData : temp2; }
    // Takes the view off the player's and lets the overlay go.
    void close();
    std::shared_ptr<platform::ui::Button> closeButton_;
    // Held while the overlay is shown over the player.
    platform::KeepAlive::Hold hold_;
};

}  // namespace tovimar
