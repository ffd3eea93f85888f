/*
 * Sets the thumbnail grid's fixed tile size, insets and spacings, and chooses where a drag comes
 * to rest so that the tile nearest the view's horizontal middle ends up centred.
 */
#include "photos/CollectionViewLayout.h"

#include <cmath>

namespace tovimar {

using namespace platform::ui;

CollectionViewLayout::CollectionViewLayout() {
    itemSize = {70, 70};
    scrollDirection = CollectionViewScrollDirection::Vertical;
    sectionInset = EdgeInsets{60, 10, 20, 10};
    minimumLineSpacing = 10;
    minimumInteritemSpacing = 10;
}

Point CollectionViewLayout::targetContentOffsetForProposedContentOffset(const Point& proposed) const {
    CollectionView* view = collectionView();
    if (!view) return proposed;
    const Rect bounds = view->bounds();
    const double reference = proposed.x + bounds.width() / 2;
    const auto attributes = layoutAttributesForElementsInRect(Rect(proposed.x, 0, bounds.width(), bounds.height()));
    const CollectionViewLayoutAttributes* best = nullptr;
    for (const auto& a : attributes)
        if (!best || std::fabs(a.center().x - reference) < std::fabs(best->center().x - reference)) best = &a;
    if (!best) return proposed;
    // Only x moves, by the tile's distance from the middle: with proposed x = 0, width 320
    // (reference 160) and the best tile centred at 180, the offset becomes 20; y is kept.
    return {proposed.x + best->center().x - reference, proposed.y};
}

}  // namespace tovimar
