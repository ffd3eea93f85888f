/*
 * Lays out a table's rows in content coordinates from its data source and delegate. It keeps a
 * place (y and height) for every row, but cells only for the rows in the visible part. layoutRows
 * makes one pass: it takes back the cells shown before, places each section's header and rows,
 * measures automatic rows with their own cells, then gives the visible rows their cells, with
 * those that left going to the reuse queue first. Queries lay the table out on first use.
 * Selection and delete confirmation are held as index paths and copied onto whichever cell shows
 * that row.
 */
#include "platform/ui/TableView.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/ui/Describe.h"

namespace platform::ui {

namespace {
// Used as a cell's first frame height, as the fallback estimate for automatic rows and as
// fittingHeight's fallback.
constexpr double kDefaultRowHeight = 44;
// The header height for a section that has a header view or a non-empty title, when neither the
// delegate nor sectionHeaderHeight gives one.
constexpr double kHeaderHeight = 28;
}  // namespace

// ---- TableViewCell ------------------------------------------------------------

TableViewCell::TableViewCell(TableViewCellStyle style, std::string reuseIdentifier)
    : View(Rect(0, 0, 320, kDefaultRowHeight)),
      style_(style),
      reuseIdentifier_(std::move(reuseIdentifier)),
      contentView_(std::make_shared<View>(Rect(0, 0, 320, kDefaultRowHeight))) {
    contentView_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    addSubview(contentView_);
}

void TableViewCell::setFrame(const Rect& r) {
    View::setFrame(r);
    // The content view and any background view are set to fill the cell each time its frame
    // changes.
    contentView_->setFrame(Rect(0, 0, r.width(), r.height()));
    if (backgroundView_) backgroundView_->setFrame(Rect(0, 0, r.width(), r.height()));
}

std::string TableViewCell::describe() const {
    std::string state = indexPath_ ? "row=" + indexPath_->toString() : "";
    auto add = [&state](const std::string& word) { state += (state.empty() ? "" : " ") + word; };
    if (accessoryType == TableViewCellAccessoryType::DisclosureIndicator) add("accessory=disclosure");
    if (accessoryType == TableViewCellAccessoryType::DetailDisclosureButton) add("accessory=detail");
    if (accessoryType == TableViewCellAccessoryType::Checkmark) add("accessory=checkmark");
    if (selected_) add("selected");
    if (editing_) add("editing");
    if (deleteConfirmation_) add("[Delete]");
    return describeWith(state);
}

std::shared_ptr<Label> TableViewCell::textLabel() {
    if (!textLabel_) {
        // Made on first use, inset 15 points at each side and as tall as the cell; later calls
        // return the same label.
        textLabel_ = std::make_shared<Label>(Rect(15, 0, frame().width() - 30, frame().height()));
        textLabel_->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
        contentView_->addSubview(textLabel_);
    }
    return textLabel_;
}

std::shared_ptr<Label> TableViewCell::detailTextLabel() {
    if (!detailTextLabel_) {
        // Fills the lower half of the cell: in a 44-point cell it starts at y 22 and is 22 high,
        // in 12-point system type.
        detailTextLabel_ =
            std::make_shared<Label>(Rect(15, frame().height() / 2, frame().width() - 30, frame().height() / 2));
        detailTextLabel_->font = Font::system(12);
        detailTextLabel_->setAutoresizingMask(autoresizing::FlexibleWidth);
        contentView_->addSubview(detailTextLabel_);
    }
    return detailTextLabel_;
}

std::shared_ptr<ImageView> TableViewCell::imageView() {
    if (!imageView_) {
        // A square as tall as the cell, inserted first so it lies under the labels.
        imageView_ = std::make_shared<ImageView>(Rect(0, 0, frame().height(), frame().height()));
        contentView_->insertSubview(imageView_, 0);
    }
    return imageView_;
}

// Replaces any earlier background view; passing null only removes the old one.
void TableViewCell::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    if (!backgroundView_) return;
    backgroundView_->setFrame(bounds());
    // Index 0 keeps the background under the content view.
    insertSubview(backgroundView_, 0);
}

