// Table and collection views: cells handed out again across reloads and
// scrolling, fixed and automatic row heights, selection, edit-mode and swipe
// deletion, section headers, the flow layout, snapping and item taps.

#include <cmath>
#include <set>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/CollectionView.h"
#include "platform/ui/ScreenDump.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

// A list of texts, one row each, with a log of what the table asked and told.
class Rows : public TableViewDataSource, public TableViewDelegate {
public:
    // One vector of texts per section. It starts as one empty section, so the table reports one
    // section with no rows until a test fills it.
    std::vector<std::vector<std::string>> sections{{}};
    std::vector<std::string> log;
    // Cells this data source had to create because `dequeueReusableCell` had none free. Its size
    // counts new cells, so a reused cell leaves it unchanged.
    std::set<TableViewCell*> made;
    // When unset, `heightForRowAtIndexPath` returns an empty optional. The tests that leave it
    // unset expect 44-point rows.
    std::optional<double> height;  // the delegate's row height, when set
    std::set<IndexPath> readOnly;  // rows that cannot be edited
    std::set<IndexPath> inert;     // rows whose cells take no touches
    // Sections beyond the end of this list get an empty title (see `titleForHeaderInSection`).
    std::vector<std::string> headerTitles;

    int numberOfSectionsInTableView(TableView&) override { return static_cast<int>(sections.size()); }
    int numberOfRowsInSection(TableView&, int s) override {
        return static_cast<int>(sections[static_cast<std::size_t>(s)].size());
    }
    // Reuses a free "Row" cell when there is one and creates one only otherwise. Either way, the
    // text and the touch state are set again from the current data, because a reused cell still
    // carries what its last row gave it.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
        auto cell = t.dequeueReusableCell("Row");
        if (!cell) {
            cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Row");
            made.insert(cell.get());
        }
        cell->textLabel()->text = sections[static_cast<std::size_t>(p.section)][static_cast<std::size_t>(p.row)];
        // Setting this on every call matters: a cell reused from an inert row would otherwise stay
        // inert for whatever row it shows next.
        cell->setUserInteractionEnabled(!inert.count(p));
        return cell;
    }
    std::string titleForHeaderInSection(TableView&, int s) override {
        // Out-of-range sections get "", which the grouped test treats as no header at all.
        return static_cast<std::size_t>(s) < headerTitles.size() ? headerTitles[static_cast<std::size_t>(s)] : "";
    }
    bool canEditRowAtIndexPath(TableView&, const IndexPath& p) override { return !readOnly.count(p); }
    // Removes the row from the model before telling the table, so the counts the data source
    // reports already leave it out. `p.row` is taken as in range.
    void commitEditingStyle(TableView& t, TableViewCellEditingStyle, const IndexPath& p) override {
        log.push_back("delete " + p.toString());
        auto& rows = sections[static_cast<std::size_t>(p.section)];
        rows.erase(rows.begin() + p.row);
        t.deleteRowsAtIndexPaths({p});
    }
    std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) override { return height; }
    void didSelectRowAtIndexPath(TableView&, const IndexPath& p) override { log.push_back("select " + p.toString()); }
    void didDeselectRowAtIndexPath(TableView&, const IndexPath& p) override {
        log.push_back("deselect " + p.toString());
    }
};

// For example, `numbered(3)` gives "Row 0", "Row 1", "Row 2".
std::vector<std::string> numbered(int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) out.push_back("Row " + std::to_string(i));
    return out;
}

}  // namespace

// The window has no root view controller. The table is 320 by 440, with one `Rows` object as both
// its data source and its delegate. Tests fill `rows->sections` before `show()`, so the table sees
// the data when it is first added to the window.
class Tables : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<Window>(Screen::mainBounds());
        window->makeKeyAndVisible();
        rows = std::make_shared<Rows>();
        table = std::make_shared<TableView>(Rect(0, 0, 320, 440));
        table->dataSource = rows;
        table->setDelegate(rows);
    }
    void show() { window->addSubview(table); }
    // Texts come in the order that `visibleCells` returns the cells.
    std::vector<std::string> visibleTexts() {
        std::vector<std::string> out;
        for (const auto& c : table->visibleCells()) out.push_back(c->textLabel()->text);
        return out;
    }
    std::shared_ptr<Window> window;
    std::shared_ptr<Rows> rows;
    std::shared_ptr<TableView> table;
};

