#include "platform/ui/ViewController.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <map>
#include <typeinfo>
#include <vector>

#include <cxxabi.h>

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/Recorder.h"
#include "platform/core/RunLoop.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

namespace platform::ui {

// Declared in Application.cpp: the demangled class name without namespaces.
std::string demangledClassName(const std::type_info& type);

std::string demangledClassName(const std::type_info& type) {
    int status = 0;
    char* raw = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = (status == 0 && raw) ? raw : type.name();
    std::free(raw);
    // Drop namespaces (and enclosing classes), but not inside template arguments.
    std::size_t end = name.find('<');
    std::size_t cut = name.rfind("::", end == std::string::npos ? std::string::npos : end);
    if (cut != std::string::npos) name = name.substr(cut + 2);
    return name;
}

namespace {

// Dismissed screens wait here for their last callback on the next turn. Holding
// them in an environment service (not in the posted call) means that an
// environment closing before that turn lets them go while it is still current.
struct DismissedScreens {
    std::map<std::uint64_t, std::vector<std::shared_ptr<ViewController>>> pending;
    std::uint64_t next = 1;

    static DismissedScreens& current() { return Environment::current().service<DismissedScreens>(); }
    std::uint64_t keep(std::vector<std::shared_ptr<ViewController>> screens) {
        pending[next] = std::move(screens);
        return next++;
    }
    std::vector<std::shared_ptr<ViewController>> take(std::uint64_t id) {
        auto it = pending.find(id);
        if (it == pending.end()) return {};
        auto screens = std::move(it->second);
        pending.erase(it);
        return screens;
    }
};

// Steps that wait until their screen is in front, oldest first. Each knows its
// screen without keeping it, and the presentation it was asked in.
struct StepsWaitingForFront {
    struct Entry {
        std::weak_ptr<ViewController> screen;
        std::uint64_t presentation = 0;
        std::function<void()> step;
    };
    std::deque<Entry> waiting;
    bool running = false;
    bool askedAgain = false;

