/*
 * Implements target-action dispatch and simulated touches for controls, the per-state look of
 * buttons, and the simple value controls. Control keeps a list of named targets, each tied to an
 * event bit. tap, touchDown/touchUp, Switch::toggle and Slider::slide all end in sendActions,
 * which runs the matching actions. Button keeps its title, colour, image and background in
 * four-slot arrays indexed by ControlState, and its getters fall back to the Normal slot. Each
 * describe builds the state words that describeWith turns into a dump line.
 */
#include "platform/ui/Controls.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/Describe.h"
#include "platform/ui/GestureRecognizers.h"
#include "platform/ui/Image.h"

namespace platform::ui {

// ---- Control ------------------------------------------------------------------

void Control::addTarget(const std::string& name, std::function<void()> action, ControlEvent event) {
    // Appended without a duplicate check: the same name may be registered twice, and actions run
    // in registration order.
    targets_.push_back({name, std::move(action), event});
}

void Control::removeAllTargets() { targets_.clear(); }

// A target matches when its event shares a bit with the asked one; with the single-bit enum values
// this means the same event.
std::vector<std::string> Control::actionNames(ControlEvent event) const {
    std::vector<std::string> names;
    for (const auto& t : targets_)
        if (static_cast<std::uint32_t>(t.event) & static_cast<std::uint32_t>(event)) names.push_back(t.name);
    return names;
}

void Control::sendActions(ControlEvent event) {
    // Copy first: an action may change the targets or close the screen holding this control.
    std::vector<std::function<void()>> actions;
    for (const auto& t : targets_)
        if ((static_cast<std::uint32_t>(t.event) & static_cast<std::uint32_t>(event)) && t.action)
            actions.push_back(t.action);
    // Holds the control alive while the actions run; when the control is not owned by a
    // shared_ptr, lock yields null and nothing is held.
    std::shared_ptr<View> keep = weak_from_this().lock();
    for (auto& a : actions) a();
}

bool Control::tap() {
    if (!enabled_ || !isVisible()) return false;
    // Walks up the superview chain: any ancestor with interaction switched off blocks the tap. A
    // tap sends TouchDown then TouchUpInside without ever setting the highlight.
    for (const View* v = this; v; v = v->superview())
        if (!v->userInteractionEnabled()) return false;
    std::shared_ptr<View> keep = weak_from_this().lock();
    sendActions(ControlEvent::TouchDown);
    sendActions(ControlEvent::TouchUpInside);
    return true;
}

namespace {

// Picks the long-press recognisers out of all the gesture recognisers attached to the view.
std::vector<LongPressGestureRecognizer*> longPresses(const View& view) {
    std::vector<LongPressGestureRecognizer*> found;
    for (const auto& r : view.gestureRecognizers())
        if (auto* press = dynamic_cast<LongPressGestureRecognizer*>(r.get())) found.push_back(press);
    return found;
}

}  // namespace

bool Control::touchDown() {
    // Unlike tap, this uses receivesTouches rather than the visibility check and the ancestor
    // walk.
    if (!enabled_ || !receivesTouches()) return false;
    std::shared_ptr<View> keep = weak_from_this().lock();
    setHighlighted(true);
    sendActions(ControlEvent::TouchDown);
    for (auto* press : longPresses(*this)) press->pressDown();
    return true;
}

bool Control::touchUp() {
    // Only a control left highlighted, normally by touchDown, can take a touch-up.
    if (!highlighted_) return false;
    std::shared_ptr<View> keep = weak_from_this().lock();
    setHighlighted(false);
    bool recognised = false;
    // release is evaluated before the ||, so every recogniser is released even after one has
    // recognised the press.
    for (auto* press : longPresses(*this)) recognised = press->release() || recognised;
    if (!recognised) sendActions(ControlEvent::TouchUpInside);
    return true;
}

std::string Control::styleText() const {
    std::string style = View::styleText();
    // Joins the words with single spaces, with no leading blank before the first.
    auto add = [&style](const std::string& word) { style += (style.empty() ? "" : " ") + word; };
    if (!enabled_) add("disabled");
    if (selected_) add("selected");
    if (highlighted_) add("highlighted");
    // What a tap runs, by name: a user names the control by it (`tap backButtonClicked`).
    for (const auto& name : actionNames()) add("action=" + name);
    return style;
}

// ---- Button -------------------------------------------------------------------

namespace {
// The enum order Normal, Highlighted, Disabled, Selected gives slots 0 to 3, matching the
// four-element arrays.
int slot(ControlState s) { return static_cast<int>(s); }
}  // namespace

void Button::setTitle(const std::string& title, ControlState state) { titles_[slot(state)] = title; }

std::string Button::title(ControlState state) const {
    const std::string& t = titles_[slot(state)];
    // An empty title counts as unset: with Normal "OK" and nothing set for Highlighted,
    // title(Highlighted) returns "OK". For the same reason a state cannot override with an empty
    // title.
    return t.empty() ? titles_[slot(ControlState::Normal)] : t;
}

void Button::setTitleColor(OptColor c, ControlState state) { titleColors_[slot(state)] = c; }

OptColor Button::titleColor(ControlState state) const {
    const OptColor& c = titleColors_[slot(state)];
    return c ? c : titleColors_[slot(ControlState::Normal)];
}

void Button::setImage(std::optional<Image> image, ControlState state) { images_[slot(state)] = std::move(image); }

std::optional<Image> Button::image(ControlState state) const {
    const auto& i = images_[slot(state)];
    return i ? i : images_[slot(ControlState::Normal)];
}

void Button::setBackgroundImage(std::optional<Image> image, ControlState state) {
    backgrounds_[slot(state)] = std::move(image);
}

std::optional<Image> Button::backgroundImage(ControlState state) const {
    const auto& i = backgrounds_[slot(state)];
    return i ? i : backgrounds_[slot(ControlState::Normal)];
}

std::string Button::describe() const {
    std::string state;
    auto add = [&state](const std::string& word) { state += (state.empty() ? "" : " ") + word; };
    // Only the Normal title, with its colour, font and alignment, goes into the line, and only
    // when it is not empty.
    std::string t = title();
    if (!t.empty()) {
        add(quoteText(t));
        add(textStyle(titleColor(), titleFont, titleAlignment));
        if (titleUnderlined) add("underlined");
    }
    // The images set for each state (a state without its own shows the normal one).
    static constexpr std::pair<ControlState, const char*> kStates[] = {
        {ControlState::Normal, ""}, {ControlState::Highlighted, "highlighted-"}, {ControlState::Selected, "selected-"}};
    // Only images set for a state itself are listed, under that state's prefix; the Disabled slot
    // is never shown.
    for (const auto& [s, prefix] : kStates)
        if (const auto& img = images_[slot(s)]) add(std::string(prefix) + "image=" + img->name);
    for (const auto& [s, prefix] : kStates)
        if (const auto& bg = backgrounds_[slot(s)]) add(std::string(prefix) + "background=" + bg->name);
    return describeWith(state);
}

// ---- ActivityIndicatorView ----------------------------------------------------

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorStyle style) : style_(style) {
    // WhiteLarge gets a 37x37 frame, and the other styles get 20x20.
    setFrame(Rect(0, 0, style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20,
                  style == ActivityIndicatorStyle::WhiteLarge ? 37 : 20));
}