// 100 rows of 44 points give a content height of 4400, and the 440-point view holds exactly 10 of
// them.
TEST_F(Tables, OnlyVisibleRowsAreCellsAndReloadsHandTheSameCellsBack) {
    rows->sections = {numbered(100)};
    show();
    ASSERT_EQ(table->numberOfRowsInSection(0), 100);
    EXPECT_EQ(table->visibleCells().size(), 10u);  // 440 points of 44-point rows
    EXPECT_EQ(table->contentSize.height, 4400);
    std::set<TableViewCell*> before;
    for (const auto& c : table->visibleCells()) before.insert(c.get());

    rows->sections[0][0] = "changed";
    table->reloadData();
    std::set<TableViewCell*> after;
    for (const auto& c : table->visibleCells()) after.insert(c.get());
    EXPECT_EQ(after, before) << "a reload hands the visible cells back to the data source";
    EXPECT_EQ(rows->made.size(), 10u);
    EXPECT_EQ(table->cellForRowAtIndexPath({0, 0})->textLabel()->text, "changed");

    // Scrolling far down reuses the cells that left the top.
    table->setContentOffset({0, 2200});
    // An offset of 2200 / 44 = 50 puts "Row 50" at the top.
    EXPECT_EQ(visibleTexts().front(), "Row 50");
    // Allows one cell beyond the 10 made at first; row 0 has scrolled out and no longer has a
    // cell.
    EXPECT_LE(rows->made.size(), 11u);
    EXPECT_FALSE(table->cellForRowAtIndexPath({0, 0}));
}

TEST_F(Tables, FixedAndAutomaticRowHeightsPlaceTheRows) {
    rows->sections = {numbered(3)};
    // With every row 60 points high, row 2 starts at 2 × 60 = 120.
    rows->height = 60;
    show();
    EXPECT_EQ(table->rectForRowAtIndexPath({0, 2}), Rect(0, 120, 320, 60));

    // Automatic: each cell's contents decide its height.
    struct Tall : Rows {
        std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView& t, const IndexPath& p) override {
            auto cell = Rows::cellForRowAtIndexPath(t, p);
            cell->textLabel()->setFrame(Rect(0, 0, 300, 30.0 + 20 * p.row));
            return cell;
        }
    };
    auto tall = std::make_shared<Tall>();
    tall->sections = {numbered(3)};
    auto automatic = std::make_shared<TableView>(Rect(0, 0, 320, 440));
    automatic->rowHeight = kTableViewAutomaticDimension;
    automatic->estimatedRowHeight = 1000;
    automatic->dataSource = tall;
    window->addSubview(automatic);
    EXPECT_EQ(automatic->rectForRowAtIndexPath({0, 0}), Rect(0, 0, 320, 30));
    EXPECT_EQ(automatic->rectForRowAtIndexPath({0, 1}), Rect(0, 30, 320, 50));
    EXPECT_EQ(automatic->rectForRowAtIndexPath({0, 2}), Rect(0, 80, 320, 70));
    EXPECT_EQ(automatic->contentSize.height, 150);
}

