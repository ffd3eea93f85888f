/*
 * Builds the play-list overlay in code and acts as its table's data source and delegate and its
 * search bar's delegate. viewDidLoad lays out the heading, close button, search bar and table, and
 * points all three delegate roles at this object. showOver adds the view to the player's host and
 * takes a keep-alive hold; close removes the view and ends that hold. Rows come from shownList(),
 * which is either the player's titles or the search matches, depending on isFiltered. Picking a
 * row maps it back to its index among the player's titles before calling tocReturn, then closes.
 */
#include "media/PlayListViewController.h"

#include <algorithm>

#include "common/ArabicFrame.h"
#include "platform/net/Url.h"
#include "platform/services/KeepAlive.h"
#include "platform/text/Localization.h"
#include "platform/text/TextSearch.h"

namespace tovimar {

using namespace platform::ui;

namespace {

// The same identifier is used to dequeue and to create cells, so reused cells are found again.
constexpr const char* kCellId = "cellID";

}  // namespace

PlayListViewController::PlayListViewController(Launch launch)
    : ViewController(std::move(launch.nibName)),
      temp2(std::move(launch.temp2)),
      tocReturn(std::move(launch.tocReturn)) {}

void PlayListViewController::viewDidLoad() {
    auto root = view();
    root->setIdentifier("playlist-root");
    root->setBackgroundColor(Color::black());
    // The table starts at 88, below the heading (0–44) and the search bar (44–88), and takes the
    // rest of the height.
    const double w = root->frame().width(), h = root->frame().height();
    filteredTableData.clear();

    // The layout's parts: the heading, the close control and the table.
    headingLbl = std::make_shared<Label>(Rect(0, 0, w, 44));
    headingLbl->text = platform::localized("Play List");
    headingLbl->textAlignment = TextAlignment::Center;
    headingLbl->textColor = Color::white();
    headingLbl->setIdentifier("playlist-heading");
    root->addSubview(headingLbl);
    closeButton_ = Button::withType(ButtonType::Custom);
    closeButton_->setFrame(Rect(w - 60, 0, 60, 44));
    closeButton_->setTitle(platform::localized("Close"));
    closeButton_->setIdentifier("playlist-close");
    closeButton_->addTarget("back:", [this] { back(); });
    root->addSubview(closeButton_);
    myTableView = std::make_shared<TableView>(Rect(0, 88, w, h - 88));
    myTableView->setIdentifier("playlist");
    auto self = std::static_pointer_cast<PlayListViewController>(shared_from_this());
    // Aliasing shared pointers share ownership with `self` but point at the base subobject each
    // role needs, so all three roles refer to this one controller.
    myTableView->dataSource = std::shared_ptr<TableViewDataSource>(self, static_cast<TableViewDataSource*>(this));
    myTableView->setDelegate(std::shared_ptr<TableViewDelegate>(self, static_cast<TableViewDelegate*>(this)));
    root->addSubview(myTableView);

    searchBard = std::make_shared<SearchBar>(Rect(0, 44, w, 44));
    searchBard->setIdentifier("playlist-search");
    searchBard->setShowsCancelButton(true);
    searchBard->delegate = std::shared_ptr<SearchBarDelegate>(self, static_cast<SearchBarDelegate*>(this));
    root->addSubview(searchBard);

    // Only the heading and the table go through ArabicFrame, each measured against the root frame;
    // the search bar and close button keep their frames.
    headingLbl->setFrame(ArabicFrame::setSupportArabic(headingLbl->frame(), root->frame()));
    myTableView->setFrame(ArabicFrame::setSupportArabic(myTableView->frame(), root->frame()));
    // The parts follow the root view when the player gives it its frame.
    using namespace platform::ui::autoresizing;
    headingLbl->setAutoresizingMask(FlexibleWidth);
    searchBard->setAutoresizingMask(FlexibleWidth);
    closeButton_->setAutoresizingMask(FlexibleLeftMargin);
    myTableView->setAutoresizingMask(FlexibleWidth | FlexibleHeight);
    myTableView->reloadData();
}

void PlayListViewController::viewDidAppear(bool) {
    auto root = view();
    const double w = root->frame().width(), h = root->frame().height();
    searchBard->setFrame(Rect(0, 44, w, 44));
    myTableView->setFrame(Rect(0, 88, w, h - 88));
    headingLbl->setFrame(Rect(0, 0, w, 44));
    headingLbl->textAlignment = TextAlignment::Center;
}

void PlayListViewController::showOver(View& host, const Rect& frame) {
    auto root = view();
    root->setFrame(frame);
    host.addSubview(root);
    // This hold is what keeps the overlay alive while shown; close() ends it.
    hold_ = platform::KeepAlive::current().keep(shared_from_this(), "PlayListViewController");
}

void PlayListViewController::back() { close(); }

void PlayListViewController::close() {
    // viewIfLoaded does not force a view to load, so closing before the view exists only ends the
    // hold.
    if (auto* root = viewIfLoaded()) root->removeFromSuperview();
    hold_.end();
}

// The count follows shownList(), so it switches between all titles and the matches together with
// isFiltered.
int PlayListViewController::numberOfRowsInSection(TableView&, int) { return static_cast<int>(shownList().size()); }

std::shared_ptr<TableViewCell> PlayListViewController::cellForRowAtIndexPath(TableView& table, const IndexPath& path) {
    auto cell = table.dequeueReusableCell(kCellId);
    if (!cell) cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, kCellId);
    cell->setBackgroundColor(Color::black());
    const auto& list = shownList();
    std::string text;
    // An out-of-range row, or a title that does not percent-decode, shows an empty label.
    if (path.row >= 0 && static_cast<std::size_t>(path.row) < list.size())
        text = platform::percentDecodeUtf8(list[static_cast<std::size_t>(path.row)]).value_or("");
    auto label = cell->textLabel();
    label->text = text;
    label->textColor = Color::white();
    label->font = Font::system(12);
    // Zero lines lets a long title wrap over several lines.
    label->numberOfLines = 0;
    return cell;
}

