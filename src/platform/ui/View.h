#pragma once
// Views of the headless view model: frame, bounds, colour, visibility,
// subviews, tag, layer. Views record state; nothing is drawn. Subviews are
// owned by their superview (shared), the superview link is non-owning.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Geometry.h"
#include "platform/ui/Layer.h"

namespace platform::ui {

class Window;
class GestureRecognizer;
class ViewController;
class View;

// The next object of the responder chain after a view: the screen whose root
// view it is, else its superview (neither at the top of a tree of its own).
struct Responder {
    View* view = nullptr;
    ViewController* viewController = nullptr;
};

// Autoresizing: which margins and sizes of a view stretch when its superview's
// size changes.
namespace autoresizing {
constexpr std::uint32_t FlexibleLeftMargin = 1u << 0;
constexpr std::uint32_t FlexibleWidth = 1u << 1;
constexpr std::uint32_t FlexibleRightMargin = 1u << 2;
constexpr std::uint32_t FlexibleTopMargin = 1u << 3;
constexpr std::uint32_t FlexibleHeight = 1u << 4;
constexpr std::uint32_t FlexibleBottomMargin = 1u << 5;
}  // namespace autoresizing

class View : public std::enable_shared_from_this<View> {
public:
    View();
    explicit View(const Rect& frame);
    virtual ~View();
    View(const View&) = delete;
    View& operator=(const View&) = delete;

    // The class name shown in screen dumps ("View", "Label", "Button"...).
    virtual std::string kind() const { return "View"; }
    // One line of description for dumps: kind, frame and the view's own state.
    virtual std::string describe() const;

    const Rect& frame() const { return frame_; }
    virtual void setFrame(const Rect& r);
    Rect bounds() const { return Rect(0, 0, frame_.width(), frame_.height()); }
    // A new size for the view about its centre (the bounds' origin is always 0, 0).
    virtual void setBounds(const Rect& r);
    // The transform is kept, not applied: the frame stays as set.
    const AffineTransform& transform() const { return transform_; }
    virtual void setTransform(const AffineTransform& t) { transform_ = t; }
    Point center() const { return {frame_.midX(), frame_.midY()}; }
    void setCenter(const Point& c);

    OptColor backgroundColor() const { return layer_->backgroundColor; }
    void setBackgroundColor(OptColor c) { layer_->backgroundColor = c; }
    bool hidden() const { return hidden_; }
    void setHidden(bool h) { hidden_ = h; }
    double alpha() const { return alpha_; }
    void setAlpha(double a) { alpha_ = a; }
    int tag() const { return tag_; }
    void setTag(int t) { tag_ = t; }
    bool userInteractionEnabled() const { return userInteraction_; }
    void setUserInteractionEnabled(bool b) { userInteraction_ = b; }
    ContentMode contentMode() const { return contentMode_; }
    void setContentMode(ContentMode m) { contentMode_ = m; }
    bool clipsToBounds() const { return layer_->masksToBounds; }
    void setClipsToBounds(bool b) { layer_->masksToBounds = b; }
    // When this view's size changes, each subview with a mask takes its share:
    // the change along an axis is split among the flexible parts (margins and
    // size) in proportion to their current values, equally when they are all 0.
    std::uint32_t autoresizingMask() const { return autoresizing_; }
    void setAutoresizingMask(std::uint32_t m) { autoresizing_ = m; }
    // A name for tests and the host to find the view by ("accessibility identifier").
    const std::string& identifier() const { return identifier_; }
    void setIdentifier(const std::string& id) { identifier_ = id; }
    // The colour the view draws its accents in: a control's highlights, a
    // template image (none: the platform's own).
    OptColor tintColor;

    Layer& layer() { return *layer_; }
    const Layer& layer() const { return *layer_; }