void ActivityIndicatorView::startAnimating() {
    animating_ = true;
    // With hidesWhenStopped off, visibility is left alone both here and when stopping.
    if (hidesWhenStopped) setHidden(false);
}

void ActivityIndicatorView::stopAnimating() {
    animating_ = false;
    if (hidesWhenStopped) setHidden(true);
}

std::string ActivityIndicatorView::describe() const {
    // The colour is appended only when one is set, as in "animating color=…".
    return describeWith(std::string(animating_ ? "animating" : "stopped") + (color ? " color=" + color->toString() : ""));
}

// ---- Switch, Slider, ProgressView, PageControl --------------------------------

std::string Switch::describe() const {
    return describeWith(std::string(on ? "on" : "off") + (onTintColor ? " on-tint=" + onTintColor->toString() : ""));
}

void Switch::toggle() {
    // A disabled switch neither flips nor sends ValueChanged.
    if (!enabled()) return;
    on = !on;
    sendActions(ControlEvent::ValueChanged);
}

bool Switch::tap() {
    // The base tap sends TouchDown and TouchUpInside first; the flip and its ValueChanged follow
    // only when that tap was accepted.
    if (!Control::tap()) return false;
    toggle();
    return true;
}

std::string Slider::describe() const {
    return describeWith("value=" + formatNumber(value));
}

void Slider::slide(float v) {
    if (!enabled()) return;
    // NaN is dropped outright, because clamp would pass it through as the value.
    if (std::isnan(v)) return;
    // std::clamp needs lo <= hi, so the bounds are ordered first. With 0..1, slide(1.5) gives 1;
    // with minimum 5 and maximum 2, slide(0) gives 2.
    value = std::clamp(v, std::min(minimumValue, maximumValue), std::max(minimumValue, maximumValue));
    sendActions(ControlEvent::ValueChanged);
}

std::string ProgressView::describe() const { return describeWith("progress=" + formatNumber(progress)); }

std::string PageControl::describe() const {
    // The page is shown 1-based: currentPage 0 of 3 pages reads "page=1/3".
    return describeWith("page=" + std::to_string(currentPage + 1) + "/" + std::to_string(numberOfPages));
}

}  // namespace platform::ui
