/*
 * Runs the page-search screen. viewDidLoad resets the lists, builds the menu header, the result
 * table and the search bar, then reads the page names and type ids from the configuration file in
 * the sandbox's documents directory. The search button folds that file's content into a
 * FoldedPageIndex, which is reused while the file's time and size are unchanged, and turns the
 * candidates into results_. The table's row count, its cells and the row selection all read
 * results_. Selecting a row closes the screens from the key window's root and posts an openPage
 * call for that page to the launch web view.
 */
#include "menu/SearchTableViewController.h"

#include "common/PageCall.h"
#include "platform/core/RunLoop.h"
#include "platform/core/Sandbox.h"
#include "platform/text/Localization.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace tovimar {

using namespace platform::ui;

namespace {

// One identifier serves both dequeuing and creating cells, so created cells come back for reuse.
constexpr const char* kReuseIdentifier = "MyReuseIdentifier";

// The same file supplies the page index, read when the view loads, and the content map, read
// whenever an index is folded.
std::filesystem::path configurationFile() { return platform::Sandbox::current().documents() / "Tovimar.xml"; }

}  // namespace

SearchTableViewController::SearchTableViewController(Launch launch) : launch_(std::move(launch)) {}

unsigned SearchTableViewController::supportedInterfaceOrientations() const { return orientation_mask::Portrait; }

bool SearchTableViewController::shouldAutorotateToInterfaceOrientation(platform::Orientation o) const {
    return o == platform::Orientation::Portrait;
}

void SearchTableViewController::viewDidLoad() {
    // These are emptied first so that a second load starts without the previous lists, candidates
    // or results.
    searchPageNameArr.clear();
    pageIDArr_.clear();
    candidates = {};
    results_ = {};

    std::weak_ptr<ViewController> weak = weak_from_this();
    MenuHeaderActions actions;
    actions.backButtonClicked = [weak] {
        if (auto self = weak.lock()) static_cast<SearchTableViewController&>(*self).backButtonClicked();
    };
    MenuHeaderTexts texts;
    texts.appName = launch_.appName;
    auto root = view();
    header_.build(root, texts, actions);

    auto self = std::static_pointer_cast<SearchTableViewController>(shared_from_this());
    // The table starts at y 88, right below the bar that spans y 44 to 88, and is header_.VH - 88
    // high.
    searchTableView_ = std::make_shared<TableView>(Rect(0, 88, header_.VW, header_.VH - 88), TableViewStyle::Plain);
    searchTableView_->setIdentifier("searchTableView");
    searchTableView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    // These aliasing pointers share the controller's ownership while pointing at its data-source,
    // table-delegate and search-bar-delegate parts.
    searchTableView_->dataSource = std::shared_ptr<TableViewDataSource>(self, static_cast<TableViewDataSource*>(this));
    searchTableView_->setDelegate(std::shared_ptr<TableViewDelegate>(self, static_cast<TableViewDelegate*>(this)));
    searchTableView_->setBackgroundColor(Color::white());
    root->addSubview(searchTableView_);

    _searchBarView = std::make_shared<SearchBar>(Rect(0, 44, header_.VW, 44));
    _searchBarView->setIdentifier("_searchBarView");
    _searchBarView->delegate = std::shared_ptr<SearchBarDelegate>(self, static_cast<SearchBarDelegate*>(this));
    root->addSubview(_searchBarView);
    // The bar asks for the focus at once; it gets it once the screen is on the window.
    _searchBarView->becomeFirstResponder();

    // The index is read after the views exist; a file that fails to parse leaves whatever lists
    // were built before the error.
    loadDataFromXML();
    header_.mirrorBackButton();
}

void SearchTableViewController::viewDidAppear(bool) {
    // Only the first appearance asks for the focus again; the flag stays set, so later appearances
    // leave the focus as it is.
    if (!focusAsked_) _searchBarView->becomeFirstResponder();
    focusAsked_ = true;
}

void SearchTableViewController::loadDataFromXML() {
    PageIndexBuilder builder(types);
    builder.build(configurationFile());
    searchPageNameArr = std::move(builder.searchPageNameArr);
    pageIDArr_ = std::move(builder.pageIDArr);
}

