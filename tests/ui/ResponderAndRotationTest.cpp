// What the ad screens need of the view model: the responder chain from a view
// to its screen, bounds about the centre and a kept transform, presentations
// over the current context, the autorotation check asked of the screen on top
// at every turn of the device, the application's notices, and web views
// loading data the app holds.

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/Device.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/WebView.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using platform::Orientation;
using uitest::UiTest;

namespace {

using ResponderTest = UiTest;

// The chain goes from leaf to inner to the root view and then to the screen. A view points to the
// screen only while it is that screen's view. Otherwise it points to its superview, and a view
// with neither leaves both fields empty.
TEST_F(ResponderTest, AViewsNextResponderIsItsScreenOrItsSuperview) {
    auto screen = std::make_shared<ViewController>();
    auto root = screen->view();
    auto inner = std::make_shared<View>(Rect(0, 0, 10, 10));
    auto leaf = std::make_shared<View>(Rect(0, 0, 5, 5));
    root->addSubview(inner);
    inner->addSubview(leaf);
    EXPECT_EQ(leaf->nextResponder().view, inner.get());
    EXPECT_EQ(inner->nextResponder().view, root.get());
    EXPECT_EQ(root->nextResponder().viewController, screen.get());
    // A view with no superview that belongs to no screen: both fields of its next responder read
    // empty.
    View loose;
    EXPECT_FALSE(loose.nextResponder().view);
    EXPECT_FALSE(loose.nextResponder().viewController);

    auto replacement = std::make_shared<View>();
    // Swapping the screen's view cuts the old root's link back to the screen, so only the
    // replacement names it from here on.
    screen->setView(replacement);
    EXPECT_FALSE(root->nextResponder().viewController) << "a view the screen let go names it no more";
    EXPECT_EQ(replacement->nextResponder().viewController, screen.get());
    // Dropping the test's owning pointer ends the screen. The replacement's link must then read
    // empty, so that link does not keep the screen alive.
    screen.reset();
    EXPECT_FALSE(replacement->nextResponder().viewController) << "nor does the view of a screen that went";
}

TEST_F(ResponderTest, BoundsChangeAboutTheCentreAndTheTransformIsKept) {
    // The centre is kept. Frame (10, 20, 100, 50) has centre (60, 45), so new bounds of 40 by 10
    // give origin (60 - 20, 45 - 5) = (40, 40).
    View v(Rect(10, 20, 100, 50));
    v.setBounds(Rect(0, 0, 40, 10));
    EXPECT_EQ(v.frame(), Rect(40, 40, 40, 10));
    // A 667-point translation leaves the frame at (40, 40, 40, 10). The description adds the
    // transform's six numbers only while it is not the identity.
    v.setTransform(AffineTransform::translation(0, 667));
    EXPECT_EQ(v.frame(), Rect(40, 40, 40, 10));
    EXPECT_EQ(v.describe(), "View (40, 40, 40, 10) transform=(1, 0, 0, 1, 0, 667)");
    v.setTransform(AffineTransform::identity());
    EXPECT_EQ(v.describe(), "View (40, 40, 40, 10)");
}

TEST_F(ResponderTest, OverTheCurrentContextThePresenterStaysOnScreen) {
    auto shown = showRootScreen();
    auto over = std::make_shared<ViewController>();
    // With this style, the presenting screen stays visible and its view stays in the window, under
    // the presented one.
    over->modalPresentationStyle = ModalPresentationStyle::OverCurrentContext;
    shown.root->presentViewController(over, true);
    // Lets the animated presentation finish before visibility is checked.
    loop().runUntilIdle();
    EXPECT_TRUE(shown.root->isVisible());
    EXPECT_EQ(shown.root->viewIfLoaded()->window(), shown.window.get());
    EXPECT_TRUE(over->isVisible());
}

// A screen that counts the autorotation checks it is asked.
class CheckedScreen : public ViewController {
public:
    // Counts every call; the counter is mutable because the override is const.
    bool shouldAutorotate() const override {
        ++asked;
        return answer;
    }
    mutable int asked = 0;
    // What every check returns; false refuses the turn.
    bool answer = true;
};

TEST_F(ResponderTest, EveryTurnAsksTheScreenOnTopFlatOnesIncluded) {
    auto window = std::make_shared<Window>(Screen::mainBounds());
    auto root = std::make_shared<CheckedScreen>();
    window->setRootViewController(root);
    window->makeKeyAndVisible();
    loop().runUntilIdle();
    auto& device = platform::Device::current();
    // FaceUp is flat. The screen is still asked once, but the status bar stays Portrait.
    device.setOrientation(Orientation::FaceUp);
    EXPECT_EQ(root->asked, 1);
    EXPECT_EQ(Application::shared().statusBarOrientation(), Orientation::Portrait);

    auto top = std::make_shared<CheckedScreen>();
    top->answer = false;
    // Presented without animation; from here on, this screen is the one on top and the one asked.
    root->presentViewController(top, false);
    loop().runUntilIdle();
    // The turn asks only the top screen. Its refusal keeps the status bar Portrait, and the root's
    // count stays at 1.
    device.setOrientation(Orientation::LandscapeLeft);
    EXPECT_EQ(top->asked, 1);
    EXPECT_EQ(root->asked, 1) << "the screen underneath is not asked";
    EXPECT_EQ(Application::shared().statusBarOrientation(), Orientation::Portrait) << "the top screen refused";
}

TEST_F(ResponderTest, TheApplicationPostsItsActivityAndTurns) {
    auto shown = showRootScreen();
    std::vector<std::string> heard;
    auto& center = platform::NotificationCenter::defaultCenter();
    std::vector<platform::ObserverToken> tokens;
    for (const char* name : {kApplicationDidBecomeActiveNotification, kApplicationWillResignActiveNotification,
                             kApplicationDidChangeStatusBarOrientationNotification})
        tokens.push_back(center.addObserver(name, [&](const platform::Notification& n) { heard.push_back(n.name); }));
    auto& app = Application::shared();
    // Launch posts did-become-active, going to the background posts will-resign-active, and coming
    // back posts did-become-active again. The turn then posts the orientation change: four names
    // in that order.
    app.launch();
    app.enterBackground();
    app.enterForeground();
    platform::Device::current().setOrientation(Orientation::LandscapeRight);
    EXPECT_EQ(heard, (std::vector<std::string>{kApplicationDidBecomeActiveNotification,
                                               kApplicationWillResignActiveNotification,
                                               kApplicationDidBecomeActiveNotification,
                                               kApplicationDidChangeStatusBarOrientationNotification}));
}

// Records the address of every request it is asked about and allows each load.
struct DataLoadLog : WebViewDelegate {
    std::vector<std::string> asked;
    bool shouldStartLoadWithRequest(WebView&, const URLRequest& r, NavigationType) override {
        asked.push_back(r.urlString);
        return true;
    }
};

TEST_F(ResponderTest, AWebViewShowsDataWithItsTypeAndBaseAddress) {
    auto web = std::make_shared<WebView>(Rect(0, 0, 100, 100));
    auto log = std::make_shared<DataLoadLog>();
    web->setDelegate(log);
    // Content, address, MIME type and encoding all come from the arguments. The delegate is asked
    // about the base address.
    web->loadData("<p>hi</p>", "text/html", "utf-8", platform::Url::parse("http://ads.test/folder/"));
    loop().runUntilIdle();
    EXPECT_EQ(web->content(), "<p>hi</p>");
    EXPECT_EQ(web->currentUrl(), "http://ads.test/folder/");
    EXPECT_EQ(web->dataMimeType(), "text/html");
    EXPECT_EQ(web->dataTextEncodingName(), "utf-8");
    // With no base address and an empty encoding, the request the delegate sees is about:blank.
    web->loadData("x", "text/plain", "", std::nullopt);
    loop().runUntilIdle();
    EXPECT_EQ(log->asked, (std::vector<std::string>{"http://ads.test/folder/", "about:blank"}));
}

}  // namespace
