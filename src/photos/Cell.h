#pragma once
// A tile of the thumbnail grid, registered under "MY_CELL". The grid shows its
// picture as the cell's background view; `label` and `imageUrlString` are
// carried by the layout but not used.

#include <memory>
#include <string>

#include "platform/ui/CollectionView.h"
#include "platform/ui/ImageView.h"

namespace tovimar {

class Cell : public platform::ui::CollectionViewCell {
public:
    static constexpr const char* kReuseIdentifier = "MY_CELL";
    std::string kind() const override { return "Cell"; }
    std::shared_ptr<platform::ui::ImageView> label;
    std::string imageUrlString;
};

}  // namespace tovimar