    static StepsWaitingForFront& current() { return Environment::current().service<StepsWaitingForFront>(); }
    bool waits(const ViewController* screen) const {
        return std::any_of(waiting.begin(), waiting.end(),
                           [screen](const Entry& e) { return e.screen.lock().get() == screen; });
    }
};

// The screen that is first responder of remote-control events.
struct FirstResponderScreen {
    std::weak_ptr<ViewController> screen;
    static FirstResponderScreen& current() { return Environment::current().service<FirstResponderScreen>(); }
};

}  // namespace

bool ViewController::becomeFirstResponder() {
    if (!canBecomeFirstResponder()) return false;
    FirstResponderScreen::current().screen = weak_from_this();
    return true;
}

bool ViewController::resignFirstResponder() {
    auto& slot = FirstResponderScreen::current();
    if (slot.screen.lock().get() == this) slot.screen.reset();
    return true;
}

bool ViewController::isFirstResponder() const { return FirstResponderScreen::current().screen.lock().get() == this; }

std::shared_ptr<ViewController> ViewController::firstResponderScreen() {
    return FirstResponderScreen::current().screen.lock();
}

ViewController::ViewController() = default;

ViewController::ViewController(std::string nibName) : nibName_(std::move(nibName)) {}

ViewController::~ViewController() {
    if (view_ && view_->owner_ == this) view_->owner_ = nullptr;
    // A presented screen that someone else still holds forgets its dead presenter.
    if (presented_ && presented_->presenting_ == this) presented_->presenting_ = nullptr;
    for (auto& c : children_) c->parent_ = nullptr;
}

void ViewController::addChildViewController(std::shared_ptr<ViewController> child) {
    if (!child || child.get() == this || child->parent_ == this) return;
    if (child->parent_) child->removeFromParentViewController();
    child->parent_ = this;
    children_.push_back(std::move(child));
}

void ViewController::removeFromParentViewController() {
    ViewController* parent = parent_;
    if (!parent) return;
    auto keep = weak_from_this().lock();
    parent_ = nullptr;
    auto& list = parent->children_;
    list.erase(std::remove_if(list.begin(), list.end(), [this](const auto& c) { return c.get() == this; }), list.end());
}

NavigationItem& ViewController::navigationItem() {
    if (!navigationItem_) navigationItem_ = std::make_shared<NavigationItem>();
    return *navigationItem_;
}

NavigationController* ViewController::navigationController() const {
    for (ViewController* p = parent_; p; p = p->parent_)
        if (auto* nav = dynamic_cast<NavigationController*>(p)) return nav;
    return nullptr;
}

namespace {

const char* transitionName(ModalTransitionStyle style) {
    switch (style) {
        case ModalTransitionStyle::CoverVertical: return "coverVertical";
        case ModalTransitionStyle::FlipHorizontal: return "flipHorizontal";
        case ModalTransitionStyle::CrossDissolve: return "fade";
        case ModalTransitionStyle::PartialCurl: return "pageCurl";
    }
    return "coverVertical";
}

}  // namespace

void ViewController::recordPresentationTransition(bool dismissing) const {
    const View* v = view_ ? view_.get() : nullptr;
    Window* window = v ? v->window() : nullptr;
    if (!window) return;
    Transition t;
    t.type = transitionName(modalTransitionStyle);
    t.subtype = dismissing ? "dismiss" : "";
    t.duration = 0.3;
    window->layer().setAnimation(t, "presentation");
}

std::string ViewController::className() const { return demangledClassName(typeid(*this)); }

std::shared_ptr<View> ViewController::view() {
    if (!view_) {
        loadView();
        if (!view_) ViewController::loadView();
        viewDidLoad();
    }
    return view_;
}

void ViewController::loadView() {
    auto v = std::make_shared<View>(Screen::mainBounds());
    v->setBackgroundColor(Color::white());
    setView(std::move(v));
}

void ViewController::setView(std::shared_ptr<View> v) {
    if (view_ && view_->owner_ == this) view_->owner_ = nullptr;
    view_ = std::move(v);
    if (view_) view_->owner_ = this;
}

unsigned orientationMask(Orientation o) {
    switch (o) {
        case Orientation::Portrait: return orientation_mask::Portrait;
        case Orientation::PortraitUpsideDown: return orientation_mask::PortraitUpsideDown;
        case Orientation::LandscapeLeft: return orientation_mask::LandscapeLeft;
        case Orientation::LandscapeRight: return orientation_mask::LandscapeRight;
        default: return 0;
    }
}

Orientation ViewController::interfaceOrientation() const { return Device::current().statusBarOrientation(); }

void ViewController::notifyAppearance(bool appearing, bool did, bool animated) {
    if (appearing && !did) {
        appearance_ = Appearance::Appearing;
        viewWillAppear(animated);
    } else if (appearing) {
        appearance_ = Appearance::Appeared;
        visible_ = true;
        viewDidAppear(animated);
    } else if (!did) {
        appearance_ = Appearance::Disappearing;
        viewWillDisappear(animated);
    } else {
        appearance_ = Appearance::Disappeared;
        visible_ = false;
        viewDidDisappear(animated);
    }
    // Children whose views are inside this screen's view hear the same.
    auto children = children_;
    for (auto& c : children)
        if (c->view_ && view_ && c->view_->isDescendantOf(view_.get())) c->notifyAppearance(appearing, did, animated);
    // A screen in front again takes the steps that waited for it.
    if (appearing && did) runStepsInFront();
}

bool ViewController::isSheetOnTablet() const {
    bool sheet = modalPresentationStyle == ModalPresentationStyle::FormSheet ||
                 modalPresentationStyle == ModalPresentationStyle::PageSheet;
    return sheet && Device::current().isPad();
}

bool ViewController::coversPresenter() const {
    if (modalPresentationStyle == ModalPresentationStyle::OverFullScreen ||
        modalPresentationStyle == ModalPresentationStyle::OverCurrentContext)
        return false;
    return !isSheetOnTablet();
}

Rect ViewController::presentedFrame() const {
    Rect screen = Screen::mainBounds();
    if (presenting_ && Device::current().isPad()) {
        if (modalPresentationStyle == ModalPresentationStyle::FormSheet) {
            double w = 540, h = std::min(620.0, screen.height());
            return Rect((screen.width() - w) / 2, (screen.height() - h) / 2, w, h);
        }
        if (modalPresentationStyle == ModalPresentationStyle::PageSheet) {
            double w = std::min(768.0, screen.width());
            return Rect((screen.width() - w) / 2, 0, w, screen.height());
        }
    }
    return screen;
}

ViewController* ViewController::topmostViewController() {
    ViewController* top = this;
    while (top->presented_) top = top->presented_.get();
    return top;
}

ViewController* presentingScreenForView(const View* view) {
    const View* top = nullptr;
    for (const View* v = view; v; v = v->superview()) {
        if (auto responder = v->nextResponder(); responder.viewController) return responder.viewController;
        top = v;
    }
    auto* window = dynamic_cast<const Window*>(top);
    return window ? window->rootViewController().get() : nullptr;
}

namespace {

// The platform refuses a presentation with a warning in the debug log; the
// record shows it too, since the user sees nothing come up.
void refusePresentation(const ViewController& presenter, const ViewController& vc, const std::string& why) {
    debugLog("Warning: Attempt to present %s on %s %s", vc.className().c_str(), presenter.className().c_str(),
             why.c_str());
    platform::record("refused", "present " + vc.className() + " on " + presenter.className() + " " + why);
}

}  // namespace

std::optional<std::string> ViewController::whyCannotPresent() const {
    if (presented_) return "which is already presenting " + presented_->className();
    if (!view_ || !view_->window()) return "whose view is not in the window hierarchy";
    return std::nullopt;
}

void ViewController::presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                                           std::function<void()> completion) {
    if (!vc || vc.get() == this) return;
    if (presented_) {
        refusePresentation(*this, *vc, *whyCannotPresent());
        return;
    }
    if (vc->presenting_ || vc->presented_) {
        refusePresentation(*this, *vc, "while it is already presented");
        return;
    }
    if (auto why = whyCannotPresent()) {
        refusePresentation(*this, *vc, *why);
        return;
    }
    // The interface turns first to an orientation the new screen supports (a
    // sheet on a tablet leaves it to the screen under it); the screens under
    // it are laid out for that turn.
    {
        auto keep = weak_from_this().lock();  // the turn's callbacks may let go of this screen
        if (!vc->isSheetOnTablet()) view_->window()->turnForScreenInFront(*vc);
        if (presented_ || vc->presenting_ || !view_ || !view_->window()) return;  // the turn changed the screens
    }
    presented_ = vc;
    vc->presenting_ = this;
    vc->beingPresented_ = true;
    vc->beingDismissed_ = false;  // a screen closed while covered is presented again
    vc->removedPresenterView_ = false;
    std::uint64_t generation = ++vc->presentGeneration_;
    bool covers =
        vc->coversPresenter() && (appearance_ == Appearance::Appeared || appearance_ == Appearance::Appearing);
    vc->hidPresenter_ = covers;

    std::shared_ptr<View> shown = vc->view();
    shown->setFrame(vc->presentedFrame());
    if (vc->recordsPresentation()) platform::record("present", vc->className());

    if (covers) notifyAppearance(false, false, animated);
    vc->notifyAppearance(true, false, animated);

    // The presented view goes above everything in the presenter's window; a
    // full-screen presentation takes the presenter's view off until dismissal.
    Window* window = view_ ? view_->window() : nullptr;
    if (window && presented_ == vc) {
        window->addSubview(shown);
        if (animated) vc->recordPresentationTransition(false);
        if (vc->coversPresenter() && view_->superview() == window) {
            vc->presenterViewIndex_ = 0;
            for (std::size_t i = 0; i < window->subviews().size(); ++i)
                if (window->subviews()[i] == view_) vc->presenterViewIndex_ = i;
            view_->removeFromSuperview();
            vc->removedPresenterView_ = true;
        }
    }

    std::weak_ptr<int> selfAlive = alive_, vcAlive = vc->alive_;
    ViewController* presented = vc.get();
    RunLoop::main().post([this, selfAlive, vcAlive, presented, generation, covers, animated,
                          completion = std::move(completion)] {
        if (selfAlive.expired()) return;
        bool current = !vcAlive.expired() && presented_.get() == presented &&
                       presented->presentGeneration_ == generation && presented->appearance_ == Appearance::Appearing;
        if (current) {
            presented->beingPresented_ = false;
            presented->notifyAppearance(true, true, animated);
            if (covers && !selfAlive.expired() && appearance_ == Appearance::Disappearing)
                notifyAppearance(false, true, animated);
        }
        if (completion && !selfAlive.expired()) completion();
    });
}

