#pragma once
// Table views: rows in sections, plain or grouped, with section headers. Cells
// come from the data source, which takes them from the table's reuse queue
// (dequeueReusableCell) or makes them from a factory that stands for the cell's
// interface file; a cell keeps its interface file's parts as named outlets.
// Only the rows in the visible part are cells on screen: rows that scroll away,
// and every cell at a reload, wait in the reuse queue. Row heights are fixed
// (rowHeight or the delegate's) or automatic (the cell's own fitting height).
// The user's taps and swipes come from the host or a test (tapRow,
// swipeToDelete, tapDeleteConfirmation).

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CellReuse.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

namespace platform::ui {

class TableView;

enum class TableViewStyle { Plain, Grouped };
enum class TableViewCellStyle { Default, Value1, Value2, Subtitle };
enum class TableViewCellEditingStyle { None, Delete, Insert };
enum class TableViewCellSelectionStyle { None, Blue, Gray, Default };
enum class TableViewCellAccessoryType { None, DisclosureIndicator, DetailDisclosureButton, Checkmark };
enum class TableViewScrollPosition { None, Top, Middle, Bottom };
enum class TableViewRowAnimation { None, Fade, Right, Left, Top, Bottom, Automatic };
enum class TableViewCellSeparatorStyle { None, SingleLine };

// A row height that the cell's contents decide.
inline constexpr double kTableViewAutomaticDimension = -1;

class TableViewCell : public View {
public:
    explicit TableViewCell(TableViewCellStyle style = TableViewCellStyle::Default, std::string reuseIdentifier = "");
    std::string kind() const override { return "TableViewCell"; }
    std::string describe() const override;
    void setFrame(const Rect& r) override;

    TableViewCellStyle style() const { return style_; }
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    // What the cell's contents go in: as large as the cell.
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    // The style's own parts, made (and put in the content view) on first use.
    std::shared_ptr<Label> textLabel();
    std::shared_ptr<Label> detailTextLabel();
    std::shared_ptr<ImageView> imageView();
    // A view behind the contents (none unless set).
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);

    TableViewCellSelectionStyle selectionStyle = TableViewCellSelectionStyle::Default;
    TableViewCellAccessoryType accessoryType = TableViewCellAccessoryType::None;

    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected, bool animated = false) { selected_ = selected; }
    bool isEditing() const { return editing_; }
    bool showsDeleteConfirmation() const { return deleteConfirmation_; }
    // Called as the table hands the cell out again (a screen resets it here).
    virtual void prepareForReuse() {}
    // The height the cell needs for `width` when its row height is automatic:
    // the lowest bottom edge of the content view's shown subviews, 44 when it
    // has none. Cells with their own layout answer for themselves.
    virtual double fittingHeight(double width) const;

    // The parts of the cell's interface file, by outlet name.
    void setOutlet(const std::string& name, std::shared_ptr<View> view);
    View* outlet(const std::string& name) const;
    template <class T>
    T* outletAs(const std::string& name) const {
        return dynamic_cast<T*>(outlet(name));
    }

    // Where the table shows the cell (kept by the table).
    const std::optional<IndexPath>& indexPath() const { return indexPath_; }

private:
    friend class TableView;
    TableViewCellStyle style_;
    std::string reuseIdentifier_;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::shared_ptr<Label> textLabel_, detailTextLabel_;
    std::shared_ptr<ImageView> imageView_;
    std::map<std::string, std::shared_ptr<View>> outlets_;
    std::optional<IndexPath> indexPath_;
    bool selected_ = false;
    bool editing_ = false;
    bool deleteConfirmation_ = false;
};

class TableViewDataSource {
public:
    virtual ~TableViewDataSource() = default;
    virtual int numberOfSectionsInTableView(TableView&) { return 1; }
    virtual int numberOfRowsInSection(TableView&, int section) = 0;
    virtual std::shared_ptr<TableViewCell> cellForRowAtIndexPath(TableView&, const IndexPath&) = 0;
    virtual std::string titleForHeaderInSection(TableView&, int section) { return ""; }
    virtual bool canEditRowAtIndexPath(TableView&, const IndexPath&) { return true; }
    virtual void commitEditingStyle(TableView&, TableViewCellEditingStyle, const IndexPath&) {}
};

// The table's delegate is also its scroll view's delegate. Heights left
// unanswered (no value) take the table's own.
class TableViewDelegate : public ScrollViewDelegate {
public:
    virtual std::optional<double> heightForRowAtIndexPath(TableView&, const IndexPath&) { return std::nullopt; }
    virtual std::optional<double> estimatedHeightForRowAtIndexPath(TableView&, const IndexPath&) {
        return std::nullopt;
    }
    virtual std::optional<double> heightForHeaderInSection(TableView&, int section) { return std::nullopt; }
    virtual std::shared_ptr<View> viewForHeaderInSection(TableView&, int section) { return nullptr; }
    virtual void didSelectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual void didDeselectRowAtIndexPath(TableView&, const IndexPath&) {}
    virtual TableViewCellEditingStyle editingStyleForRowAtIndexPath(TableView&, const IndexPath&) {
        return TableViewCellEditingStyle::Delete;
    }
};

class TableView : public ScrollView {
public:
    explicit TableView(const Rect& frame = {}, TableViewStyle style = TableViewStyle::Plain);
    std::string kind() const override { return "TableView"; }
    std::string describe() const override;
    void setFrame(const Rect& r) override;

    TableViewStyle style() const { return style_; }
    std::weak_ptr<TableViewDataSource> dataSource;
    const std::weak_ptr<TableViewDelegate>& tableDelegate() const { return tableDelegate_; }
    // Sets the table's delegate, which is its scroll delegate too.
    void setDelegate(const std::shared_ptr<TableViewDelegate>& d);