// A self-sizing row's height is the lowest bottom edge among the content view's shown subviews;
// the width is not used. For example, a label at y 10 that is 30 high gives 40. With nothing
// shown, or every bottom at 0, it gives 44.
double TableViewCell::fittingHeight(double) const {
    double bottom = 0;
    for (const auto& v : contentView_->subviews())
        if (!v->hidden()) bottom = std::max(bottom, v->frame().maxY());
    return bottom > 0 ? bottom : kDefaultRowHeight;
}

// The cell holds each outlet strongly; setting the same name again replaces the view.
void TableViewCell::setOutlet(const std::string& name, std::shared_ptr<View> view) { outlets_[name] = std::move(view); }

View* TableViewCell::outlet(const std::string& name) const {
    auto it = outlets_.find(name);
    // An unknown name gives null.
    return it == outlets_.end() ? nullptr : it->second.get();
}

// ---- TableView: set-up ----------------------------------------------------------

TableView::TableView(const Rect& frame, TableViewStyle style) : ScrollView(frame), style_(style) {}

// Reads the last layout without laying out again, so a table that was never laid out shows rows=0.
std::string TableView::describe() const {
    int rows = 0;
    for (const auto& s : sections_) rows += static_cast<int>(s.rows.size());
    std::string state = style_ == TableViewStyle::Grouped ? "grouped" : "plain";
    state += " rows=" + std::to_string(rows);
    if (sections_.size() > 1) state += " sections=" + std::to_string(sections_.size());
    if (contentOffset().y != 0) state += " offset=" + formatNumber(contentOffset().y);
    if (editing_) state += " editing";
    return describeWith(state);
}

void TableView::setFrame(const Rect& r) {
    Size old = frame().size;
    ScrollView::setFrame(r);
    // Only a change of size lays the rows out again, and only once the table has been laid out;
    // moving the table does not.
    if (laidOut_ && !(old == r.size)) layoutRows(false);
}

void TableView::setDelegate(const std::shared_ptr<TableViewDelegate>& d) {
    // The same object is set as the table delegate and as the scroll view delegate, so it also
    // hears the scroll events.
    tableDelegate_ = d;
    delegate = d;
}

void TableView::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    if (!backgroundView_) return;
    backgroundView_->setFrame(bounds());
    // Index 0 keeps the background under the rows, which placeCell inserts above it.
    insertSubview(backgroundView_, 0);
}

void TableView::setTableHeaderView(std::shared_ptr<View> v) {
    if (tableHeaderView_) tableHeaderView_->removeFromSuperview();
    tableHeaderView_ = std::move(v);
    // The header is placed at the top on the next layout; if the table has already been laid out,
    // that layout happens now.
    if (tableHeaderView_) addSubview(tableHeaderView_);
    if (laidOut_) layoutRows(false);
}

void TableView::setTableFooterView(std::shared_ptr<View> v) {
    if (tableFooterView_) tableFooterView_->removeFromSuperview();
    tableFooterView_ = std::move(v);
    if (tableFooterView_) addSubview(tableFooterView_);
    if (laidOut_) layoutRows(false);
}

void TableView::registerCellFactory(const std::string& identifier, CellReuseQueue<TableViewCell>::Factory factory) {
    reuse_.registerFactory(identifier, std::move(factory));
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier) {
    return reuse_.dequeue(identifier);
}

std::shared_ptr<TableViewCell> TableView::dequeueReusableCell(const std::string& identifier, const IndexPath&) {
    // The index path is not used; only the identifier picks the cell.
    return reuse_.dequeueOrMake(identifier);
}

// ---- TableView: layout ------------------------------------------------------------

int TableView::numberOfSections() const {
    // A query made before any layout does a full reload first. The const_cast is needed because
    // laying out changes the table.
    if (!laidOut_) const_cast<TableView*>(this)->layoutRows(true);
    return static_cast<int>(sections_.size());
}