TEST_F(Tables, TappingARowSelectsItAndTellsTheDelegateWhatWasDeselected) {
    rows->sections = {numbered(30)};
    show();
    // Row 25 is off screen, so the tap first scrolls until the row's bottom (26 × 44 = 1144) meets
    // the view's bottom: 1144 − 440 = 704. The delegate hears the deselect of row 1 before the
    // select of row 25.
    EXPECT_TRUE(table->tapRow({0, 1}));
    EXPECT_TRUE(table->tapRow({0, 25}));  // off screen: scrolled into view first
    EXPECT_EQ(rows->log, (std::vector<std::string>{"select 0.1", "deselect 0.1", "select 0.25"}));
    EXPECT_EQ(table->indexPathForSelectedRow(), (IndexPath{0, 25}));
    ASSERT_TRUE(table->cellForRowAtIndexPath({0, 25}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 25})->isSelected());
    EXPECT_EQ(table->contentOffset().y, 26 * 44 - 440);

    // Deselecting from code tells nobody; a row past the end cannot be tapped.
    table->deselectRowAtIndexPath({0, 25}, true);
    // Taps fail past the last of 30 rows, in a section that does not exist, and while
    // `allowsSelection` is false. None of these add to the log, so it stays at three entries.
    EXPECT_FALSE(table->indexPathForSelectedRow());
    EXPECT_FALSE(table->tapRow({0, 30}));
    EXPECT_FALSE(table->tapRow({1, 0}));
    table->allowsSelection = false;
    EXPECT_FALSE(table->tapRow({0, 2}));
    EXPECT_EQ(rows->log.size(), 3u);
}

TEST_F(Tables, ARowWhoseCellTakesNoTouchesCannotBeTapped) {
    rows->sections = {numbered(30)};
    // These rows' cells are made with touches disabled, and row 25 keeps that after the scroll
    // brings it into view. A hidden cell (row 24) is refused too.
    rows->inert = {{0, 0}, {0, 25}};
    show();
    EXPECT_FALSE(table->tapRow({0, 0}));
    EXPECT_FALSE(table->tapRow({0, 25}));  // also once scrolled into view
    table->cellForRowAtIndexPath({0, 24})->setHidden(true);
    EXPECT_FALSE(table->tapRow({0, 24}));
    EXPECT_TRUE(rows->log.empty());
    EXPECT_FALSE(table->indexPathForSelectedRow());
    // The same row takes touches again once its cell does.
    rows->inert.clear();
    table->reloadData();
    EXPECT_TRUE(table->tapRow({0, 0}));
    EXPECT_EQ(rows->log, (std::vector<std::string>{"select 0.0"}));
}

// A swipe shows the Delete button on one row. Tapping it goes through `commitEditingStyle`, which
// deletes from the model and from the table. Row 0 is read-only and cannot be swiped.
TEST_F(Tables, SwipeAndEditModeDeleteGoThroughTheDeleteButton) {
    rows->sections = {numbered(4)};
    rows->readOnly = {{0, 0}};
    show();
    EXPECT_FALSE(table->tapDeleteConfirmation()) << "no Delete button is shown yet";
    EXPECT_TRUE(table->swipeToDelete({0, 1}));
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 1})->showsDeleteConfirmation());
    EXPECT_TRUE(table->tapDeleteConfirmation());
    EXPECT_EQ(rows->log, std::vector<std::string>{"delete 0.1"});
    EXPECT_EQ(visibleTexts(), (std::vector<std::string>{"Row 0", "Row 2", "Row 3"}));
    EXPECT_FALSE(table->rowShowingDeleteConfirmation());

    // A row the data source keeps cannot be deleted; edit mode shows the
    // controls and leaving it hides a Delete button shown.
    EXPECT_FALSE(table->swipeToDelete({0, 0}));
    // After the deletion only rows 0 to 2 are left, so row 3 is refused.
    EXPECT_FALSE(table->swipeToDelete({0, 3})) << "no such row any more";
    // Edit mode marks the cells as editing and stops taps from selecting. Leaving it hides the
    // Delete button without committing anything, so the log keeps its single delete.
    table->setEditing(true);
    EXPECT_TRUE(table->cellForRowAtIndexPath({0, 0})->isEditing());
    EXPECT_FALSE(table->tapRow({0, 1})) << "rows are not selected while editing";
    EXPECT_TRUE(table->swipeToDelete({0, 1}));
    table->setEditing(false);
    EXPECT_FALSE(table->rowShowingDeleteConfirmation());
    EXPECT_FALSE(table->tapDeleteConfirmation());
    EXPECT_EQ(rows->log.size(), 1u);
}

