#include "platform/ui/Window.h"

#include <algorithm>

#include "platform/core/Environment.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"
#include "platform/services/Device.h"
#include "platform/ui/Application.h"

namespace platform::ui {

// ---- Screen -------------------------------------------------------------------

namespace {
constexpr double kStatusBarHeight = 20;
}  // namespace

Rect Screen::mainBounds() {
    const Device& d = Device::current();
    return Rect(0, 0, d.screenWidth(), d.screenHeight());
}

Rect Screen::applicationFrame() {
    Rect b = mainBounds();
    if (Application::shared().isStatusBarHidden()) return b;
    return Rect(0, kStatusBarHeight, b.width(), b.height() - kStatusBarHeight);
}

double Screen::scale() { return Device::current().scale(); }

Size Screen::preferredModeSize() {
    const Device& d = Device::current();
    return {d.pixelWidth(), d.pixelHeight()};
}

float Screen::brightness() { return Device::current().brightness(); }

void Screen::setBrightness(float b) { Device::current().setBrightness(b < 0 ? 0 : (b > 1 ? 1 : b)); }

// ---- Window -------------------------------------------------------------------

Window::Window(const Rect& frame) : View(frame) {
    window_ = this;
    if (!Environment::hasCurrent()) return;
    Device& device = Device::current();
    interfaceOrientation_ = device.statusBarOrientation();
    // The device keeps its observers for good: the window is reached only while alive.
    std::weak_ptr<int> alive = alive_;
    device.addOrientationObserver([this, alive](Orientation, Orientation) {
        if (alive.expired()) return;
        Device& device = Device::current();
        // Every turn of the device, flat ones included, is an autorotation
        // check of the screen on top: it is asked whether it turns.
        std::shared_ptr<ViewController> asked;
        if (root_) asked = root_->topmostViewController()->weak_from_this().lock();
        bool turns = !asked || asked->shouldAutorotate();
        if (alive.expired()) return;
        Orientation next = device.statusBarOrientation();
        if (next == interfaceOrientation_) return;  // flat or unchanged: the interface stays
        // When the screen on top (a screen presented in front of the root
        // included) does not turn to the new orientation, the interface (and
        // the status bar) stay as they were.
        if (asked && !(turns && (asked->supportedInterfaceOrientations() & orientationMask(next)))) {
            device.setStatusBarOrientation(interfaceOrientation_);
            return;
        }
        handleRotation(interfaceOrientation_, next);
    });
}

Window::~Window() {
    // Views that outlive the window leave it now, while its state is still whole.
    firstResponder_ = nullptr;
    for (auto& v : subviews()) v->setWindowRecursive(nullptr);
}

void Window::setRootViewController(std::shared_ptr<ViewController> vc) {
    if (vc == root_) return;
    std::shared_ptr<ViewController> old = std::move(root_);
    root_ = vc;
    if (old) {
        bool wasOnScreen = old->appearance() == ViewController::Appearance::Appeared ||
                           old->appearance() == ViewController::Appearance::Appearing;
        if (wasOnScreen) old->notifyAppearance(false, false, false);
        if (auto* v = old->viewIfLoaded(); v && v->superview() == this) v->removeFromSuperview();
        if (wasOnScreen) old->notifyAppearance(false, true, false);
    }
    if (!vc) return;
    auto v = vc->view();
    v->setFrame(vc->presentedFrame());
    addSubview(v);
    if (visible_) rootAppears();
}

void Window::rootAppears() {
    if (!root_ || root_->appearance() != ViewController::Appearance::Disappeared) return;
    root_->notifyAppearance(true, false, false);
    std::weak_ptr<int> alive = alive_;
    std::weak_ptr<ViewController> rootRef = root_;
    RunLoop::main().post([this, alive, rootRef] {
        auto root = rootRef.lock();
        if (alive.expired() || !root || root != root_) return;
        if (root->appearance() == ViewController::Appearance::Appearing) root->notifyAppearance(true, true, false);
    });
}

void Window::makeKeyAndVisible() {
    visible_ = true;
    setHidden(false);
    Application& app = Application::shared();
    if (auto self = std::dynamic_pointer_cast<Window>(weak_from_this().lock())) {
        bool known = false;
        for (const auto& w : app.windows())
            if (w == self) known = true;
        if (!known) app.addWindow(self);
    }
    app.setKeyWindow(this);
    rootAppears();
}

void Window::addAboveScreens(std::shared_ptr<View> v) {
    if (!canAdopt(v.get())) return;
    detach(v.get());
    adopt(v, subviews_.size());
    std::erase_if(aboveScreens_, [](const std::weak_ptr<View>& w) { return w.expired(); });
    if (!isAboveScreens(v.get())) aboveScreens_.push_back(v);
}

bool Window::isAboveScreens(const View* v) const {
    if (!v || v->superview() != this) return false;
    return std::any_of(aboveScreens_.begin(), aboveScreens_.end(),
                       [v](const std::weak_ptr<View>& w) { return w.lock().get() == v; });
}

std::size_t Window::topIndex() const {
    // A view kept above that has left the window is an ordinary view from then on.
    std::erase_if(aboveScreens_, [this](const std::weak_ptr<View>& w) {
        auto v = w.lock();
        return !v || v->superview() != this;
    });
    for (std::size_t i = 0; i < subviews_.size(); ++i)
        if (isAboveScreens(subviews_[i].get())) return i;
    return subviews_.size();
}

bool Window::isKeyWindow() const { return Application::shared().keyWindow() == this; }

void Window::turnForScreenInFront(const ViewController& front) {
    const unsigned supported = front.supportedInterfaceOrientations();
    const Orientation device = Device::current().orientation();
    // The autorotation check is asked only when the device stands otherwise than the interface.
    const bool deviceDiffers = orientationMask(device) != 0 && device != interfaceOrientation_;
    Orientation to = interfaceOrientation_;
    if (deviceDiffers && (supported & orientationMask(device)) && front.shouldAutorotate()) {
        to = device;
    } else if (!(supported & orientationMask(interfaceOrientation_))) {
        for (Orientation o : {Orientation::Portrait, Orientation::LandscapeLeft, Orientation::LandscapeRight,
                              Orientation::PortraitUpsideDown})
            if (supported & orientationMask(o)) {
                to = o;
                break;
            }
    }
    if (to != interfaceOrientation_) handleRotation(interfaceOrientation_, to);
}

void Window::handleRotation(Orientation from, Orientation to) {
    interfaceOrientation_ = to;
    Device& device = Device::current();
    // A rotation asked for directly (not through the device) still turns the interface.
    if (device.statusBarOrientation() != to && to != Orientation::Unknown && to != Orientation::FaceUp &&
        to != Orientation::FaceDown)
        device.setStatusBarOrientation(to);
    setFrame(Screen::mainBounds());
    if (root_) {
        auto root = root_;  // the callbacks may replace the root
        root->rotateChain(from, to);
    }
    NotificationCenter::defaultCenter().post(kApplicationDidChangeStatusBarOrientationNotification);
}

}  // namespace platform::ui
