/*
 * Implements collection cells, the flow layout and the collection view that joins them to a data
 * source. layoutItems is the core. On a reload it reads the section and item counts into counts_,
 * recycles every visible cell and has the layout compute each item's frame. It then keeps,
 * requests or recycles cells so that visible_ holds exactly the items whose frames meet the shown
 * rect. The layout reads counts_ and the view's frame through its back pointer, so prepareLayout
 * relies on layoutItems having filled counts_ first. Queries trigger the first layout lazily, and
 * selection is a single optional index path.
 */
#include "platform/ui/CollectionView.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/ui/Describe.h"

namespace platform::ui {

namespace {

// The test is strict: a frame ending at x = 50 does not meet a rect starting at x = 50, and a rect
// of zero width meets nothing.
bool intersects(const Rect& a, const Rect& b) {
    return a.x() < b.maxX() && b.x() < a.maxX() && a.y() < b.maxY() && b.y() < a.maxY();
}

}  // namespace

// ---- CollectionViewCell -------------------------------------------------------

CollectionViewCell::CollectionViewCell()
    : View(Rect(0, 0, 50, 50)), contentView_(std::make_shared<View>(Rect(0, 0, 50, 50))) {
    // The content view starts at the cell's 50 × 50 size; setFrame keeps it, and any background
    // view, at the cell's full bounds.
    addSubview(contentView_);
}

std::string CollectionViewCell::describe() const {
    // Builds a state such as "item=0.3 selected"; a cell not placed in a view shows just
    // "selected" or nothing.
    std::string state = indexPath_ ? "item=" + indexPath_->toString() : "";
    if (selected_) state += std::string(state.empty() ? "" : " ") + "selected";
    return describeWith(state);
}

void CollectionViewCell::setFrame(const Rect& r) {
    View::setFrame(r);
    contentView_->setFrame(Rect(0, 0, r.width(), r.height()));
    if (backgroundView_) backgroundView_->setFrame(Rect(0, 0, r.width(), r.height()));
}

void CollectionViewCell::setBackgroundView(std::shared_ptr<View> v) {
    if (backgroundView_) backgroundView_->removeFromSuperview();
    backgroundView_ = std::move(v);
    if (!backgroundView_) return;
    backgroundView_->setFrame(bounds());
    // Index 0 puts the background behind the content view; the old background is removed first so
    // only one is ever attached.
    insertSubview(backgroundView_, 0);
}

// ---- CollectionViewFlowLayout -------------------------------------------------

void CollectionViewFlowLayout::prepareLayout() {
    // Starts from nothing on each call, so a view with no back pointer ends with no attributes and
    // a zero content size.
    attributes_.clear();
    contentSize_ = {};
    CollectionView* cv = collectionView_;
    if (!cv) return;
    bool vertical = scrollDirection == CollectionViewScrollDirection::Vertical;
    // Across: the axis a line runs along; along: the scrolling axis.
    double across = vertical ? cv->frame().width() : cv->frame().height();
    double itemAcross = vertical ? itemSize.width : itemSize.height;
    double itemAlong = vertical ? itemSize.height : itemSize.width;
    double insetStart = vertical ? sectionInset.left : sectionInset.top;
    double insetEnd = vertical ? sectionInset.right : sectionInset.bottom;
    double insetBefore = vertical ? sectionInset.top : sectionInset.left;
    double insetAfter = vertical ? sectionInset.bottom : sectionInset.right;
    double room = std::max(0.0, across - insetStart - insetEnd);
    // Counts how many items fit in a line with at least the minimum spacing. For room 320, item 50
    // and spacing 10: floor(330 / 60) = 5. A zero item size gives one item per line.
    int perLine = itemAcross > 0 ? std::max(1, static_cast<int>(std::floor((room + minimumInteritemSpacing) /
                                                                           (itemAcross + minimumInteritemSpacing))))
                                 : 1;
    double along = 0;
    for (std::size_t s = 0; s < cv->counts_.size(); ++s) {
        int count = cv->counts_[s];
        along += insetBefore;
        for (int i = 0; i < count; ++i) {
            int line = i / perLine, slot = i % perLine;
            double start;
            if (perLine == 1) {
                // A line of one item is centred. The start goes negative when the item is wider
                // than the room, for example (40 − 50) / 2 = −5.
                start = insetStart + (room - itemAcross) / 2;
            } else {
                // Spreads the spare room across the gaps of a full line. Five items of 50 in 320
                // give (320 − 250) / 4 = 17.5, so slot 2 starts at 2 × 67.5 = 135.
                double spacing = std::max(minimumInteritemSpacing, (room - perLine * itemAcross) / (perLine - 1));
                start = insetStart + slot * (itemAcross + spacing);
            }
            double lineStart = along + line * (itemAlong + minimumLineSpacing);
            Rect f = vertical ? Rect(start, lineStart, itemSize.width, itemSize.height)
                              : Rect(lineStart, start, itemSize.width, itemSize.height);
            attributes_.push_back({IndexPath{static_cast<int>(s), i}, f});
        }
        // Rounds lines up: 12 items at 5 per line make 3 lines, adding 3 × 50 + 2 × 10 = 170. An
        // empty section adds only its insets.
        int lines = (count + perLine - 1) / perLine;
        if (lines > 0) along += lines * itemAlong + (lines - 1) * minimumLineSpacing;
        along += insetAfter;
    }
    // The extent across the scrolling axis is always the view's own width or height, so content
    // never scrolls sideways.
    contentSize_ = vertical ? Size{across, along} : Size{along, across};
}

std::vector<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForElementsInRect(
    const Rect& rect) const {
    std::vector<CollectionViewLayoutAttributes> out;
    // A linear scan; results come in section-then-item order, the order in which attributes_ was
    // filled.
    for (const auto& a : attributes_)
        if (intersects(a.frame, rect)) out.push_back(a);
    return out;
}

std::optional<CollectionViewLayoutAttributes> CollectionViewFlowLayout::layoutAttributesForItemAtIndexPath(
    const IndexPath& p) const {
    for (const auto& a : attributes_)
        if (a.indexPath == p) return a;
    return std::nullopt;
}

// ---- CollectionView -------------------------------------------------------------

CollectionView::CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout)
    : ScrollView(frame), layout_(layout ? std::move(layout) : std::make_shared<CollectionViewFlowLayout>()) {
    // Gives the layout its back pointer; a null layout argument gets a default flow layout.
    layout_->collectionView_ = this;
}