TEST_F(Tables, GroupedSectionsHaveHeadersAndPointsFindTheirRows) {
    // Section 0 has a 28-point header, so its rows sit at y 28 and 72. Section 1 has an empty
    // title and no header, so its row starts at 28 + 2 × 44 = 116. Point (10, 120) falls in that
    // row; point (10, 10) falls in the header and maps to no row.
    auto grouped = std::make_shared<TableView>(Rect(0, 0, 320, 440), TableViewStyle::Grouped);
    rows->sections = {numbered(2), numbered(1)};
    rows->headerTitles = {"First", ""};
    grouped->dataSource = rows;
    grouped->setDelegate(rows);
    window->addSubview(grouped);
    EXPECT_EQ(grouped->numberOfSections(), 2);
    // Section 0 has a 28-point titled header; section 1 none.
    EXPECT_EQ(grouped->rectForRowAtIndexPath({0, 0}), Rect(0, 28, 320, 44));
    EXPECT_EQ(grouped->rectForRowAtIndexPath({1, 0}), Rect(0, 116, 320, 44));
    EXPECT_EQ(grouped->indexPathForRowAtPoint({10, 120}), (IndexPath{1, 0}));
    EXPECT_FALSE(grouped->indexPathForRowAtPoint({10, 10})) << "the header is no row";

    // A point inside a row's subview converts to the row.
    auto cell = grouped->cellForRowAtIndexPath({0, 1});
    ASSERT_TRUE(cell);
    // Converts the label-local point (5, 5) into the table's coordinates so
    // `indexPathForRowAtPoint` can place it in row 0.1.
    Point inTable = cell->textLabel()->convertPoint({5, 5}, grouped.get());
    EXPECT_EQ(grouped->indexPathForRowAtPoint(inTable), (IndexPath{0, 1}));

    // The dump is text, checked by substring. The table's line reports 3 rows over 2 sections, and
    // the row cell at y 72 is row 0.1.
    std::string dump = dumpView(*window);
    EXPECT_NE(dump.find("TableView (0, 0, 320, 440) grouped rows=3 sections=2"), std::string::npos) << dump;
    EXPECT_NE(dump.find("Label (15, 0, 290, 28) \"First\""), std::string::npos) << dump;
    EXPECT_NE(dump.find("TableViewCell (0, 72, 320, 44) row=0.1"), std::string::npos) << dump;
    EXPECT_NE(dump.find("\"Row 1\""), std::string::npos) << dump;
}

// Dequeuing "Custom" with an index path builds a cell from the registered factory. `outletAs`
// gives null when the outlet is missing or of another type, and an identifier with no factory
// dequeues null.
TEST_F(Tables, RegisteredFactoriesStandForCellFilesWithNamedOutlets) {
    table->registerCellFactory("Custom", [] {
        auto cell = std::make_shared<TableViewCell>(TableViewCellStyle::Default, "Custom");
        auto name = std::make_shared<Label>(Rect(10, 0, 200, 20));
        cell->contentView()->addSubview(name);
        cell->setOutlet("nameLabel", name);
        return cell;
    });
    auto cell = table->dequeueReusableCell("Custom", {0, 0});
    ASSERT_TRUE(cell);
    ASSERT_TRUE(cell->outletAs<Label>("nameLabel"));
    EXPECT_FALSE(cell->outletAs<ImageView>("nameLabel"));
    EXPECT_FALSE(cell->outlet("missing"));
    EXPECT_FALSE(table->dequeueReusableCell("Unknown", {0, 0}));
}

// ---- collection views ----

namespace {

// Reports `count` items for every section. Every cell comes from dequeuing "MY_CELL", so each test
// must register a factory for that identifier. `made` is counted by the test's own factory.
class Tiles : public CollectionViewDataSource, public CollectionViewDelegate {
public:
    int count = 0;
    std::vector<std::string> log;
    int made = 0;
    int numberOfItemsInSection(CollectionView&, int) override { return count; }
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView& cv, const IndexPath& p) override {
        return cv.dequeueReusableCell("MY_CELL", p);
    }
    void didSelectItemAtIndexPath(CollectionView&, const IndexPath& p) override {
        log.push_back("select " + p.toString());
    }
};

