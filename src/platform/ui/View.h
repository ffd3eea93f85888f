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
    // In a window, and neither it nor an ancestor hidden or transparent.
    bool isVisible() const;
    // The superview that holds this view shared (keeps it alive while moving it).
    std::shared_ptr<View> self() { return shared_from_this(); }

    // Editing: the first responder is the view the keyboard types into.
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
    // One dump line: kind, frame, then `state` (the subclass's own state, may be
    // empty) and the common flags (identifier, hidden, transparent).
    std::string describeWith(const std::string& state) const;

private:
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

    Rect frame_;
    std::shared_ptr<Layer> layer_;
    bool hidden_ = false;
    double alpha_ = 1;
    int tag_ = 0;
    bool userInteraction_ = true;
    ContentMode contentMode_ = ContentMode::ScaleToFill;
    std::uint32_t autoresizing_ = 0;
    std::string identifier_;
    std::vector<std::shared_ptr<View>> subviews_;
    View* superview_ = nullptr;
    Window* window_ = nullptr;
};

// An image: from the bundle by name, from a file, or from bytes. Its size is the
// natural size in points (pixels divided by the @2x/@3x scale of its file name).
struct Image {
    std::string name;   // bundle name or file name
    std::string path;   // the file, when it came from one
    Size size;
    double scale = 1;
    std::shared_ptr<const std::string> data;  // encoded bytes when made from data

    // Looks the name up in the bundle root, then in www/; tries name@2x and @3x
    // variants of a name without them. No value when no such image exists.
    static std::optional<Image> named(const std::string& name);
    static std::optional<Image> fromFile(const std::string& path);
    // Decodes the size of PNG, JPEG, GIF or BMP bytes; no value when they are not an image.
    static std::optional<Image> fromData(const std::string& bytes, double scale = 1);
};

class Label : public View {
public:
    using View::View;
    std::string kind() const override { return "Label"; }
    std::string describe() const override;
    std::string text;
    Font font = Font::system(17);
    OptColor textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Natural;
    int numberOfLines = 1;
    bool adjustsFontSizeToFitWidth = false;
};

enum class ControlEvent : std::uint32_t {
    TouchDown = 1u << 0,
    TouchUpInside = 1u << 6,
    ValueChanged = 1u << 12,
    EditingChanged = 1u << 17,
    EditingDidEnd = 1u << 18,
    EditingDidEndOnExit = 1u << 19,
};

enum class ControlState { Normal, Highlighted, Disabled, Selected };

class Control : public View {
public:
    using View::View;
    std::string kind() const override { return "Control"; }
    bool enabled() const { return enabled_; }
    void setEnabled(bool b) { enabled_ = b; }
    bool selected() const { return selected_; }
    void setSelected(bool b) { selected_ = b; }
    bool highlighted() const { return highlighted_; }
    void setHighlighted(bool b) { highlighted_ = b; }

    // Target-action: `name` is the action's selector name (observable in tests).
    void addTarget(const std::string& name, std::function<void()> action,
                   ControlEvent event = ControlEvent::TouchUpInside);
    void removeAllTargets();
    std::vector<std::string> actionNames(ControlEvent event = ControlEvent::TouchUpInside) const;
    // Runs every action registered for the event (as the platform does for a touch).
    void sendActions(ControlEvent event);
    // A user's tap: only when the control is enabled, visible and takes touches.
    // Returns whether the actions ran.
    bool tap();

private:
    struct Target {
        std::string name;
        std::function<void()> action;
        ControlEvent event;
    };
    std::vector<Target> targets_;
    bool enabled_ = true;
    bool selected_ = false;
    bool highlighted_ = false;
};

enum class ButtonType { Custom, System, InfoLight, ContactAdd };

class Button : public Control {
public:
    explicit Button(ButtonType type = ButtonType::Custom) : type_(type) {}
    static std::shared_ptr<Button> withType(ButtonType type) { return std::make_shared<Button>(type); }
    std::string kind() const override { return "Button"; }
    std::string describe() const override;
    ButtonType buttonType() const { return type_; }