void ViewController::dismissViewController(bool animated, std::function<void()> completion) {
    ViewController* presenter = presented_ ? this : presenting_;
    // A screen shown inside another (a page, a pushed screen) closes its container.
    if (!presenter && parent_) {
        parent_->dismissViewController(animated, std::move(completion));
        return;
    }
    if (!presenter) {
        debugLog("Warning: %s presents nothing and is not presented; nothing to dismiss", className().c_str());
        return;
    }
    presenter->dismissPresented(animated, std::move(completion));
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion) {
    std::shared_ptr<ViewController> first = presented_;
    if (!first) return;
    // The dismissed screen and every screen above it, bottom first.
    std::vector<std::shared_ptr<ViewController>> chain;
    for (auto c = first; c; c = c->presented_) chain.push_back(c);

    // The window the chain is shown in: the topmost screen's view is the one on it.
    Window* window = nullptr;
    for (auto it = chain.rbegin(); it != chain.rend() && !window; ++it)
        if ((*it)->view_) window = (*it)->view_->window();
    if (!window && view_) window = view_->window();
    bool presenterReturns =
        first->hidPresenter_ && (appearance_ == Appearance::Disappeared || appearance_ == Appearance::Disappearing);

    // Screens on screen hear that they go, topmost first.
    std::vector<std::shared_ptr<ViewController>> leaving;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        auto& c = *it;
        c->beingDismissed_ = true;
        if (c->recordsPresentation()) platform::record("dismiss", c->className());
        if (c->appearance_ == Appearance::Appeared || c->appearance_ == Appearance::Appearing) {
            leaving.push_back(c);
            c->notifyAppearance(false, false, animated);
        }
    }
    // The screens leave the presentation stack at once, so the presenter may present again.
    if (presented_ == first) presented_.reset();
    for (auto& c : chain) {
        c->presenting_ = nullptr;
        c->presented_.reset();
    }
    if (presenterReturns) notifyAppearance(true, false, animated);

    // Views: the presenter's view goes back where it sat; the dismissed views
    // leave the window.
    if (window && animated) first->recordPresentationTransition(true);
    if (window) {
        if (first->removedPresenterView_ && view_ && !view_->superview())
            window->insertSubview(view_, first->presenterViewIndex_);
        for (auto& c : chain)
            if (c->view_ && c->view_->superview() == window) c->view_->removeFromSuperview();
    }
    first->removedPresenterView_ = false;
    first->hidPresenter_ = false;
    std::weak_ptr<int> selfAlive = alive_;
    // The screen now in front decides the orientation; the screens under it are laid out for it.
    if (window && window->rootViewController()) {
        auto root = window->rootViewController();
        window->turnForScreenInFront(*root->topmostViewController());
    }
    std::uint64_t kept = DismissedScreens::current().keep(std::move(leaving));
    RunLoop::main().post([this, selfAlive, kept, presenterReturns, animated, completion = std::move(completion)] {
        auto leaving = DismissedScreens::current().take(kept);
        for (auto& c : leaving) {
            c->beingDismissed_ = false;
            if (c->appearance_ == Appearance::Disappearing) c->notifyAppearance(false, true, animated);
        }
        if (!selfAlive.expired()) {
            if (presenterReturns && appearance_ == Appearance::Appearing) notifyAppearance(true, true, animated);
            if (completion && !selfAlive.expired()) completion();
        }
        // A cover that left its presenter on screen brings no appearance: the
        // steps that waited under it are looked at here.
        runStepsInFront();
    });
}