// Rests a drag with the nearest item's centre in the middle of the view (on x).
class SnappingLayout : public CollectionViewFlowLayout {
public:
    // Worked example: a 300-wide strip of 100-wide items with proposed x 130 gives a reference of
    // 130 + 150 = 280. Among the items in view, the centre nearest 280 is 250 (item 2), so the
    // result is 130 + 250 − 280 = 100. An empty view returns the proposal unchanged, and y is
    // never changed.
    Point targetContentOffsetForProposedContentOffset(const Point& proposed) const override {
        double reference = proposed.x + collectionView()->frame().width() / 2;
        auto items = layoutAttributesForElementsInRect(
            Rect(proposed.x, 0, collectionView()->frame().width(), collectionView()->frame().height()));
        if (items.empty()) return proposed;
        double best = items.front().center().x;
        for (const auto& a : items)
            if (std::abs(a.center().x - reference) < std::abs(best - reference)) best = a.center().x;
        return {proposed.x + best - reference, proposed.y};
    }
};

}  // namespace

TEST_F(Tables, FlowLayoutFillsLinesAndReusesCells) {
    auto layout = std::make_shared<CollectionViewFlowLayout>();
    layout->itemSize = {70, 70};
    layout->sectionInset = {60, 10, 20, 10};
    auto tiles = std::make_shared<Tiles>();
    tiles->count = 7;
    auto grid = std::make_shared<CollectionView>(Rect(0, 0, 320, 480), layout);
    grid->registerCellFactory("MY_CELL", [tiles] {
        ++tiles->made;
        return std::make_shared<CollectionViewCell>();
    });
    grid->dataSource = tiles;
    grid->setDelegate(tiles);
    window->addSubview(grid);
    // 300 points of room take 3 items of 70 with 45 points between them.
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 0})->frame(), Rect(10, 60, 70, 70));
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 2})->frame(), Rect(240, 60, 70, 70));
    EXPECT_EQ(grid->cellForItemAtIndexPath({0, 6})->frame(), Rect(10, 220, 70, 70));
    EXPECT_EQ(grid->contentSize, (Size{320, 60 + 3 * 70 + 2 * 10 + 20}));
    EXPECT_EQ(grid->indexPathForItemAtPoint({250, 150}), (IndexPath{0, 5}));

    // Shrinking to 3 items calls no factory, since the cells already made are reused. Item 3 is
    // now past the end and cannot be tapped.
    tiles->count = 3;
    grid->reloadData();
    EXPECT_EQ(tiles->made, 7) << "the reload reused the cells it had";
    EXPECT_TRUE(grid->tapItem({0, 1}));
    EXPECT_FALSE(grid->tapItem({0, 3}));
    EXPECT_EQ(tiles->log, std::vector<std::string>{"select 0.1"});
    EXPECT_TRUE(grid->cellForItemAtIndexPath({0, 1})->isSelected());
}

// Ten 100-point items with no spacing give content 1000 wide. With paging on, even a 1000-point
// drag stops at the next 300-point page boundary rather than following the drag.
TEST_F(Tables, ALayoutSnapsTheRestingOffsetAndPagingRestsOnPages) {
    auto layout = std::make_shared<SnappingLayout>();
    layout->itemSize = {100, 100};
    layout->minimumInteritemSpacing = 0;
    layout->minimumLineSpacing = 0;
    layout->scrollDirection = CollectionViewScrollDirection::Horizontal;
    auto tiles = std::make_shared<Tiles>();
    tiles->count = 10;
    auto strip = std::make_shared<CollectionView>(Rect(0, 0, 300, 100), layout);
    strip->registerCellFactory("MY_CELL", [] { return std::make_shared<CollectionViewCell>(); });
    strip->dataSource = tiles;
    window->addSubview(strip);
    EXPECT_EQ(strip->contentSize, (Size{1000, 100}));
    strip->drag({130, 0});  // the item nearest the middle (x 280) is item 2 (centre 250)
    EXPECT_EQ(strip->contentOffset(), (Point{100, 0}));

    strip->pagingEnabled = true;
    strip->drag({1000, 0});  // a long drag still rests one page on
    EXPECT_EQ(strip->contentOffset(), (Point{300, 0}));
}