void PlayListViewController::didSelectRowAtIndexPath(TableView&, const IndexPath& path) {
    const auto& list = shownList();
    if (path.row < 0 || static_cast<std::size_t>(path.row) >= list.size()) return;
    std::int64_t index = path.row;
    // A filtered row indexes the matches, so its title is looked up in temp2. For example, temp2
    // {"a","b","c","d"} with matches {"b","d"} turns row 1 into "d" and index 3. A title present
    // twice maps to its first occurrence.
    if (isFiltered) {
        auto it = std::find(temp2.begin(), temp2.end(), list[static_cast<std::size_t>(path.row)]);
        if (it == temp2.end()) return;
        index = it - temp2.begin();
    }
    // Holds this overlay while the player works: the jump must not end it midway.
    auto keep = shared_from_this();
    if (tocReturn) tocReturn(index);
    // The jump runs before the overlay closes, while `keep` still holds it.
    close();
}

void PlayListViewController::textDidChange(SearchBar&, const std::string& searchText) {
    if (searchText.empty()) {
        // An empty search puts every title back into the matches.
        filteredTableData = temp2;
    } else {
        filteredTableData.clear();
        for (const auto& entry : temp2) {
            // A title that is not valid percent-encoding has no text to match.
            auto decoded = platform::percentDecodeUtf8(entry);
            if (decoded && platform::containsIgnoringCaseAndDiacritics(*decoded, searchText)) {
                filteredTableData.push_back(entry);
                // Set on the first match; nothing here clears it, so shownList() uses the matches
                // from then on.
                isFiltered = true;
            }
        }
    }
    myTableView->reloadData();
}

void PlayListViewController::searchBarCancelButtonClicked(SearchBar&) {
    // Cancel restores every title to the matches, like an empty search.
    filteredTableData = temp2;
    myTableView->reloadData();
}

}  // namespace tovimar
