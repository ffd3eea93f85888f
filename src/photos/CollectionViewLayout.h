#pragma once
// The thumbnail grid's layout: a vertical flow of 70 x 70 tiles with insets
// 60 (top), 10, 20 and 10 and spacings of 10, laid out again on every change of
// bounds. A drag comes to rest with the tile nearest the middle of the view
// (across) centred: the first of equally near tiles wins, and with no tile in
// view the resting offset stays as proposed.

#include "platform/ui/CollectionView.h"

namespace tovimar {

class CollectionViewLayout : public platform::ui::CollectionViewFlowLayout {
public:
    CollectionViewLayout();
    bool shouldInvalidateLayoutForBoundsChange(const platform::ui::Rect&) const override { return true; }
    platform::ui::Point targetContentOffsetForProposedContentOffset(const platform::ui::Point& proposed) const override;
};

}  // namespace tovimar