int TableView::numberOfRowsInSection(int section) const {
    if (!laidOut_) const_cast<TableView*>(this)->layoutRows(true);
    // A section out of range has no rows.
    if (section < 0 || section >= static_cast<int>(sections_.size())) return 0;
    return static_cast<int>(sections_[static_cast<std::size_t>(section)].rows.size());
}

// This goes through numberOfRowsInSection, so it also lays the table out on first use.
bool TableView::rowExists(const IndexPath& p) const { return p.row >= 0 && p.row < numberOfRowsInSection(p.section); }

// A span is visible when it overlaps the range from the offset to the offset plus the frame
// height; a negative height counts as 0. With offset 100 and frame height 400, a 44-high row at
// 480 is visible, one at 500 is not, and one at 56 only touches the top, so it is not visible
// either.
bool TableView::isVisible(double y, double height) const {
    double top = contentOffset().y, bottom = top + frame().height();
    return y < bottom && y + std::max(height, 0.0) > top;
}

std::shared_ptr<TableViewCell> TableView::cellFromSource(const IndexPath& p) {
    auto ds = source();
    // A missing data source or a null cell is logged and replaced by a default cell, so placeCell
    // always has a cell.
    std::shared_ptr<TableViewCell> cell = ds ? ds->cellForRowAtIndexPath(*this, p) : nullptr;
    if (!cell) {
        debugLog("the table's data source gave no cell for row %s", p.toString().c_str());
        cell = std::make_shared<TableViewCell>();
    }
    return cell;
}

std::shared_ptr<View> TableView::makeHeader(int section, double height) {
    std::shared_ptr<View> header;
    // A header view from the delegate wins. Otherwise a plain view gets a bold label holding the
    // data source's title, which may be empty. The caller sets the header's frame.
    if (auto d = tableDelegateLocked()) header = d->viewForHeaderInSection(*this, section);
    if (!header) {
        auto ds = source();
        std::string title = ds ? ds->titleForHeaderInSection(*this, section) : "";
        header = std::make_shared<View>();
        auto label = std::make_shared<Label>(Rect(15, 0, frame().width() - 30, height));
        label->text = title;
        label->font = Font::boldSystem(17);
        header->addSubview(label);
    }
    return header;
}

// Clears what belonged to the old row before the cell waits under its own reuse identifier. The
// selected and editing flags are left for placeCell to set again.
void TableView::recycle(const std::shared_ptr<TableViewCell>& cell) {
    cell->removeFromSuperview();
    cell->indexPath_.reset();
    cell->deleteConfirmation_ = false;
    reuse_.enqueue(cell->reuseIdentifier(), cell);
}

void TableView::placeCell(const IndexPath& p, const std::shared_ptr<TableViewCell>& cell, const RowPlace& place) {
    cell->indexPath_ = p;
    cell->setFrame(Rect(0, place.y, frame().width(), place.height));
    // A reused cell always takes the table's selection, editing and delete-confirmation state for
    // its new row, so flags from its last row do not carry over.
    cell->selected_ = selected_ == p;
    cell->editing_ = editing_;
    cell->deleteConfirmation_ = deleteConfirmation_ == p;
    // A cell that is already a subview stays where it is in the subview order.
    if (cell->superview() != this) {
        // Rows lie above the background view and under the table's header and footer.
        if (backgroundView_ && backgroundView_->superview() == this)
            insertSubviewAbove(cell, backgroundView_.get());
        else
            insertSubview(cell, 0);
    }
}

// One pass of the row layout: who answers, the cells shown before the pass,
// the cells made to measure automatic rows, the rows that end up visible, and
// how far down the content reaches.
struct TableView::RowsPass {
    std::shared_ptr<TableViewDataSource> ds;
    std::shared_ptr<TableViewDelegate> d;
    double width = 0;
    double y = 0;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> previous;
    std::map<IndexPath, std::shared_ptr<TableViewCell>> measured;
    std::vector<IndexPath> shown;
};

