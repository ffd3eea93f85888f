#pragma once
// View controllers: a view loaded on first use, appearance callbacks, rotation
// callbacks and modal presentation. A presented controller is owned by its
// presenter (the presentation stack); the back link is non-owning.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Device.h"
#include "platform/ui/View.h"

namespace platform::ui {

class NavigationController;
class NavigationItem;

// Over-current-context and over-full-screen presentations leave the presenter on screen.
enum class ModalPresentationStyle { FullScreen, PageSheet, FormSheet, CurrentContext, OverFullScreen, OverCurrentContext };
enum class ModalTransitionStyle { CoverVertical, FlipHorizontal, CrossDissolve, PartialCurl };

// Orientation masks for supportedInterfaceOrientations.
namespace orientation_mask {
constexpr unsigned Portrait = 1u << 1;
constexpr unsigned PortraitUpsideDown = 1u << 2;
constexpr unsigned LandscapeLeft = 1u << 3;
constexpr unsigned LandscapeRight = 1u << 4;
constexpr unsigned Landscape = LandscapeLeft | LandscapeRight;
constexpr unsigned All = Portrait | PortraitUpsideDown | Landscape;
constexpr unsigned AllButUpsideDown = Portrait | Landscape;
}  // namespace orientation_mask

// The mask bit of one interface orientation (0 for flat and unknown ones).
unsigned orientationMask(Orientation o);

class ViewController;
// The screen that presents what is shown in `view` (an action sheet shown in
// it): the screen whose view holds it, or, for a window and a view outside any
// screen, the window's root screen. None when the view is in no window.
ViewController* presentingScreenForView(const View* view);

// A lock-screen or headset button: its subtype says which.
struct RemoteControlEvent {
    int subtype = 0;
};
namespace remote_control {
constexpr int Play = 100;
constexpr int Pause = 101;
constexpr int Stop = 102;
constexpr int TogglePlayPause = 103;
constexpr int NextTrack = 104;
constexpr int PreviousTrack = 105;
}  // namespace remote_control

class ViewController : public std::enable_shared_from_this<ViewController> {
public:
    ViewController();
    explicit ViewController(std::string nibName);
    virtual ~ViewController();
    ViewController(const ViewController&) = delete;
    ViewController& operator=(const ViewController&) = delete;

    // The class's own name (demangled, without namespaces), for transcripts.
    virtual std::string className() const;

    // The root view, loaded (loadView, then viewDidLoad) on first use.
    std::shared_ptr<View> view();
    View* viewIfLoaded() const { return view_.get(); }
    bool isViewLoaded() const { return view_ != nullptr; }
    // The root view; it names this screen as its next responder.
    void setView(std::shared_ptr<View> v);

    // The interface-file variant the screen chose (observable per device).
    const std::string& nibName() const { return nibName_; }
    void setNibName(const std::string& n) { nibName_ = n; }
    std::string title;

    // Lifecycle, overridden by screens. Base versions do nothing but loadView,
    // which makes a plain white view of the screen's bounds.
    virtual void loadView();
    virtual void viewDidLoad() {}
    virtual void viewWillAppear(bool animated) {}
    virtual void viewDidAppear(bool animated) {}
    virtual void viewWillDisappear(bool animated) {}
    virtual void viewDidDisappear(bool animated) {}
    virtual void viewDidUnload() {}
    virtual void didReceiveMemoryWarning() {}

    // Rotation.
    virtual bool shouldAutorotate() const { return true; }
    virtual unsigned supportedInterfaceOrientations() const { return orientation_mask::AllButUpsideDown; }
    virtual bool shouldAutorotateToInterfaceOrientation(Orientation o) const { return true; }
    virtual void willRotateToInterfaceOrientation(Orientation to, double duration) {}
    virtual void willAnimateRotationToInterfaceOrientation(Orientation to, double duration) {}
    virtual void didRotateFromInterfaceOrientation(Orientation from) {}
    virtual bool prefersStatusBarHidden() const { return false; }
    // A screen may be the first responder of remote-control events: while it
    // is, they reach it (Application::deliverRemoteControlEvent) instead of
    // the application object. Becoming it asks canBecomeFirstResponder.
    virtual bool canBecomeFirstResponder() const { return false; }
    bool becomeFirstResponder();
    bool resignFirstResponder();
    bool isFirstResponder() const;
    virtual void remoteControlReceivedWithEvent(const RemoteControlEvent& event) {}
    // A touch began on the screen's view where no control or recogniser took it
    // (it came up the responder chain); a plain screen lets it pass.
    virtual void touchesBegan() {}
    // The screen that is first responder now, if any.
    static std::shared_ptr<ViewController> firstResponderScreen();
    // Whether the screen performs an edit-menu action ("copy:", "cut:",
    // "paste:", "select:"...); a plain screen performs none of its own.
    virtual bool canPerformAction(const std::string& action) const { return false; }
    Orientation interfaceOrientation() const;