std::string CollectionView::describe() const {
    int items = 0;
    for (int c : counts_) items += c;
    std::string state = "items=" + std::to_string(items);
    // Shows the offset only when it is not the origin, for example "items=12 offset=(0, 40)".
    if (contentOffset().x != 0 || contentOffset().y != 0)
        state += " offset=(" + formatNumber(contentOffset().x) + ", " + formatNumber(contentOffset().y) + ")";
    return describeWith(state);
}

void CollectionView::setDelegate(const std::shared_ptr<CollectionViewDelegate>& d) {
    collectionDelegate_ = d;
    // Stored twice: as the typed collection delegate for selection calls and as the scroll view's
    // delegate for scroll calls.
    delegate = d;
}

void CollectionView::setFrame(const Rect& r) {
    Rect old = frame();
    ScrollView::setFrame(r);
    // Re-lays out only after a first layout, only on a size change, and only when the layout asks
    // for it. Counts are kept, not reloaded.
    if (laidOut_ && !(old.size == r.size) && layout_->shouldInvalidateLayoutForBoundsChange(bounds()))
        layoutItems(false);
}

void CollectionView::didMoveToWindow() {
    // The first layout waits until the view is in a window; later moves lay nothing out.
    if (window() && !laidOut_) layoutItems(true);
}