void TableView::layoutRows(bool reload) {
    if (inLayout_) return;  // a data source that asks the table while it is laid out
    inLayout_ = true;
    // Set early, so queries made by the data source or delegate during the pass read sections_ as
    // built so far and do not start another layout.
    laidOut_ = true;
    // Keeps the table alive while the data source and the delegate run.
    auto keep = weak_from_this().lock();
    RowsPass pass;
    pass.ds = source();
    pass.d = tableDelegateLocked();
    pass.width = frame().width();

    // The cells shown before move into the pass; showVisibleRows fills visible_ again.
    pass.previous.swap(visible_);
    // A reload sends every old cell to the queue, so the data source fills each row afresh. A
    // plain relayout keeps the old cells for rows that are still shown.
    if (reload) {
        for (auto& [p, cell] : pass.previous) recycle(cell);
        pass.previous.clear();
    }
    // Section headers are made again on every pass, and only for visible sections.
    for (auto& [s, header] : headers_) header->removeFromSuperview();
    headers_.clear();

    if (tableHeaderView_) {
        Rect f = tableHeaderView_->frame();
        tableHeaderView_->setFrame(Rect(0, 0, pass.width, f.height()));
        // The rows start below the table header, which always spans the full width.
        pass.y = f.height();
    }
    // First the places of every row (cells made only to measure automatic rows),
    // then the visible rows get their cells, after the cells that left went to the
    // reuse queue, so the data source gets those back.
    int sectionCount = pass.ds ? std::max(0, pass.ds->numberOfSectionsInTableView(*this)) : 0;
    // One place per section, filled in by placeSection. A negative count from the data source
    // counts as none, and with no data source there are no sections.
    sections_.assign(static_cast<std::size_t>(sectionCount), SectionPlace{});
    for (int s = 0; s < sectionCount; ++s) placeSection(s, pass);
    showVisibleRows(pass);
    if (tableFooterView_) {
        Rect f = tableFooterView_->frame();
        tableFooterView_->setFrame(Rect(0, pass.y, pass.width, f.height()));
        pass.y += f.height();
    }
    // The content height is the table header plus every section plus the footer. For example, a
    // 50-point header and one section with a 28-point header and three 44-point rows, with no
    // footer, give 210.
    contentSize = {pass.width, pass.y};
    // The background sits in content coordinates, so it is moved to the visible part at each
    // layout.
    if (backgroundView_) backgroundView_->setFrame(Rect(0, contentOffset().y, pass.width, frame().height()));
    // A selection or delete confirmation whose row no longer exists is dropped. laidOut_ is
    // already set, so rowExists does not lay the table out again.
    if (selected_ && !rowExists(*selected_)) selected_.reset();
    if (deleteConfirmation_ && !rowExists(*deleteConfirmation_)) deleteConfirmation_.reset();
    inLayout_ = false;
}

void TableView::placeSection(int s, RowsPass& pass) {
    SectionPlace& place = sections_[static_cast<std::size_t>(s)];
    // The header height comes from the delegate first, then from sectionHeaderHeight when it is
    // not negative, then 28 when the section has a header view or title, and otherwise 0.
    std::optional<double> header = pass.d ? pass.d->heightForHeaderInSection(*this, s) : std::nullopt;
    if (!header) {
        bool hasHeader =
            (pass.d && pass.d->viewForHeaderInSection(*this, s)) || !pass.ds->titleForHeaderInSection(*this, s).empty();
        header = sectionHeaderHeight >= 0 ? sectionHeaderHeight : (hasHeader ? kHeaderHeight : 0);
    }
    place.headerY = pass.y;
    // A negative header height counts as 0.
    place.headerHeight = std::max(0.0, *header);
    // Only headers that overlap the visible part get a view.
    if (place.headerHeight > 0 && isVisible(pass.y, place.headerHeight)) {
        auto view = makeHeader(s, place.headerHeight);
        view->setFrame(Rect(0, pass.y, pass.width, place.headerHeight));
        addSubview(view);
        headers_[s] = view;
    }
    pass.y += place.headerHeight;

    // A negative row count counts as none.
    int rows = std::max(0, pass.ds->numberOfRowsInSection(*this, s));
    place.rows.resize(static_cast<std::size_t>(rows));
    for (int r = 0; r < rows; ++r) {
        IndexPath p{s, r};
        // A negative row height counts as 0.
        RowPlace row{pass.y, std::max(0.0, rowHeightFor(p, pass))};
        place.rows[static_cast<std::size_t>(r)] = row;
        // Only rows that overlap the visible part are listed to get cells, in section and row
        // order.
        if (isVisible(row.y, row.height)) pass.shown.push_back(p);
        pass.y += row.height;
    }
}

