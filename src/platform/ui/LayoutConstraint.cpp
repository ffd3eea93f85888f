/*
 * A constraint is created by a factory and attached by ConstraintList::add(), which records the
 * owning view and applies the constant at once. From then on, every setConstant() rewrites that
 * view's frame, keeping its origin and its other dimension.
 */
#include "platform/ui/LayoutConstraint.h"

namespace platform::ui {

std::shared_ptr<LayoutConstraint> LayoutConstraint::height(std::string identifier, double constant) {
    auto c = std::make_shared<LayoutConstraint>();
    c->identifier = std::move(identifier);
    c->constant_ = constant;
    return c;
}

std::shared_ptr<LayoutConstraint> LayoutConstraint::width(std::string identifier, double constant) {
    // A width constraint is built as a height constraint and then has its attribute switched.
    auto c = height(std::move(identifier), constant);
    c->attribute = Attribute::Width;
    return c;
}

void LayoutConstraint::setConstant(double value) {
    constant_ = value;
    // A constraint that is not yet attached only stores the value.
    if (!item_) return;
    Rect f = item_->frame();
    if (attribute == Attribute::Height)
        item_->setFrame(Rect(f.x(), f.y(), f.width(), value));
    else
        item_->setFrame(Rect(f.x(), f.y(), value, f.height()));
}

void ConstraintList::add(std::shared_ptr<LayoutConstraint> c) {
    if (!c) return;
    c->item_ = &owner_;
    // Re-applying the stored constant resizes the owner the moment the constraint is added.
    c->setConstant(c->constant_);
    constraints_.push_back(std::move(c));
}

std::shared_ptr<LayoutConstraint> ConstraintList::withIdentifier(const std::string& identifier) const {
    // The search runs from the end, so the most recently added constraint with a given identifier
    // wins.
    for (auto it = constraints_.rbegin(); it != constraints_.rend(); ++it)
        if ((*it)->identifier == identifier) return *it;
    return nullptr;
}

}  // namespace platform::ui