    double rowHeight = 44;            // or kTableViewAutomaticDimension
    double estimatedRowHeight = 0;    // for automatic rows not measured yet (44 when 0)
    double sectionHeaderHeight = -1;  // -1: 28 for a section with a title or header view, else 0
    OptColor separatorColor;
    TableViewCellSeparatorStyle separatorStyle = TableViewCellSeparatorStyle::SingleLine;
    EdgeInsets separatorInset;
    bool allowsSelection = true;
    bool allowsSelectionDuringEditing = false;
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);
    std::shared_ptr<View> tableHeaderView() const { return tableHeaderView_; }
    void setTableHeaderView(std::shared_ptr<View> v);
    std::shared_ptr<View> tableFooterView() const { return tableFooterView_; }
    void setTableFooterView(std::shared_ptr<View> v);

    // Cells: a factory per reuse identifier; a waiting cell, or none.
    void registerCellFactory(const std::string& identifier, CellReuseQueue<TableViewCell>::Factory factory);
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier);
    // A waiting cell, else one from the identifier's factory (none without one).
    std::shared_ptr<TableViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath&);

    // Asks the data source for everything again. Visible cells go to the reuse
    // queue first, so the data source gets them back as it fills the rows.
    void reloadData();
    void reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation = TableViewRowAnimation::None);
    // After the data source changed its rows: the table takes the new counts.
    void insertRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation = TableViewRowAnimation::None);
    void deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths,
                                TableViewRowAnimation = TableViewRowAnimation::None);
    void beginUpdates() {}
    void endUpdates() {}

    int numberOfSections() const;
    int numberOfRowsInSection(int section) const;
    std::optional<Rect> rectForRowAtIndexPath(const IndexPath& path) const;
    // The row at a point of the table's content.
    std::optional<IndexPath> indexPathForRowAtPoint(const Point& p) const;
    std::optional<IndexPath> indexPathForCell(const TableViewCell* cell) const;
    // The cell of a visible row; none for rows off screen.
    std::shared_ptr<TableViewCell> cellForRowAtIndexPath(const IndexPath& path) const;
    std::vector<std::shared_ptr<TableViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleRows() const;

    // Selection from code tells the delegate nothing.
    void selectRowAtIndexPath(const std::optional<IndexPath>& path, bool animated,
                              TableViewScrollPosition position = TableViewScrollPosition::None);
    void deselectRowAtIndexPath(const IndexPath& path, bool animated);
    std::optional<IndexPath> indexPathForSelectedRow() const { return selected_; }
    void scrollToRowAtIndexPath(const IndexPath& path, TableViewScrollPosition position, bool animated);

    bool isEditing() const { return editing_; }
    void setEditing(bool editing, bool animated = false);

    // The user taps a row: it is scrolled into view if needed, selected (the
    // row selected before is deselected) and the delegate hears
    // didSelectRowAtIndexPath. False for a row that does not exist or while
    // selection is off.
    bool tapRow(const IndexPath& path);
    // The user swipes a row to the left (or taps its delete control in edit
    // mode): an editable row whose editing style is Delete shows its Delete button.
    bool swipeToDelete(const IndexPath& path);
    // The user taps the Delete button shown: the data source commits the deletion.
    bool tapDeleteConfirmation();
    std::optional<IndexPath> rowShowingDeleteConfirmation() const { return deleteConfirmation_; }

    // The rows are loaded the first time the table enters a window (or is asked about them).
    void didMoveToWindow() override;

protected:
    void contentOffsetDidChange() override { layoutRows(false); }

private:
    struct RowPlace {
        double y = 0, height = 0;
    };
    struct SectionPlace {
        double headerY = 0, headerHeight = 0;
        std::vector<RowPlace> rows;
    };
    std::shared_ptr<TableViewDataSource> source() const { return dataSource.lock(); }
    std::shared_ptr<TableViewDelegate> tableDelegateLocked() const { return tableDelegate_.lock(); }
    bool rowExists(const IndexPath& p) const;
    bool isVisible(double y, double height) const;
    std::shared_ptr<TableViewCell> cellFromSource(const IndexPath& p);
    std::shared_ptr<View> makeHeader(int section, double height);
    // Places rows and headers; with `reload`, every cell comes from the data source again.
    // The row layout, in steps: each section's header and row places, then
    // the visible rows' cells.
    struct RowsPass;
    void layoutRows(bool reload);
    void placeSection(int section, RowsPass& pass);
    double rowHeightFor(const IndexPath& p, RowsPass& pass);
    void showVisibleRows(RowsPass& pass);
    void placeCell(const IndexPath& p, const std::shared_ptr<TableViewCell>& cell, const RowPlace& place);
    void recycle(const std::shared_ptr<TableViewCell>& cell);
    void setDeleteConfirmation(const std::optional<IndexPath>& p);
    bool canDelete(const IndexPath& p);

    TableViewStyle style_;
    std::weak_ptr<TableViewDelegate> tableDelegate_;
    std::shared_ptr<View> backgroundView_, tableHeaderView_, tableFooterView_;
    CellReuseQueue<TableViewCell> reuse_;
    std::vector<SectionPlace> sections_;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> visible_;
    std::map<int, std::shared_ptr<View>> headers_;
    std::optional<IndexPath> selected_;
    std::optional<IndexPath> deleteConfirmation_;
    bool editing_ = false;
    bool laidOut_ = false;
    bool inLayout_ = false;
};

}  // namespace platform::ui