bool ViewController::isInStack() const {
    for (const ViewController* s = this; s; s = s->parent_)
        if (s->presenting_ || s->presented_ || (s->view_ && s->view_->window())) return true;
    return false;
}

bool ViewController::isInFront() const {
    if (!view_ || !view_->window() || beingDismissed_) return false;
    for (const ViewController* s = this; s; s = s->parent_)
        if (s->presented_) return false;
    const auto& alerts = Application::shared().visibleAlerts();
    return std::none_of(alerts.begin(), alerts.end(), [](const auto& a) { return a->awaitsAnswer(); });
}

void ViewController::whenInFront(std::function<void()> step) {
    if (!step) return;
    auto& steps = StepsWaitingForFront::current();
    if (isInFront() && !steps.waits(this)) {
        step();
        return;
    }
    // A screen out of every stack (closed already) never comes in front again.
    if (!isInStack()) {
        debugLog("%s has closed: a step it was to take when in front is dropped", className().c_str());
        return;
    }
    steps.waiting.push_back({weak_from_this(), presentGeneration_, std::move(step)});
    // In front already, behind a step of its own that waits: they run in order.
    if (isInFront()) runStepsInFront();
}

void ViewController::presentWhenInFront(std::shared_ptr<ViewController> vc, bool animated,
                                        std::function<void()> completion) {
    whenInFront([this, vc = std::move(vc), animated, completion = std::move(completion)]() mutable {
        presentViewController(std::move(vc), animated, std::move(completion));
    });
}