double TableView::rowHeightFor(const IndexPath& p, RowsPass& pass) {
    std::optional<double> h = pass.d ? pass.d->heightForRowAtIndexPath(*this, p) : std::nullopt;
    // A height from the delegate, or rowHeight when the delegate gives none, is used as it is
    // unless it is kTableViewAutomaticDimension.
    if (h.value_or(rowHeight) != kTableViewAutomaticDimension) return h.value_or(rowHeight);
    std::optional<double> estimate = pass.d ? pass.d->estimatedHeightForRowAtIndexPath(*this, p) : std::nullopt;
    // An automatic row starts from an estimate (the delegate's, then estimatedRowHeight). A
    // non-positive or automatic estimate falls back to 44.
    double guess = estimate.value_or(estimatedRowHeight);
    if (guess <= 0 || guess == kTableViewAutomaticDimension) guess = kDefaultRowHeight;
    // An automatic row whose estimate lies off screen keeps the estimate and gets no cell.
    if (!isVisible(pass.y, guess)) return guess;
    // Measure the row's own cell; it is the one shown afterwards.
    std::shared_ptr<TableViewCell> cell;
    // The cell that showed this row before is used for measuring, and it is taken out of previous
    // so it is not recycled.
    if (auto old = pass.previous.find(p); old != pass.previous.end()) {
        cell = old->second;
        pass.previous.erase(old);
    } else {
        cell = cellFromSource(p);
    }
    double height = cell->fittingHeight(pass.width);
    // Kept so showVisibleRows places this same cell instead of asking the data source again.
    pass.measured[p] = cell;
    return height;
}

void TableView::showVisibleRows(RowsPass& pass) {
    // Rows that left the visible part (or the table) wait to be reused.
    auto keepShownOnly = [this, &pass](std::map<IndexPath, std::shared_ptr<TableViewCell>>& cells) {
        for (auto it = cells.begin(); it != cells.end();) {
            if (std::find(pass.shown.begin(), pass.shown.end(), it->first) != pass.shown.end()) {
                ++it;
            } else {
                recycle(it->second);
                it = cells.erase(it);
            }
        }
    };
    // A row measured as visible from its estimate can fall out of view once its real height is
    // known. Old and measured cells for rows not shown are queued before any new cell is asked
    // for.
    keepShownOnly(pass.previous);
    keepShownOnly(pass.measured);
    for (const auto& p : pass.shown) {
        std::shared_ptr<TableViewCell> cell;
        // The measured cell is tried first, then the row's previous cell, and only then a new one
        // from the data source.
        if (auto m = pass.measured.find(p); m != pass.measured.end())
            cell = m->second;
        else if (auto old = pass.previous.find(p); old != pass.previous.end())
            cell = old->second;
        else
            cell = cellFromSource(p);
        placeCell(p, cell, sections_[static_cast<std::size_t>(p.section)].rows[static_cast<std::size_t>(p.row)]);
        visible_[p] = cell;
    }
}

void TableView::didMoveToWindow() {
    // The table does a full layout the first time it enters a window; later window changes do
    // nothing.
    if (window() && !laidOut_) layoutRows(true);
}

void TableView::reloadData() { layoutRows(true); }

void TableView::reloadRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    // Only the shown cells of these rows are dropped, so the relayout asks the data source for
    // fresh ones. Rows that are not shown are skipped, and other shown rows keep their cells.
    for (const auto& p : paths) {
        auto it = visible_.find(p);
        if (it == visible_.end()) continue;
        recycle(it->second);
        visible_.erase(it);
    }
    layoutRows(false);
}