    void setTitle(const std::string& title, ControlState state = ControlState::Normal);
    std::string title(ControlState state = ControlState::Normal) const;
    void setTitleColor(OptColor c, ControlState state = ControlState::Normal);
    OptColor titleColor(ControlState state = ControlState::Normal) const;
    void setImage(std::optional<Image> image, ControlState state = ControlState::Normal);
    std::optional<Image> image(ControlState state = ControlState::Normal) const;
    void setBackgroundImage(std::optional<Image> image, ControlState state = ControlState::Normal);
    std::optional<Image> backgroundImage(ControlState state = ControlState::Normal) const;
    Font titleFont = Font::system(15);
    TextAlignment titleAlignment = TextAlignment::Center;
    EdgeInsets contentEdgeInsets;
    EdgeInsets imageEdgeInsets;
    EdgeInsets titleEdgeInsets;

private:
    ButtonType type_;
    std::string titles_[4];
    OptColor titleColors_[4];
    std::optional<Image> images_[4];
    std::optional<Image> backgrounds_[4];
};

class ImageView : public View {
public:
    using View::View;
    explicit ImageView(std::optional<Image> image);
    std::string kind() const override { return "ImageView"; }
    std::string describe() const override;
    const std::optional<Image>& image() const { return image_; }
    void setImage(std::optional<Image> image) { image_ = std::move(image); }
    // Sizes the frame to the image's natural size, keeping the origin.
    void sizeToFit();
    // Asynchronous loads from a URL record the address here.
    std::string imageUrl;

private:
    std::optional<Image> image_;
};

enum class ActivityIndicatorStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
public:
    explicit ActivityIndicatorView(ActivityIndicatorStyle style = ActivityIndicatorStyle::White);
    std::string kind() const override { return "ActivityIndicator"; }
    std::string describe() const override;
    ActivityIndicatorStyle style() const { return style_; }
    // Starting shows the spinner; stopping hides it when hidesWhenStopped is set.
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return animating_; }
    bool hidesWhenStopped = true;
    OptColor color;

private:
    ActivityIndicatorStyle style_;
    bool animating_ = false;
};

class TextField : public Control {
public:
    using Control::Control;
    std::string kind() const override { return "TextField"; }
    std::string describe() const override;
    bool canBecomeFirstResponder() const override { return enabled(); }
    std::string text;
    std::string placeholder;
    bool secureTextEntry = false;
    Font font = Font::system(17);
    OptColor textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Natural;
    int keyboardType = 0;
    int returnKeyType = 0;
    // The user types: replaces the text and sends EditingChanged.
    void type(const std::string& newText);
    // Optional hook asked before a typed change is accepted.
    std::function<bool(const std::string& newText)> shouldChange;
    // Return key: EditingDidEndOnExit; the hook answers whether to end editing.
    std::function<bool()> shouldReturn;
    void pressReturn();
};

class TextView : public View {
public:
    using View::View;
    std::string kind() const override { return "TextView"; }
    std::string describe() const override;
    bool canBecomeFirstResponder() const override { return editable; }
    std::string text;
    Font font = Font::system(12);
    OptColor textColor = Color::black();
    TextAlignment textAlignment = TextAlignment::Natural;
    bool editable = true;
    bool selectable = true;
    bool scrollEnabled = true;
    std::uint32_t dataDetectorTypes = 0;
};

class ScrollView : public View {
public:
    using View::View;
    std::string kind() const override { return "ScrollView"; }
    Size contentSize;
    Point contentOffset;
    EdgeInsets contentInset;
    bool bounces = true;
    bool pagingEnabled = false;
    bool scrollEnabled = true;
    bool showsHorizontalScrollIndicator = true;
    bool showsVerticalScrollIndicator = true;
    double zoomScale = 1, minimumZoomScale = 1, maximumZoomScale = 1;
    // Called after the offset changes by a user's scroll (see scrollTo).
    std::function<void()> onScroll;
    void scrollTo(const Point& offset);
};

class Switch : public Control {
public:
    using Control::Control;
    std::string kind() const override { return "Switch"; }
    std::string describe() const override;
    bool on = false;
    OptColor onTintColor;
    // The user flips it: changes the value and sends ValueChanged.
    void toggle();
};

class Slider : public Control {
public:
    using Control::Control;
    std::string kind() const override { return "Slider"; }
    std::string describe() const override;
    float value = 0, minimumValue = 0, maximumValue = 1;
    bool continuous = true;
    // The user drags it: clamps, sets the value and sends ValueChanged.
    void slide(float v);
};

class ProgressView : public View {
public:
    using View::View;
    std::string kind() const override { return "ProgressView"; }
    std::string describe() const override;
    float progress = 0;
};

class PageControl : public Control {
public:
    using Control::Control;
    std::string kind() const override { return "PageControl"; }
    std::string describe() const override;
    int numberOfPages = 0;
    int currentPage = 0;
    bool hidesForSinglePage = false;
};

}  // namespace platform::ui
