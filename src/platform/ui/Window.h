#pragma once
// The window and the main screen. The window holds the root screen's view and
// the views of screens presented over it; it follows the device's rotation.

#include <memory>
#include <vector>

#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

namespace platform::ui {

class Screen {
public:
    // Bounds in points for the current interface orientation.
    static Rect mainBounds();
    // The application frame: the bounds less the status bar (20 points) unless hidden.
    static Rect applicationFrame();
    static double scale();
    // The preferred display mode's size in pixels (portrait).
    static Size preferredModeSize();
    static float brightness();
    static void setBrightness(float b);
};

class Window : public View {
public:
    explicit Window(const Rect& frame);
    ~Window() override;
    std::string kind() const override { return "Window"; }

    const std::shared_ptr<ViewController>& rootViewController() const { return root_; }
    void setRootViewController(std::shared_ptr<ViewController> vc);
    void makeKeyAndVisible();
    bool isKeyWindow() const;
    bool autoresizesSubviews = true;

    // The first responder inside this window (the view the keyboard types into).
    View* firstResponder() const { return firstResponder_; }
    void setFirstResponder(View* v) { firstResponder_ = v; }

    // Device rotation: resizes the root view to the screen and runs the rotation
    // callbacks of the root screen and the screens it presents.
    void handleRotation(Orientation from, Orientation to);
    // At a presentation or a dismissal: the interface turns to an orientation
    // that `front`, the screen now coming in front, supports (the device's when
    // that screen turns to it, else the present one when it supports it, else
    // the first it supports, portrait first), and the screens of the chain are
    // laid out for it.
    void turnForScreenInFront(const ViewController& front);
    Orientation interfaceOrientation() const { return interfaceOrientation_; }

    // Expires when the window is destroyed (lets others hold it without owning it).
    std::weak_ptr<void> aliveToken() const { return alive_; }

    // Adds `v` to the window above everything else, the root screen's view and
    // the views of the screens presented over it, as the device keeps a panel
    // in a window level of its own: a screen presented later, a popover or a
    // view added to the window later goes under it, and no screen's closing
    // takes it along. It stays until it is removed from its superview.
    void addAboveScreens(std::shared_ptr<View> v);
    // Whether `v` is one of those views, in the window now.
    bool isAboveScreens(const View* v) const;

private:
    void rootAppears();
    std::size_t topIndex() const override;
    mutable std::vector<std::weak_ptr<View>> aboveScreens_;

    std::shared_ptr<ViewController> root_;
    View* firstResponder_ = nullptr;
    Orientation interfaceOrientation_ = Orientation::Portrait;
    bool visible_ = false;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform::ui