void CollectionView::registerCellFactory(const std::string& identifier,
                                         CellReuseQueue<CollectionViewCell>::Factory factory) {
    // Wraps the factory so each new cell carries the identifier that recycle later enqueues it
    // under. A null factory yields no cell.
    reuse_.registerFactory(identifier, [identifier, factory = std::move(factory)] {
        auto cell = factory ? factory() : nullptr;
        if (cell) cell->reuseIdentifier_ = identifier;
        return cell;
    });
}

std::shared_ptr<CollectionViewCell> CollectionView::dequeueReusableCell(const std::string& identifier,
                                                                        const IndexPath&) {
    // The index path is not used; the cell comes purely from the reuse queue.
    return reuse_.dequeueOrMake(identifier);
}

void CollectionView::recycle(const std::shared_ptr<CollectionViewCell>& cell) {
    cell->removeFromSuperview();
    cell->indexPath_.reset();
    // The index path is cleared so a waiting cell no longer reports an item, and the cell is
    // queued under its own reuse identifier.
    reuse_.enqueue(cell->reuseIdentifier(), cell);
}

void CollectionView::layoutItems(bool reload) {
    // Stops a nested layout started by callbacks this method makes (data source, cell setup,
    // subview changes) from rebuilding visible_ mid-loop.
    if (inLayout_) return;
    inLayout_ = true;
    laidOut_ = true;
    // Holds a strong reference for the whole pass, so the view survives a data-source call that
    // drops its last other owner.
    auto keep = weak_from_this().lock();
    if (reload) {
        auto ds = source();
        // Negative counts clamp to 0; without a data source there are no sections.
        int sections = ds ? std::max(0, ds->numberOfSectionsInCollectionView(*this)) : 0;
        counts_.assign(static_cast<std::size_t>(sections), 0);
        for (int s = 0; s < sections; ++s)
            counts_[static_cast<std::size_t>(s)] = std::max(0, ds->numberOfItemsInSection(*this, s));
        // Recycling every visible cell on reload means every shown item is requested again from
        // the data source.
        for (auto& [p, cell] : visible_) recycle(cell);
        visible_.clear();
        layout_->prepareLayout();
        contentSize = layout_->collectionViewContentSize();
    }
    // The visible region in content coordinates: the current offset plus the view's size.
    Rect shown(contentOffset().x, contentOffset().y, frame().width(), frame().height());
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> previous;
    // Cells still on screen are found in `previous` and kept without asking the data source.
    // Whatever is left afterwards has scrolled away and is recycled.
    previous.swap(visible_);
    auto ds = source();
    for (const auto& a : layout_->layoutAttributesForElementsInRect(shown)) {
        std::shared_ptr<CollectionViewCell> cell;
        if (auto old = previous.find(a.indexPath); old != previous.end()) {
            cell = old->second;
            previous.erase(old);
        } else {
            cell = ds ? ds->cellForItemAtIndexPath(*this, a.indexPath) : nullptr;
            if (!cell) {
                debugLog("the collection's data source gave no cell for item %s", a.indexPath.toString().c_str());
                // A data source that returns no cell gets a plain placeholder cell, so the item
                // still occupies its frame.
                cell = std::make_shared<CollectionViewCell>();
            }
        }
        cell->indexPath_ = a.indexPath;
        cell->setFrame(a.frame);
        // Recomputed for each placed cell, so a cell scrolled back into view shows the current
        // selection.
        cell->selected_ = selected_ == a.indexPath;
        if (cell->superview() != this) addSubview(cell);
        visible_[a.indexPath] = cell;
    }
    for (auto& [p, cell] : previous) recycle(cell);
    // Drops the selection when a reload removed its item. laidOut_ is already true here, so
    // itemExists does not start another layout.
    if (selected_ && !itemExists(*selected_)) selected_.reset();
    inLayout_ = false;
}

void CollectionView::reloadData() { layoutItems(true); }

int CollectionView::numberOfSections() const {
    // The first query lays the view out; const_cast is needed because the query is const.
    if (!laidOut_) const_cast<CollectionView*>(this)->layoutItems(true);
    return static_cast<int>(counts_.size());
}