void ViewController::dismissWhenInFront(bool animated, std::function<void()> completion) {
    whenInFront([this, animated, completion = std::move(completion)]() mutable {
        dismissViewController(animated, std::move(completion));
    });
}

void ViewController::runStepsInFront() {
    auto& steps = StepsWaitingForFront::current();
    // A step that brings another screen in front asks again: the outer run goes on.
    if (steps.running) {
        steps.askedAgain = true;
        return;
    }
    steps.running = true;
    do {
        steps.askedAgain = false;
        for (std::size_t i = 0; i < steps.waiting.size();) {
            auto screen = steps.waiting[i].screen.lock();
            if (!screen || screen->presentGeneration_ != steps.waiting[i].presentation || !screen->isInStack()) {
                steps.waiting.erase(steps.waiting.begin() + static_cast<std::ptrdiff_t>(i));
                continue;
            }
            // A screen's steps keep their order: a later one waits behind an earlier one.
            bool earlierWaits = false;
            for (std::size_t j = 0; j < i && !earlierWaits; ++j)
                earlierWaits = steps.waiting[j].screen.lock() == screen;
            if (earlierWaits || !screen->isInFront()) {
                ++i;
                continue;
            }
            auto step = std::move(steps.waiting[i].step);
            steps.waiting.erase(steps.waiting.begin() + static_cast<std::ptrdiff_t>(i));
            step();
            // What the step did may have covered or uncovered any screen: look again from the start.
            i = 0;
        }
    } while (steps.askedAgain);
    steps.running = false;
}

void ViewController::rotateChain(Orientation from, Orientation to) {
    const double duration = 0.3;
    std::vector<std::shared_ptr<ViewController>> chain;
    if (auto self = weak_from_this().lock()) chain.push_back(self);
    std::vector<ViewController*> screens{this};
    for (auto c = presented_; c; c = c->presented_) {
        chain.push_back(c);  // keeps every screen alive through the callbacks
        screens.push_back(c.get());
    }
    for (auto* c : screens) c->willRotateToInterfaceOrientation(to, duration);
    for (auto* c : screens) {
        if (!c->view_) continue;
        // Full-screen views follow the screen; sheets are placed again on it.
        bool isRoot = c == this && !presenting_;
        if (isRoot || c->presenting_) c->view_->setFrame(c->presentedFrame());
        c->view_->layoutSubviews();
    }
    for (auto* c : screens) c->willAnimateRotationToInterfaceOrientation(to, duration);
    for (auto* c : screens) c->didRotateFromInterfaceOrientation(from);
}

}  // namespace platform::ui
