/*
 * Tests the screen layer: how view controllers load, appear and disappear, present and dismiss one
 * another, and follow device rotation inside a window. Each LoggingScreen appends its lifecycle
 * and rotation callbacks to a shared Log, so a test can assert the exact order in which the
 * framework calls them. The Screens fixture shows a root screen in a key window, drains the run
 * loop and clears the log, so each test starts from a settled, visible root. Asserting before and
 * after loop().runUntilIdle() separates the work done during a call from the work left for the run
 * loop. The recorder's events by kind ("present", "dismiss", "refused", "statusbar") check what
 * the framework reports.
 */
#include <algorithm>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/Log.h"
#include "platform/services/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using platform::Orientation;
using uitest::UiTest;

namespace {

using Log = std::vector<std::string>;

// Appends one line per callback, prefixed by its name, to a Log it does not own, so the Log must
// outlive the screen. Rotation lines include the view's frame at that moment, which lets tests
// tell whether the frame changed before or after each callback.
class LoggingScreen : public ViewController {
public:
    LoggingScreen(std::string name, Log& log) : name_(std::move(name)), log_(log) {}
    void viewDidLoad() override { log_.push_back(name_ + " didLoad"); }
    void viewWillAppear(bool) override { log_.push_back(name_ + " willAppear"); }
    void viewDidAppear(bool) override { log_.push_back(name_ + " didAppear"); }
    void viewWillDisappear(bool) override { log_.push_back(name_ + " willDisappear"); }
    void viewDidDisappear(bool) override { log_.push_back(name_ + " didDisappear"); }
    void willRotateToInterfaceOrientation(Orientation to, double) override {
        log_.push_back(name_ + " willRotate " + platform::orientationName(to) + " " + view()->frame().toString());
    }
    void willAnimateRotationToInterfaceOrientation(Orientation, double) override {
        log_.push_back(name_ + " willAnimate " + view()->frame().toString());
    }
    void didRotateFromInterfaceOrientation(Orientation from) override {
        log_.push_back(name_ + " didRotate from " + platform::orientationName(from));
    }

private:
    std::string name_;
    Log& log_;
};

// Differs from LoggingScreen only by its dynamic type, so className() can be seen to report the
// most derived class.
class OtherScreen : public LoggingScreen {
public:
    using LoggingScreen::LoggingScreen;
};

// Supports only portrait, so the interface must turn to portrait whenever this screen is in front.
class PortraitScreen : public LoggingScreen {
public:
    using LoggingScreen::LoggingScreen;
    unsigned supportedInterfaceOrientations() const override { return orientation_mask::Portrait; }
};

}  // namespace

class Screens : public UiTest {
protected:
    // The run loop is drained so the root's didAppear has already fired, and the log is cleared
    // afterwards; tests then see only the callbacks their own steps cause.
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<Window>(Screen::mainBounds());
        root = std::make_shared<LoggingScreen>("root", log);
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        loop().runUntilIdle();
        log.clear();
    }
    std::shared_ptr<LoggingScreen> screen(const std::string& name) {
        return std::make_shared<LoggingScreen>(name, log);
    }
    // Copies the window's direct subviews, back to front, as raw pointers so they can be compared
    // with a vector of expected views.
    std::vector<View*> windowViews() {
        std::vector<View*> out;
        for (auto& v : window->subviews()) out.push_back(v.get());
        return out;
    }

    Log log;
    std::shared_ptr<Window> window;
    std::shared_ptr<LoggingScreen> root;
};

TEST_F(Screens, RootAppearsWhenTheWindowIsShown) {
    // Uses its own Log because the fixture's root has already appeared. Loading happens when the
    // root is set, willAppear when the window is shown, and didAppear only once the run loop runs;
    // the root view then fills the 375 x 667 screen.
    Log fresh;
    auto w = std::make_shared<Window>(Screen::mainBounds());
    auto first = std::make_shared<LoggingScreen>("first", fresh);
    w->setRootViewController(first);
    EXPECT_EQ(fresh, Log{"first didLoad"});
    w->makeKeyAndVisible();
    EXPECT_EQ(fresh, (Log{"first didLoad", "first willAppear"}));
    loop().runUntilIdle();
    EXPECT_EQ(fresh, (Log{"first didLoad", "first willAppear", "first didAppear"}));
    EXPECT_TRUE(first->isVisible());
    EXPECT_EQ(Application::shared().keyWindow(), w.get());
    EXPECT_TRUE(w->isKeyWindow());
    EXPECT_EQ(first->view()->frame(), Rect(0, 0, 375, 667));
}