int CollectionView::numberOfItemsInSection(int section) const {
    // Sections out of range report 0 items instead of failing.
    if (section < 0 || section >= numberOfSections()) return 0;
    return counts_[static_cast<std::size_t>(section)];
}

bool CollectionView::itemExists(const IndexPath& p) const {
    return p.row >= 0 && p.row < numberOfItemsInSection(p.section);
}

std::shared_ptr<CollectionViewCell> CollectionView::cellForItemAtIndexPath(const IndexPath& p) const {
    auto it = visible_.find(p);
    return it == visible_.end() ? nullptr : it->second;
}

std::vector<std::shared_ptr<CollectionViewCell>> CollectionView::visibleCells() const {
    std::vector<std::shared_ptr<CollectionViewCell>> out;
    for (const auto& [p, c] : visible_) out.push_back(c);
    return out;
}

std::vector<IndexPath> CollectionView::indexPathsForVisibleItems() const {
    std::vector<IndexPath> out;
    for (const auto& [p, c] : visible_) out.push_back(p);
    return out;
}

std::optional<IndexPath> CollectionView::indexPathForItemAtPoint(const Point& pt) const {
    numberOfSections();
    // Probes a 1 × 1 rect at the point and returns the first match in section-then-item order. A
    // point in the spacing between items finds nothing.
    for (const auto& a : layout_->layoutAttributesForElementsInRect(Rect(pt.x, pt.y, 1, 1))) return a.indexPath;
    return std::nullopt;
}

std::optional<IndexPath> CollectionView::indexPathForCell(const CollectionViewCell* cell) const {
    for (const auto& [p, c] : visible_)
        if (c.get() == cell) return p;
    return std::nullopt;
}

std::vector<IndexPath> CollectionView::indexPathsForSelectedItems() const {
    if (!selected_) return {};
    return {*selected_};
}

void CollectionView::scrollToItemAtIndexPath(const IndexPath& p, bool animated) {
    numberOfSections();
    auto a = layout_->layoutAttributesForItemAtIndexPath(p);
    if (!a) return;
    Point o = contentOffset();
    Rect f = a->frame;
    // Scrolls as little as possible. With a view 200 high at offset 0, an item spanning y 300..350
    // needs offset 350 − 200 = 150; an item already in view leaves the offset unchanged.
    if (f.y() < o.y)
        o.y = f.y();
    else if (f.maxY() > o.y + frame().height())
        o.y = f.maxY() - frame().height();
    if (f.x() < o.x)
        o.x = f.x();
    else if (f.maxX() > o.x + frame().width())
        o.x = f.maxX() - frame().width();
    Point lo = minimumOffset(), hi = maximumOffset();
    // Clamped to the scroll limits, and set only if it changed, so no needless offset callbacks
    // fire.
    o = {std::clamp(o.x, lo.x, hi.x), std::clamp(o.y, lo.y, hi.y)};
    if (!(o == contentOffset())) setContentOffset(o, animated);
}

bool CollectionView::tapItem(const IndexPath& p) {
    if (!allowsSelection || !itemExists(p) || !receivesTouches()) return false;
    auto keep = weak_from_this().lock();
    // Scrolls first because cells exist only for visible items; without this, an off-screen item
    // would have no cell and the tap would fail.
    scrollToItemAtIndexPath(p, false);
    auto cell = cellForItemAtIndexPath(p);
    if (!cell || !cell->receivesTouches()) return false;
    auto d = collectionDelegate_.lock();
    if (d && !d->shouldSelectItemAtIndexPath(*this, p)) return false;
    if (selected_)
        if (auto old = cellForItemAtIndexPath(*selected_)) old->setSelected(false);
    selected_ = p;
    cell->setSelected(true);
    if (d) d->didSelectItemAtIndexPath(*this, p);
    return true;
}

Point CollectionView::targetContentOffset(const Point& proposed) const {
    // Lets the layout move where a drag comes to rest, for snapping.
    return layout_->targetContentOffsetForProposedContentOffset(proposed);
}

}  // namespace platform::ui