    // Presentation. As the platform does, a screen presents one screen at a
    // time: presenting from a screen that is already presenting, or whose view
    // is not in the window, is refused (a warning in the debug log, "refused" in
    // the record) and nothing comes up; the presented screen's
    // presentingViewController() then stays empty. Appearance callbacks: the new
    // screen's willAppear at once, its didAppear and the completion on the next
    // run-loop turn.
    void presentViewController(std::shared_ptr<ViewController> vc, bool animated,
                               std::function<void()> completion = {});
    // Why this screen cannot present another now (it presents one already, or
    // its view is not in the window), as the refusal says it; nothing when it can.
    std::optional<std::string> whyCannotPresent() const;
    // Whether presenting and dismissing this screen are recorded as "present"
    // and "dismiss" (menus record what they show themselves).
    virtual bool recordsPresentation() const { return true; }
    // Dismisses the screen this one presents, or, when it presents nothing, this
    // screen itself; a child screen that presents nothing passes the call to
    // its parent. Screens above the dismissed one go with it.
    void dismissViewController(bool animated, std::function<void()> completion = {});
    const std::shared_ptr<ViewController>& presentedViewController() const { return presented_; }
    ViewController* presentingViewController() const { return presenting_; }
    // The topmost screen of the chain that starts here.
    ViewController* topmostViewController();
    bool isBeingPresented() const { return beingPresented_; }
    bool isBeingDismissed() const { return beingDismissed_; }
    ModalPresentationStyle modalPresentationStyle = ModalPresentationStyle::FullScreen;
    ModalTransitionStyle modalTransitionStyle = ModalTransitionStyle::CoverVertical;
    // Whether this screen supplies the transition style of what presents over
    // it, and whether it is the context an over-current-context presentation covers.
    bool providesPresentationContextTransitionStyle = false;
    bool definesPresentationContext = false;

    // A step the screen takes later on its own (after a timer, a network or
    // device answer, another screen's callback) that presents a screen or
    // closes one. Something may have come over the screen meanwhile (a notice's
    // detail screen, an alert, a share sheet): the step then waits until
    // nothing covers the screen and runs then, so that it acts on its own
    // screen and the cover closes only when the user closes it. It runs at
    // once when the screen is in front and no earlier step of it waits. A step
    // never runs on a screen that has gone, or that has left its presentation
    // stack (dismissed) since: the screen need not be kept alive for it, and
    // the step may use the screen as `this`.
    void whenInFront(std::function<void()> step);
    // The two steps every screen takes so: presenting `vc`, and closing this
    // screen (the screen it presents would otherwise be the one to close).
    void presentWhenInFront(std::shared_ptr<ViewController> vc, bool animated,
                            std::function<void()> completion = {});
    void dismissWhenInFront(bool animated, std::function<void()> completion = {});
    // Whether nothing covers the screen: its view is in the window, neither it
    // nor a screen it sits in presents a screen, it is not being dismissed, and
    // no alert waits for the user's answer (an alert being answered no longer
    // covers: what its answer does runs at once).
    bool isInFront() const;
    // Runs the waiting steps whose screens are in front now, oldest first. The
    // platform calls it when a screen has appeared, when a dismissal is over
    // and after an alert has gone.
    static void runStepsInFront();

    // Whether the view is on screen (appeared and not disappeared).
    bool isVisible() const { return visible_; }
    // Where the screen is in its appearance cycle.
    enum class Appearance { Disappeared, Appearing, Appeared, Disappearing };
    Appearance appearance() const { return appearance_; }

    // Called by the window: appearance of a root screen, rotation of the chain.
    void notifyAppearance(bool appearing, bool did, bool animated);
    // Rotation callbacks of this screen and the screens it presents: every
    // willRotate, then the views resized to the new screen, every willAnimate,
    // then every didRotate.
    void rotateChain(Orientation from, Orientation to);

    // The frame the view gets when the screen is presented (or is a window's root).
    Rect presentedFrame() const;

    // Containment: screens shown inside this one (the pages of a page view, the
    // stack of a navigation controller). The parent owns its children; a child
    // hears its appearance callbacks with its parent's.
    void addChildViewController(std::shared_ptr<ViewController> child);
    void removeFromParentViewController();
    const std::vector<std::shared_ptr<ViewController>>& childViewControllers() const { return children_; }
    ViewController* parentViewController() const { return parent_; }

    // The bar items and title a navigation bar shows for this screen (made on
    // first use, also for a screen that sits in no navigation controller).
    NavigationItem& navigationItem();
    // The navigation controller this screen sits in, if any.
    NavigationController* navigationController() const;

private:
    // Records the modal transition on the window's layer.
    void recordPresentationTransition(bool dismissing) const;
    // Whether presenting this screen takes the presenter off the screen.
    bool coversPresenter() const;
    // A form or page sheet on a tablet: the screen under it stays in view and
    // keeps deciding the orientation.
    bool isSheetOnTablet() const;
    void dismissPresented(bool animated, std::function<void()> completion);
    // Whether the screen sits in a presentation stack: presented, or the root
    // of a window (its view in it, or covered by what it presents), or inside
    // such a screen.
    bool isInStack() const;

    std::shared_ptr<View> view_;
    std::string nibName_;
    std::shared_ptr<ViewController> presented_;
    ViewController* presenting_ = nullptr;
    bool beingPresented_ = false;
    bool beingDismissed_ = false;
    bool visible_ = false;
    Appearance appearance_ = Appearance::Disappeared;
    // This screen's presentation took the presenter's view out of the window.
    bool removedPresenterView_ = false;
    std::size_t presenterViewIndex_ = 0;  // where that view sat among the window's views
    // This screen's presentation sent the presenter its disappearance callbacks.
    bool hidPresenter_ = false;
    std::uint64_t presentGeneration_ = 0;
    std::vector<std::shared_ptr<ViewController>> children_;
    ViewController* parent_ = nullptr;
    std::shared_ptr<NavigationItem> navigationItem_;
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace platform::ui
