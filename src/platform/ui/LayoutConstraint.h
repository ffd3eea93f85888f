#pragma once
// Layout constraints as interface files give them: a constraint on one view's
// height (or width) with an identifier, found among the view's constraints by
// that identifier; changing its constant resizes the view at once (the view
// model has no layout pass). Views that carry constraints keep them here.

#include <memory>
#include <string>
#include <vector>

#include "platform/ui/ImageView.h"

namespace platform::ui {

class LayoutConstraint {
public:
    enum class Attribute { Height, Width };
    static std::shared_ptr<LayoutConstraint> height(std::string identifier, double constant);
    static std::shared_ptr<LayoutConstraint> width(std::string identifier, double constant);

    std::string identifier;
    Attribute attribute = Attribute::Height;
    double constant() const { return constant_; }
    // The new constant; the view it is on takes it as its height (or width).
    void setConstant(double value);

private:
    friend class ConstraintList;
    double constant_ = 0;
    View* item_ = nullptr;  // the view that holds the constraint
};

// The constraints a view holds.
class ConstraintList {
public:
    explicit ConstraintList(View& owner) : owner_(owner) {}
    void add(std::shared_ptr<LayoutConstraint> c);
    const std::vector<std::shared_ptr<LayoutConstraint>>& all() const { return constraints_; }
    // The last constraint with this identifier, or none.
    std::shared_ptr<LayoutConstraint> withIdentifier(const std::string& identifier) const;

private:
    View& owner_;
    std::vector<std::shared_ptr<LayoutConstraint>> constraints_;
};

// An image view with constraints (a picture whose height the cell sets).
class ConstrainedImageView : public ImageView {
public:
    using ImageView::ImageView;
    void addConstraint(std::shared_ptr<LayoutConstraint> c) { constraints_.add(std::move(c)); }
    const ConstraintList& constraints() const { return constraints_; }

private:
    ConstraintList constraints_{*this};
};

}  // namespace platform::ui