    // Hierarchy.
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }
    View* superview() const { return superview_; }
    void addSubview(std::shared_ptr<View> v);
    void insertSubview(std::shared_ptr<View> v, std::size_t index);
    void insertSubviewBelow(std::shared_ptr<View> v, const View* sibling);
    void insertSubviewAbove(std::shared_ptr<View> v, const View* sibling);
    void removeFromSuperview();
    void bringSubviewToFront(const View* v);
    void sendSubviewToBack(const View* v);
    // Depth-first search of this view and its descendants.
    View* viewWithTag(int tag);
    bool isDescendantOf(const View* ancestor) const;
    // The window this view is in, if any.
    Window* window() const;
    // The responder after this view: its screen (when it is a screen's root
    // view), else its superview.
    Responder nextResponder() const;
    // In a window, and neither it nor an ancestor hidden or transparent.
    bool isVisible() const;
    // The superview that holds this view shared (keeps it alive while moving it).
    std::shared_ptr<View> self() { return shared_from_this(); }

    // Where this view's content starts in its own coordinates (a scroll view's
    // content offset; the origin for other views). Subviews sit in content coordinates.
    virtual Point boundsOrigin() const { return {}; }
    // A point of this view's coordinates in the coordinates of `other` (both in
    // one view tree); with no `other`, in the coordinates of the tree's root.
    Point convertPoint(const Point& p, const View* other) const;

    // Gesture recognisers attached to this view (the view owns them).
    void addGestureRecognizer(std::shared_ptr<GestureRecognizer> recognizer);
    void removeGestureRecognizer(const GestureRecognizer* recognizer);
    const std::vector<std::shared_ptr<GestureRecognizer>>& gestureRecognizers() const { return recognizers_; }
    // Visible and taking touches, and so are all its ancestors.
    bool receivesTouches() const;

    // Editing: the first responder is the view the keyboard types into. Taking
    // the focus asks the view (shouldBeginEditing) and makes the view that had
    // it give it up first (shouldEndEditing, then didEndEditing); the new view
    // then hears didBeginEditing.
    virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    // Ends editing in this view and its subviews.
    void endEditing();

    // Called after the view moved into or out of a window.
    virtual void didMoveToWindow() {}
    virtual void layoutSubviews() {}
    void setNeedsLayout() { layoutSubviews(); }
    void setNeedsDisplay() {}

protected:
    // Editing hooks of text-taking views.
    virtual bool shouldBeginEditing() { return true; }
    virtual void didBeginEditing() {}
    virtual bool shouldEndEditing() { return true; }
    virtual void didEndEditing() {}

    // One dump line: kind, frame, then `state` (the subclass's own state, may be
    // empty), the view's look (`styleText`) and the common flags (transform,
    // identifier, then hidden or else transparent).
    std::string describeWith(const std::string& state) const;
    // The look of the view for its dump line: background colour, tint and an
    // alpha between 0 and 1; subclasses add theirs (a control's flags).
    virtual std::string styleText() const;

private:
    // Where a view added on top of the others goes: the end of the list, unless
    // a window keeps views above everything added to it.
    virtual std::size_t topIndex() const { return subviews_.size(); }
    void setWindowRecursive(Window* w);
    // Whether `v` may become a subview of this view (not null, not this view, not an ancestor).
    bool canAdopt(const View* v) const;
    // Takes `v` out of its superview's list without changing its window.
    static void detach(View* v);
    // Puts `v` (already detached) at `index` and moves it into this view's window.
    void adopt(const std::shared_ptr<View>& v, std::size_t index);
    std::size_t indexOf(const View* v) const;
    // Resizes the subviews that have a mask after this view went from `oldSize`.
    void autoresizeSubviews(const Size& oldSize);
    friend class Window;
    friend class ViewController;

    Rect frame_;
    AffineTransform transform_;
    // The screen whose root view this is (set and cleared by the screen).
    ViewController* owner_ = nullptr;
    std::shared_ptr<Layer> layer_;
    bool hidden_ = false;
    double alpha_ = 1;
    int tag_ = 0;
    bool userInteraction_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::uint32_t autoresizing_ = 0;
    std::string identifier_;
    std::vector<std::shared_ptr<View>> subviews_;
    std::vector<std::shared_ptr<GestureRecognizer>> recognizers_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
};

}  // namespace platform::ui