TEST_F(Screens, AViewKeptAboveTheScreensStaysOnTopWhateverOpensOrCloses) {
    auto panel = std::make_shared<View>(Rect(20, 200, 335, 200));
    // addAboveScreens pins the panel to the top of the window's subviews; the rest of the test
    // checks that presenting, adding and bringing to front all insert below it.
    window->addAboveScreens(panel);
    EXPECT_TRUE(window->isAboveScreens(panel.get()));
    EXPECT_EQ(windowViews().back(), panel.get());

    // A screen presented after it, and one over that, go under it.
    auto first = screen("first");
    root->presentViewController(first, true);
    auto second = screen("second");
    loop().runUntilIdle();
    first->presentViewController(second, true);
    loop().runUntilIdle();
    EXPECT_EQ(windowViews().back(), panel.get());
    // Second from the top is the latest presented screen's view, directly under the panel.
    EXPECT_EQ(windowViews()[windowViews().size() - 2], second->view().get());
    // A view added to the window later, or brought to its front, goes under it too.
    auto later = std::make_shared<View>(Rect(0, 0, 10, 10));
    window->addSubview(later);
    window->bringSubviewToFront(later.get());
    EXPECT_EQ(windowViews().back(), panel.get());

    // Closing the screens takes it nowhere: the presenter's view comes back under it.
    root->dismissViewController(true);
    loop().runUntilIdle();
    EXPECT_EQ(panel->superview(), window.get());
    EXPECT_EQ(windowViews().back(), panel.get());
    EXPECT_TRUE(root->view()->window());

    // Removed, it is an ordinary view again.
    panel->removeFromSuperview();
    // Removal clears the pinned flag, so re-adding the panel orders it like any other view and
    // `later`, added after it, ends on top.
    EXPECT_FALSE(window->isAboveScreens(panel.get()));
    window->addSubview(panel);
    window->addSubview(later);
    EXPECT_EQ(windowViews().back(), later.get());
}

TEST_F(Screens, ClassNameIsTheDynamicTypeWithoutNamespaces) {
    // LoggingScreen lives in an anonymous namespace, yet it reports its bare name; a base
    // ViewController reports ViewController.
    EXPECT_EQ(root->className(), "LoggingScreen");
    std::shared_ptr<ViewController> other = std::make_shared<OtherScreen>("o", log);
    EXPECT_EQ(other->className(), "OtherScreen");
    EXPECT_EQ(ViewController().className(), "ViewController");
}

TEST_F(Screens, PresentationCallbacksAndCompletionInOrder) {
    auto sheet = screen("sheet");
    // With animation, didLoad, the presenter's willDisappear and the sheet's willAppear run during
    // the call. The sheet's didAppear, the presenter's didDisappear and then the completion wait
    // for the run loop, and isBeingPresented is true only in between.
    root->presentViewController(sheet, true, [&] { log.push_back("completion"); });
    EXPECT_EQ(log, (Log{"sheet didLoad", "root willDisappear", "sheet willAppear"}));
    EXPECT_TRUE(sheet->isBeingPresented());
    loop().runUntilIdle();
    EXPECT_EQ(log, (Log{"sheet didLoad", "root willDisappear", "sheet willAppear", "sheet didAppear",
                        "root didDisappear", "completion"}));
    EXPECT_FALSE(sheet->isBeingPresented());
    EXPECT_EQ(root->presentedViewController(), sheet);
    EXPECT_EQ(sheet->presentingViewController(), root.get());
    // The present event names the presented screen's class.
    EXPECT_EQ(events("present"), std::vector<std::string>{"LoggingScreen"});

    // The full-screen sheet is all the window shows.
    EXPECT_EQ(windowViews(), std::vector<View*>{sheet->view().get()});
    EXPECT_FALSE(root->view()->isVisible());
}

TEST_F(Screens, DismissalBringsThePresenterBackWithItsAppearanceCallbacks) {
    auto sheet = screen("sheet");
    auto overlay = std::make_shared<View>();
    window->addSubview(overlay);  // something the app put on the window itself
    root->presentViewController(sheet, false);
    loop().runUntilIdle();
    log.clear();
    // After sheet.reset() the test holds only this weak reference, so the sheet's lifetime depends
    // on the framework alone.
    std::weak_ptr<LoggingScreen> weakSheet = sheet;
    sheet->dismissViewController(true, [&] { log.push_back("completion"); });
    sheet.reset();
    // presentedViewController is cleared at once, before the animated dismissal ends; the
    // remaining callbacks and the completion run on the loop.
    EXPECT_EQ(log, (Log{"sheet willDisappear", "root willAppear"}));
    EXPECT_EQ(root->presentedViewController(), nullptr);
    loop().runUntilIdle();
    EXPECT_EQ(log,
              (Log{"sheet willDisappear", "root willAppear", "sheet didDisappear", "root didAppear", "completion"}));
    EXPECT_TRUE(weakSheet.expired());  // the presenter owned it
    // The overlay the app added stays, above the root view that comes back under it.
    EXPECT_EQ(windowViews(), (std::vector<View*>{root->view().get(), overlay.get()}));
    EXPECT_EQ(events("dismiss"), std::vector<std::string>{"LoggingScreen"});
}

