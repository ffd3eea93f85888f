#pragma once
// Collection views: items in sections, placed by a flow layout (item size,
// line and item spacing, section insets, vertical or horizontal scrolling).
// Cells are registered per reuse identifier and handed out again from the
// reuse queue, as in table views. A layout may move the resting offset of a
// drag (snapping); a paging view rests on whole pages instead.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/CellReuse.h"
#include "platform/ui/ScrollView.h"

namespace platform::ui {

class CollectionView;

class CollectionViewCell : public View {
public:
    CollectionViewCell();
    std::string kind() const override { return "CollectionViewCell"; }
    std::string describe() const override;
    void setFrame(const Rect& r) override;
    const std::shared_ptr<View>& contentView() const { return contentView_; }
    std::shared_ptr<View> backgroundView() const { return backgroundView_; }
    void setBackgroundView(std::shared_ptr<View> v);
    bool isSelected() const { return selected_; }
    virtual void setSelected(bool selected) { selected_ = selected; }
    virtual void prepareForReuse() {}
    const std::string& reuseIdentifier() const { return reuseIdentifier_; }
    const std::optional<IndexPath>& indexPath() const { return indexPath_; }

private:
    friend class CollectionView;
    std::shared_ptr<View> contentView_;
    std::shared_ptr<View> backgroundView_;
    std::string reuseIdentifier_;
    std::optional<IndexPath> indexPath_;
    bool selected_ = false;
};

struct CollectionViewLayoutAttributes {
    IndexPath indexPath;
    Rect frame;
    Point center() const { return {frame.midX(), frame.midY()}; }
};

enum class CollectionViewScrollDirection { Vertical, Horizontal };

// The flow layout: items of one size fill a line across the scrolling axis,
// as many as fit with at least the minimum spacing between them (the spare
// room is shared out between the items of a full line; a line of one item is
// centred); lines follow each other with the line spacing; each section has
// its insets.
class CollectionViewFlowLayout {
public:
    virtual ~CollectionViewFlowLayout() = default;
    Size itemSize{50, 50};
    double minimumLineSpacing = 10;
    double minimumInteritemSpacing = 10;
    EdgeInsets sectionInset;
    CollectionViewScrollDirection scrollDirection = CollectionViewScrollDirection::Vertical;

    CollectionView* collectionView() const { return collectionView_; }
    // Computes every item's place from the collection view's counts and size.
    virtual void prepareLayout();
    virtual Size collectionViewContentSize() const { return contentSize_; }
    virtual std::vector<CollectionViewLayoutAttributes> layoutAttributesForElementsInRect(const Rect& rect) const;
    virtual std::optional<CollectionViewLayoutAttributes> layoutAttributesForItemAtIndexPath(const IndexPath& p) const;
    // Whether a change of the view's bounds lays the items out again.
    virtual bool shouldInvalidateLayoutForBoundsChange(const Rect& newBounds) const { return false; }
    // Where a drag that would rest at `proposed` rests instead.
    virtual Point targetContentOffsetForProposedContentOffset(const Point& proposed) const { return proposed; }

private:
    friend class CollectionView;
    CollectionView* collectionView_ = nullptr;
    std::vector<CollectionViewLayoutAttributes> attributes_;
    Size contentSize_;
};

class CollectionViewDataSource {
public:
    virtual ~CollectionViewDataSource() = default;
    virtual int numberOfSectionsInCollectionView(CollectionView&) { return 1; }
    virtual int numberOfItemsInSection(CollectionView&, int section) = 0;
    virtual std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(CollectionView&, const IndexPath&) = 0;
};

class CollectionViewDelegate : public ScrollViewDelegate {
public:
    virtual bool shouldSelectItemAtIndexPath(CollectionView&, const IndexPath&) { return true; }
    virtual void didSelectItemAtIndexPath(CollectionView&, const IndexPath&) {}
};

class CollectionView : public ScrollView {
public:
    CollectionView(const Rect& frame, std::shared_ptr<CollectionViewFlowLayout> layout);
    std::string kind() const override { return "CollectionView"; }
    std::string describe() const override;
    void setFrame(const Rect& r) override;
    void didMoveToWindow() override;

    std::weak_ptr<CollectionViewDataSource> dataSource;
    const std::weak_ptr<CollectionViewDelegate>& collectionDelegate() const { return collectionDelegate_; }
    void setDelegate(const std::shared_ptr<CollectionViewDelegate>& d);
    const std::shared_ptr<CollectionViewFlowLayout>& collectionViewLayout() const { return layout_; }
    bool allowsSelection = true;

    // A factory per reuse identifier (a cell class or interface file).
    void registerCellFactory(const std::string& identifier, CellReuseQueue<CollectionViewCell>::Factory factory);
    // A waiting cell, else a new one from the identifier's factory (none without one).
    std::shared_ptr<CollectionViewCell> dequeueReusableCell(const std::string& identifier, const IndexPath&);

    void reloadData();
    int numberOfSections() const;
    int numberOfItemsInSection(int section) const;
    std::shared_ptr<CollectionViewCell> cellForItemAtIndexPath(const IndexPath& p) const;
    std::vector<std::shared_ptr<CollectionViewCell>> visibleCells() const;
    std::vector<IndexPath> indexPathsForVisibleItems() const;
    std::optional<IndexPath> indexPathForItemAtPoint(const Point& p) const;
    std::optional<IndexPath> indexPathForCell(const CollectionViewCell* cell) const;
    std::vector<IndexPath> indexPathsForSelectedItems() const;
    void scrollToItemAtIndexPath(const IndexPath& p, bool animated);

    // The user taps an item: scrolled into view, selected (when the delegate
    // agrees and the cell takes touches) and reported. False otherwise.
    bool tapItem(const IndexPath& p);

protected:
    void contentOffsetDidChange() override { layoutItems(false); }
    Point targetContentOffset(const Point& proposed) const override;

private:
    void layoutItems(bool reload);
    bool itemExists(const IndexPath& p) const;
    std::shared_ptr<CollectionViewDataSource> source() const { return dataSource.lock(); }
    void recycle(const std::shared_ptr<CollectionViewCell>& cell);

    friend class CollectionViewFlowLayout;
    std::shared_ptr<CollectionViewFlowLayout> layout_;
    std::weak_ptr<CollectionViewDelegate> collectionDelegate_;
    CellReuseQueue<CollectionViewCell> reuse_;
    std::vector<int> counts_;
    std::map<IndexPath, std::shared_ptr<CollectionViewCell>> visible_;
    std::optional<IndexPath> selected_;
    bool laidOut_ = false;
    bool inLayout_ = false;
};

}  // namespace platform::ui
