#pragma once
// The page search screen: the menu screen header's bar, a search bar that takes
// the focus at once, and a table of results. The search key searches the app's
// pages (PageSearch); choosing a row closes every screen over the main screen
// and asks the page to open that page ("openPage"). Cancel closes this screen
// and the update screen under it; Back closes this screen alone.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "menu/MenuHeader.h"
#include "menu/PageSearch.h"
#include "platform/ui/SearchBar.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"

namespace tovimar {

class SearchTableViewController : public platform::ui::ViewController,
                                  public platform::ui::TableViewDataSource,
                                  public platform::ui::TableViewDelegate,
                                  public platform::ui::SearchBarDelegate {
public:
    // What the update screen gives the search.
    struct Launch {
        std::weak_ptr<platform::ui::WebView> webView12;  // receives the page call of a chosen result
        std::string appName;                             // the title
        // Handed on by the update screen; nothing here reads them.
        std::string pageNameStr, m_pAutoUpdateValue, m_pLoginAvailable;
    };

    explicit SearchTableViewController(Launch launch);
    std::string className() const override { return "SearchTableViewController"; }

    void viewDidLoad() override;
    // The first appearance gives the search bar the focus it asked for.
    void viewDidAppear(bool animated) override;
    unsigned supportedInterfaceOrientations() const override;
    bool shouldAutorotate() const override { return true; }
    bool shouldAutorotateToInterfaceOrientation(platform::Orientation o) const override;

    // Builds the page index from the Documents copy of the configuration.
    void loadDataFromXML();
    // Ends editing, then closes this screen.
    void backButtonClicked();

    // ---- search bar ----
    void searchBarTextDidBeginEditing(platform::ui::SearchBar& bar) override;
    void searchBarSearchButtonClicked(platform::ui::SearchBar& bar) override;
    void searchBarCancelButtonClicked(platform::ui::SearchBar& bar) override;

    // ---- result table ----
    int numberOfRowsInSection(platform::ui::TableView&, int section) override;
    std::shared_ptr<platform::ui::TableViewCell> cellForRowAtIndexPath(platform::ui::TableView& table,
                                                                       const platform::ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(platform::ui::TableView& table, const platform::ui::IndexPath& path) override;

    // ---- what the screen shows, for the tests ----
    const Launch& launch() const { return launch_; }
    const MenuHeader& header() const { return header_; }
    const std::shared_ptr<platform::ui::TableView>& searchTableView() const { return searchTableView_; }
    const std::shared_ptr<platform::ui::SearchBar>& searchBarView() const { return _searchBarView; }
    // The page types of the index, by page.
    const std::vector<std::string>& pageIDArr() const { return pageIDArr_; }
    // The rows of the last search.
    const SearchResults& results() const { return results_; }

private:
    void showNoResult();
    // The configuration's content folded for searching, built at the first
    // search and again only when the file has changed since.
    const FoldedPageIndex& foldedIndex();
    std::optional<FoldedPageIndex> folded_;
    std::optional<std::pair<std::filesystem::file_time_type, std::uintmax_t>> foldedStamp_;
    bool focusAsked_ = false;

    Launch launch_;

    // ---- views ----
    MenuHeader header_{MenuHeaderOptions::forSearchScreen()};
    std::shared_ptr<platform::ui::TableView> searchTableView_;
    std::shared_ptr<platform::ui::SearchBar> _searchBarView;

    // ---- search state ----
    PageTypeTable types = PageTypeTable::standard();
    std::vector<std::string> searchPageNameArr, pageIDArr_;
    SearchCandidates candidates;
    SearchResults results_;
};

}  // namespace tovimar