// An insertion reloads the whole table; the paths and the animation are not used.
void TableView::insertRowsAtIndexPaths(const std::vector<IndexPath>&, TableViewRowAnimation) { layoutRows(true); }

void TableView::deleteRowsAtIndexPaths(const std::vector<IndexPath>& paths, TableViewRowAnimation) {
    // A selection or delete confirmation on a deleted row is cleared before the reload.
    for (const auto& p : paths) {
        if (selected_ == p) selected_.reset();
        if (deleteConfirmation_ == p) deleteConfirmation_.reset();
    }
    layoutRows(true);
}

// ---- TableView: queries -----------------------------------------------------------

std::optional<Rect> TableView::rectForRowAtIndexPath(const IndexPath& p) const {
    // The rect is in content coordinates and spans the table's full width. rowExists lays the
    // table out on first use.
    if (!rowExists(p)) return std::nullopt;
    const RowPlace& r = sections_[static_cast<std::size_t>(p.section)].rows[static_cast<std::size_t>(p.row)];
    return Rect(0, r.y, frame().width(), r.height);
}

std::optional<IndexPath> TableView::indexPathForRowAtPoint(const Point& pt) const {
    if (!laidOut_) const_cast<TableView*>(this)->layoutRows(true);
    // A point left or right of the table hits no row. The search goes over every row's place, so
    // it finds rows without cells too; a zero-height row is never hit.
    if (pt.x < 0 || pt.x >= frame().width()) return std::nullopt;
    for (std::size_t s = 0; s < sections_.size(); ++s)
        for (std::size_t r = 0; r < sections_[s].rows.size(); ++r) {
            const RowPlace& row = sections_[s].rows[r];
            if (pt.y >= row.y && pt.y < row.y + row.height) return IndexPath{static_cast<int>(s), static_cast<int>(r)};
        }
    return std::nullopt;
}

// Only rows that have cells, the visible ones, are known here. The results of this and the next
// queries follow the map's key order.
std::optional<IndexPath> TableView::indexPathForCell(const TableViewCell* cell) const {
    for (const auto& [p, c] : visible_)
        if (c.get() == cell) return p;
    return std::nullopt;
}

