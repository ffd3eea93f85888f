#pragma once
// Controls (target-action on control events): buttons, switches, sliders,
// page controls; and the progress and activity indicators.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Image.h"
#include "platform/ui/View.h"

namespace platform::ui {

enum class ControlEvent : std::uint32_t {
    TouchDown = 1u << 0,
    TouchUpInside = 1u << 6,
    ValueChanged = 1u << 12,
    EditingDidBegin = 1u << 16,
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
    virtual bool tap();
    // The user's finger goes down on the control and stays: it is highlighted,
    // TouchDown is sent and the long-press recognisers on it start counting.
    // False when the control is disabled or takes no touches.
    bool touchDown();
    // The finger comes up: the highlight goes and the long-press recognisers
    // end. A press that one of them recognised took the touch (the control's
    // touch is cancelled); otherwise TouchUpInside is sent. False when the
    // control was not held.
    bool touchUp();

protected:
    // The view's look, the control's state flags (disabled, selected,
    // highlighted) and the names of the actions a tap sends ("action=done").
    std::string styleText() const override;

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
    // The title is drawn with a single underline (an attributed title).
    bool titleUnderlined = false;

private:
    ButtonType type_;
    std::string titles_[4];
    OptColor titleColors_[4];
    std::optional<Image> images_[4];
    std::optional<Image> backgrounds_[4];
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

class Switch : public Control {
public:
    using Control::Control;
    std::string kind() const override { return "Switch"; }
    std::string describe() const override;
    bool on = false;
    OptColor onTintColor;
    // The user flips it: changes the value and sends ValueChanged.
    void toggle();
    // A user's tap flips it too (after the touch events).
    bool tap() override;
};

class Slider : public Control {
public:
    using Control::Control;
    std::string kind() const override { return "Slider"; }
    std::string describe() const override;
    float value = 0, minimumValue = 0, maximumValue = 1;
    bool continuous = true;
    std::optional<Image> thumbImage, minimumTrackImage, maximumTrackImage;
    // The user drags it: clamps, sets the value and sends ValueChanged. A whole
    // drag is touchDown (the finger on the thumb), slide, touchUp.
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