TEST_F(Screens, PresentingWhileAlreadyPresentingIsRefusedAndLogged) {
    // Capture collects error log lines so the test can read them.
    platform::Log::capture(true);
    platform::Log::clearCaptured();
    auto first = screen("first"), second = screen("second");
    root->presentViewController(first, false);
    root->presentViewController(second, false, [&] { log.push_back("second completion"); });
    loop().runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), first);
    EXPECT_EQ(second->presentingViewController(), nullptr);
    // The refused screen is never loaded, and its completion never runs.
    EXPECT_FALSE(second->isViewLoaded());
    EXPECT_EQ(std::count(log.begin(), log.end(), "second completion"), 0);
    auto lines = platform::Log::captured();
    // Capture is turned off before ASSERT_EQ, which returns from the test on failure and would
    // otherwise leave capture on.
    platform::Log::capture(false);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("already presenting"), std::string::npos);
    EXPECT_EQ(events("refused"),
              std::vector<std::string>{"present LoggingScreen on LoggingScreen which is already presenting LoggingScreen"});

    // Presented on top of the first screen instead, it shows.
    first->presentViewController(second, false);
    EXPECT_EQ(root->topmostViewController(), second.get());
}

TEST_F(Screens, AScreenWhoseViewIsNotInTheWindowPresentsNothing) {
    auto closed = screen("closed"), unshown = screen("unshown");
    root->presentViewController(closed, false);
    loop().runUntilIdle();
    closed->dismissViewController(false);
    loop().runUntilIdle();
    // view() loads the screen's view without putting it in any window, so `unshown` is loaded but
    // not shown; `closed` was shown and then dismissed.
    unshown->view();
    for (auto* presenter : {closed.get(), unshown.get()}) {
        auto picker = screen("picker");
        bool completed = false;
        presenter->presentViewController(picker, false, [&] { completed = true; });
        loop().runUntilIdle();
        EXPECT_EQ(picker->presentingViewController(), nullptr);
        EXPECT_EQ(presenter->presentedViewController(), nullptr);
        EXPECT_FALSE(picker->isViewLoaded());
        EXPECT_FALSE(completed);
    }
    const std::string refused = "present LoggingScreen on LoggingScreen whose view is not in the window hierarchy";
    EXPECT_EQ(events("refused"), (std::vector<std::string>{refused, refused}));
    // The single present event is closed's own presentation by root; the two refusals add none.
    EXPECT_EQ(events("present").size(), 1u);
    EXPECT_EQ(windowViews(), std::vector<View*>{root->view().get()});
}

TEST_F(Screens, DismissingAMiddleScreenTakesThoseAboveWithIt) {
    auto a = screen("a"), b = screen("b"), c = screen("c");
    root->presentViewController(a, false);
    loop().runUntilIdle();
    a->presentViewController(b, false);
    loop().runUntilIdle();
    b->presentViewController(c, false);
    loop().runUntilIdle();
    EXPECT_EQ(windowViews(), std::vector<View*>{c->view().get()});
    log.clear();

    a->dismissViewController(false);  // a presents b: b and c go, a stays
    loop().runUntilIdle();
    // b was covered by c the whole time, so only the top screen c and the returning screen a get
    // callbacks.
    EXPECT_EQ(log, (Log{"c willDisappear", "a willAppear", "c didDisappear", "a didAppear"}));
    EXPECT_EQ(a->presentedViewController(), nullptr);
    EXPECT_EQ(b->presentingViewController(), nullptr);
    EXPECT_EQ(c->presentingViewController(), nullptr);
    EXPECT_EQ(windowViews(), std::vector<View*>{a->view().get()});
    // b and c go, and two dismiss events are recorded.
    EXPECT_EQ(events("dismiss").size(), 2u);

    a->dismissViewController(false);  // presents nothing: dismisses itself
    loop().runUntilIdle();
    EXPECT_EQ(windowViews(), std::vector<View*>{root->view().get()});
    EXPECT_TRUE(root->isVisible());
    EXPECT_EQ(log.back(), "root didAppear");
}

