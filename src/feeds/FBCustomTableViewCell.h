#pragma once
// A row of the page feed, as its layout file lays it out: the page's picture,
// the author, the post text, the post's picture (with its height constraint
// "heightConst") and the load-more text of the last row. The cell sizes
// itself to its texts and picture.

#include <memory>
#include <string>

#include "platform/ui/LayoutConstraint.h"
#include "platform/ui/TableView.h"

namespace tovimar {

class FBCustomTableViewCell : public platform::ui::TableViewCell {
public:
    FBCustomTableViewCell(std::string reuseIdentifier, double width);
    double fittingHeight(double width) const override;
    // Places the text and the picture under it for a row `width` points wide.
    void layoutContents(double width);

    std::shared_ptr<platform::ui::Label> nameLabel, descriptionsLabel, loadMoreLabel;
    std::shared_ptr<platform::ui::ConstrainedImageView> imageV;
    std::shared_ptr<platform::ui::ImageView> profilePicImgV;

private:
    double textHeight(double width) const;
};

}  // namespace tovimar