std::shared_ptr<TableViewCell> TableView::cellForRowAtIndexPath(const IndexPath& p) const {
    auto it = visible_.find(p);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<TableViewCell>> TableView::visibleCells() const {
    std::vector<std::shared_ptr<TableViewCell>> out;
    for (const auto& [p, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> TableView::indexPathsForVisibleRows() const {
    std::vector<IndexPath> out;
    for (const auto& [p, c] : visible_) out.push_back(p);
    return out;
}

// ---- TableView: selection, scrolling, editing -------------------------------------

void TableView::selectRowAtIndexPath(const std::optional<IndexPath>& p, bool animated,
                                     TableViewScrollPosition position) {
    // The old selection is cleared first, so selecting nothing, or a row that does not exist,
    // leaves no row selected.
    if (selected_) {
        if (auto cell = cellForRowAtIndexPath(*selected_)) cell->setSelected(false, animated);
        selected_.reset();
    }
    if (!p || !rowExists(*p)) return;
    selected_ = p;
    // Scrolling comes before the cell lookup, so that if scrolling lays out rows, the cell found
    // is the one now showing the row.
    if (position != TableViewScrollPosition::None) scrollToRowAtIndexPath(*p, position, animated);
    if (auto cell = cellForRowAtIndexPath(*p)) cell->setSelected(true, animated);
}

void TableView::deselectRowAtIndexPath(const IndexPath& p, bool animated) {
    // Only the selected row can be deselected; any other path is ignored.
    if (selected_ != p) return;
    selected_.reset();
    if (auto cell = cellForRowAtIndexPath(p)) cell->setSelected(false, animated);
}

void TableView::scrollToRowAtIndexPath(const IndexPath& p, TableViewScrollPosition position, bool animated) {
    auto rect = rectForRowAtIndexPath(p);
    if (!rect) return;
    // With a frame height of 400 and an offset of 100, a row at 480 that is 44 high gives 480 for
    // Top, 302 for Middle and 124 for Bottom. None also gives 124 because the row's bottom at 524
    // is below 500, while a fully shown row leaves the offset unchanged.
    double h = frame().height(), top = contentOffset().y, y = top;
    switch (position) {
        case TableViewScrollPosition::Top: y = rect->y(); break;
        case TableViewScrollPosition::Middle: y = rect->midY() - h / 2; break;
        case TableViewScrollPosition::Bottom: y = rect->maxY() - h; break;
        case TableViewScrollPosition::None:
            if (rect->y() < top)
                y = rect->y();
            else if (rect->maxY() > top + h)
                y = rect->maxY() - h;
            break;
    }
    // The target is held within the offsets the content can rest at, and no scroll happens when it
    // equals the current offset.
    y = std::clamp(y, minimumOffset().y, maximumOffset().y);
    if (y != top) setContentOffset(Point{contentOffset().x, y}, animated);
}

// The animation flag is not used. Leaving editing also drops any delete confirmation.
void TableView::setEditing(bool editing, bool) {
    editing_ = editing;
    if (!editing) setDeleteConfirmation(std::nullopt);
    for (auto& [p, cell] : visible_) cell->editing_ = editing;
}

bool TableView::tapRow(const IndexPath& p) {
    // A tap does nothing on a missing row, when selection is off, while editing unless
    // allowsSelectionDuringEditing is set, or when the table takes no touches.
    if (!rowExists(p) || !allowsSelection || (editing_ && !allowsSelectionDuringEditing) || !receivesTouches())
        return false;
    auto keep = weak_from_this().lock();
    // Brings the row fully into view before selecting it.
    scrollToRowAtIndexPath(p, TableViewScrollPosition::None, false);
    std::optional<IndexPath> before = selected_;
    // The delegate hears didDeselect for the previous row before didSelect. Tapping the selected
    // row again only repeats didSelect.
    if (before && *before != p) {
        deselectRowAtIndexPath(*before, false);
        if (auto d = tableDelegateLocked()) d->didDeselectRowAtIndexPath(*this, *before);
    }
    selected_ = p;
    if (auto cell = cellForRowAtIndexPath(p)) cell->setSelected(true, false);
    if (auto d = tableDelegateLocked()) d->didSelectRowAtIndexPath(*this, p);
    return true;
}

bool TableView::canDelete(const IndexPath& p) {
    if (!rowExists(p)) return false;
    auto ds = source();
    if (!ds || !ds->canEditRowAtIndexPath(*this, p)) return false;
    auto d = tableDelegateLocked();
    // With no delegate, any editable row may be deleted; with a delegate, the row's editing style
    // must be Delete.
    return !d || d->editingStyleForRowAtIndexPath(*this, p) == TableViewCellEditingStyle::Delete;
}

void TableView::setDeleteConfirmation(const std::optional<IndexPath>& p) {
    // Moves the delete mark from the old row's cell to the new row's cell. A row without a cell
    // gets the mark from placeCell once it is shown.
    if (deleteConfirmation_)
        if (auto cell = cellForRowAtIndexPath(*deleteConfirmation_)) cell->deleteConfirmation_ = false;
    deleteConfirmation_ = p;
    if (p)
        if (auto cell = cellForRowAtIndexPath(*p)) cell->deleteConfirmation_ = true;
}

bool TableView::swipeToDelete(const IndexPath& p) {
    if (!receivesTouches() || !canDelete(p)) return false;
    scrollToRowAtIndexPath(p, TableViewScrollPosition::None, false);
    setDeleteConfirmation(p);
    return true;
}

bool TableView::tapDeleteConfirmation() {
    if (!deleteConfirmation_ || !receivesTouches()) return false;
    IndexPath p = *deleteConfirmation_;
    // The confirmation is cleared before the data source commits, so the layout that follows the
    // deletion finds no confirmation pending.
    setDeleteConfirmation(std::nullopt);
    auto keep = weak_from_this().lock();
    if (auto ds = source()) ds->commitEditingStyle(*this, TableViewCellEditingStyle::Delete, p);
    return true;
}

}  // namespace platform::ui