TEST_F(Screens, PresenterMayPresentAgainRightAfterDismissal) {
    auto first = screen("first"), second = screen("second");
    root->presentViewController(first, false);
    loop().runUntilIdle();
    first->dismissViewController(false, [&] { log.push_back("dismissed"); });
    // root presents again while the dismissal is still pending on the run loop.
    root->presentViewController(second, false);
    loop().runUntilIdle();
    EXPECT_EQ(root->presentedViewController(), second);
    EXPECT_EQ(windowViews(), std::vector<View*>{second->view().get()});
    EXPECT_TRUE(second->isVisible());
    EXPECT_FALSE(root->isVisible());
    // The root's return was overtaken by the next presentation: it never re-appeared.
    EXPECT_EQ(std::count(log.begin(), log.end(), "root didAppear"), 0);
}

TEST_F(Screens, ADestroyedPresenterFiresNothingLater) {
    Log fresh;
    // The completion writes to a flag on the test's stack; releasing `lone` before draining the
    // loop checks that the completion is not run once its presenter is gone.
    auto lone = std::make_shared<LoggingScreen>("lone", fresh);
    bool completed = false;
    lone->presentViewController(screen("sheet"), false, [&] { completed = true; });
    lone.reset();
    loop().runUntilIdle();
    EXPECT_FALSE(completed);
}

TEST_F(Screens, RotationRunsCallbacksOnEveryScreenAndResizesFullScreenViews) {
    auto sheet = screen("sheet");
    root->presentViewController(sheet, false);
    loop().runUntilIdle();
    log.clear();

    // The whole rotation runs within this call: every screen's willRotate sees the old 375 x 667
    // frame, every willAnimate the swapped 667 x 375 one, then didRotate follows, root before the
    // sheet at each step.
    env().device().setOrientation(Orientation::LandscapeLeft);
    EXPECT_EQ(
        log, (Log{"root willRotate landscape-left (0, 0, 375, 667)", "sheet willRotate landscape-left (0, 0, 375, 667)",
                  "root willAnimate (0, 0, 667, 375)", "sheet willAnimate (0, 0, 667, 375)",
                  "root didRotate from portrait", "sheet didRotate from portrait"}));
    EXPECT_EQ(window->frame(), Rect(0, 0, 667, 375));

    // Lying flat does not turn the interface.
    log.clear();
    env().device().setOrientation(Orientation::FaceUp);
    EXPECT_TRUE(log.empty());
    env().device().setOrientation(Orientation::Portrait);
    // Back to portrait from landscape-left, the full-screen sheet returns to 375 x 667.
    EXPECT_EQ(log.back(), "sheet didRotate from landscape-left");
    EXPECT_EQ(sheet->view()->frame(), Rect(0, 0, 375, 667));
}

// The interface turns to an orientation the screen in front supports, when it
// comes in front and when the screen above it goes; the screens under it are
// laid out for that turn.
TEST_F(Screens, TheInterfaceTurnsForTheScreenInFrontAtPresentationAndDismissal) {
    auto& device = env().device();
    device.setOrientation(Orientation::LandscapeLeft);
    log.clear();
    auto portrait = std::make_shared<PortraitScreen>("portrait", log);
    // Presentation turns the interface before loading the new screen: the root is rotated from 667
    // x 375 to 375 x 667, and only then do the usual presentation callbacks follow.
    root->presentViewController(portrait, false);
    EXPECT_EQ(device.statusBarOrientation(), Orientation::Portrait);
    EXPECT_EQ(log, (Log{"root willRotate portrait (0, 0, 667, 375)", "root willAnimate (0, 0, 375, 667)",
                        "root didRotate from landscape-left", "portrait didLoad", "root willDisappear",
                        "portrait willAppear"}));
    EXPECT_EQ(portrait->view()->frame(), Rect(0, 0, 375, 667));
    EXPECT_EQ(window->frame(), Rect(0, 0, 375, 667));
    loop().runUntilIdle();

    // Turning the device while the portrait screen is in front changes nothing;
    // when it goes, the interface follows the device and the root is laid out for it.
    device.setOrientation(Orientation::LandscapeRight);
    EXPECT_EQ(device.statusBarOrientation(), Orientation::Portrait);
    log.clear();
    portrait->dismissViewController(false);
    // statusBarOrientation is the interface's orientation, kept apart from the device's; it
    // catches up with LandscapeRight only when the portrait screen goes.
    EXPECT_EQ(device.statusBarOrientation(), Orientation::LandscapeRight);
    EXPECT_EQ(root->view()->frame(), Rect(0, 0, 667, 375));
    EXPECT_NE(std::find(log.begin(), log.end(), "root willRotate landscape-right (0, 0, 375, 667)"), log.end());
    EXPECT_NE(std::find(log.begin(), log.end(), "root didRotate from portrait"), log.end());

    // A device lying flat gives no orientation to follow: the interface stays.
    root->presentViewController(portrait, false);
    loop().runUntilIdle();
    device.setOrientation(Orientation::FaceUp);
    portrait->dismissViewController(false);
    // Portrait is what the portrait screen had turned the interface to, and FaceUp leaves it
    // there.
    EXPECT_EQ(device.statusBarOrientation(), Orientation::Portrait);
}