const FoldedPageIndex& SearchTableViewController::foldedIndex() {
    const auto file = configurationFile();
    std::error_code timeError, sizeError;
    // The error-code overloads make a missing or unreadable file give no stamp instead of
    // throwing.
    const auto modified = std::filesystem::last_write_time(file, timeError);
    const auto size = std::filesystem::file_size(file, sizeError);
    std::optional<std::pair<std::filesystem::file_time_type, std::uintmax_t>> stamp;
    if (!timeError && !sizeError) stamp.emplace(modified, size);
    // The index is rebuilt when nothing is cached, when there is no stamp, or when the time or
    // size differ, so without a stamp every search rebuilds; each rebuild uses the names and ids
    // from the last load, even if the file has changed since then.
    if (!folded_ || !stamp || stamp != foldedStamp_) {
        folded_.emplace(searchPageNameArr, pageIDArr_, platform::xmlDictionaryFromFile(file));
        foldedStamp_ = stamp;
    }
    return *folded_;
}

void SearchTableViewController::backButtonClicked() {
    // The bar gives up the focus before the screen is dismissed.
    if (_searchBarView) _searchBarView->resignFirstResponder();
    dismissViewController(true);
}

// ---- search bar ----

void SearchTableViewController::searchBarTextDidBeginEditing(SearchBar& bar) { bar.setShowsCancelButton(true, true); }

void SearchTableViewController::showNoResult() {
    AlertView::make("", platform::localized("No result found"), {}, platform::localized("OK"))->show();
}

void SearchTableViewController::searchBarSearchButtonClicked(SearchBar& bar) {
    // A query under 4 UTF-16 units only shows the alert; the previous results, the table and the
    // bar stay as they were.
    if (!searchableQuery(bar.text)) {
        showNoResult();
        return;
    }
    candidates = foldedIndex().search(bar.text);
    results_ = resultRows(candidates);
    // An empty result still reloads the table, which clears the previous rows.
    if (results_.searchPageName.empty()) showNoResult();
    searchTableView_->reloadData();
    bar.setShowsCancelButton(false, true);
    bar.resignFirstResponder();
}

void SearchTableViewController::searchBarCancelButtonClicked(SearchBar& bar) {
    bar.text.clear();
    bar.setShowsCancelButton(false, true);
    bar.resignFirstResponder();
    // The screen that presented the update screen closes both.
    if (ViewController* update = presentingViewController())
        if (ViewController* below = update->presentingViewController()) below->dismissViewController(true);
}

// ---- result table ----

int SearchTableViewController::numberOfRowsInSection(TableView&, int) {
    // Rows follow results_.searchPageName, which resultRows keeps in step with the index list that
    // a selection reads.
    return static_cast<int>(results_.searchPageName.size());
}

std::shared_ptr<TableViewCell> SearchTableViewController::cellForRowAtIndexPath(TableView& table,
                                                                                const IndexPath& path) {
    auto cell = table.dequeueReusableCell(kReuseIdentifier);
    if (!cell) {
        cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kReuseIdentifier);
        cell->setBackgroundColor(Color::clear());
    }
    // at() throws for a row past the results instead of reading outside them.
    cell->textLabel()->text = results_.searchPageName.at(static_cast<std::size_t>(path.row));
    return cell;
}

void SearchTableViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    const auto row = static_cast<std::size_t>(path.row);
    // A row beyond the results is ignored.
    if (row >= results_.searchPageIndexArr.size()) return;
    // Dismissal starts from the key window's root controller; with no key window nothing closes,
    // but the call is still posted.
    if (Window* window = Application::shared().keyWindow())
        if (const auto& main = window->rootViewController()) main->dismissViewController(true);
    // The page hears the call after this tap has been handled, while the screens close.
    platform::MarkedText call = pageCall("openPage('%@')", results_.searchPageIndexArr[row]);
    // The web view is held weakly; if it is gone by the time the posted block runs, the call is
    // dropped.
    platform::RunLoop::main().post([web = launch_.webView12, call] {
        if (auto view = web.lock()) view->stringByEvaluatingJavaScriptFromString(call);
    });
}

}  // namespace tovimar