TEST_F(Screens, FormSheetOnATabletKeepsThePresenterOnScreen) {
    // Replaces the fixture's environment with a tablet one. The fixture's window and root belong
    // to the old environment, so the test builds its own window with a separate log.
    makeEnvironment("ipad");
    Log padLog;
    auto w = std::make_shared<Window>(Screen::mainBounds());
    auto main = std::make_shared<LoggingScreen>("main", padLog);
    w->setRootViewController(main);
    w->makeKeyAndVisible();
    loop().runUntilIdle();
    padLog.clear();
    auto form = std::make_shared<LoggingScreen>("form", padLog);
    form->modalPresentationStyle = ModalPresentationStyle::FormSheet;
    main->presentViewController(form, true);
    loop().runUntilIdle();
    // A form sheet leaves the presenter in place, so main gets no disappear or appear callbacks;
    // only the form's are logged.
    EXPECT_EQ(padLog, (Log{"form didLoad", "form willAppear", "form didAppear"}));
    EXPECT_EQ(form->view()->frame(), Rect(114, 202, 540, 620));
    // Two subviews: main's view and the form's.
    EXPECT_EQ(w->subviews().size(), 2u);
    EXPECT_TRUE(main->view()->isVisible());
    form->dismissViewController(true);
    loop().runUntilIdle();
    EXPECT_EQ(padLog.back(), "form didDisappear");
    EXPECT_EQ(w->subviews().size(), 1u);
}

TEST_F(Screens, ScreenBoundsFollowTheDeviceAndTheStatusBar) {
    EXPECT_EQ(Screen::mainBounds(), Rect(0, 0, 375, 667));
    // The status bar takes the top 20 points: 667 - 20 = 647.
    EXPECT_EQ(Screen::applicationFrame(), Rect(0, 20, 375, 647));
    Application::shared().setStatusBarHidden(true);
    EXPECT_EQ(Screen::applicationFrame(), Rect(0, 0, 375, 667));
    EXPECT_EQ(events("statusbar"), std::vector<std::string>{"hidden"});
    env().device().setOrientation(Orientation::LandscapeRight);
    EXPECT_EQ(Screen::mainBounds(), Rect(0, 0, 667, 375));
    // 750 x 1334 is 375 x 667 at scale 2, and it keeps the portrait shape while mainBounds is
    // landscape.
    EXPECT_EQ(Screen::preferredModeSize(), (Size{750, 1334}));
}

namespace {

// Its destructor calls into Application, so when it runs matters; the test checks that it runs
// while the environment is being replaced.
class ClosingScreen : public ViewController {
public:
    // Counts destructor runs across all instances; being static, it lives across tests, so a test
    // that reads it resets it first.
    static inline int destroyed = 0;
    ~ClosingScreen() override {
        Application::shared().setStatusBarHidden(false);  // screens tidy up on their way out
        ++destroyed;
    }
};

}  // namespace

TEST_F(Screens, EnvironmentClosingWithADismissalUnderWayLetsTheScreenGoInTime) {
    ClosingScreen::destroyed = 0;
    auto closing = std::make_shared<ClosingScreen>();
    root->presentViewController(closing, false);
    loop().runUntilIdle();
    // The dismissal is left pending on the run loop, and the screen must stay alive after the test
    // drops its own reference.
    closing->dismissViewController(false);
    closing.reset();
    EXPECT_EQ(ClosingScreen::destroyed, 0);  // waits for its last callback
    root.reset();
    window.reset();
    // Replacing the environment with that dismissal still pending must destroy the screen exactly
    // once.
    makeEnvironment("iphone6");
    EXPECT_EQ(ClosingScreen::destroyed, 1);
}
