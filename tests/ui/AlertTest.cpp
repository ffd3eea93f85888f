/*
 * Tests AlertView and ActionSheet under the UiTest fixture. They check the order of delegate
 * callbacks and onClick, the stack of visible alerts on the shared Application, and the events
 * recorded when alerts and sheets show. They also check text fields by alert style, and how a
 * sheet is presented by the screen its view belongs to. The logging delegates turn each callback
 * into a string. The alert delegate also notes whether the alert was still visible, so one vector
 * comparison checks order and state together.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScreenDump.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

// "shown" or "gone" comes from visible() at the moment of the call, which tells whether the alert
// had left the screen yet.
struct LoggingAlertDelegate : AlertViewDelegate {
    std::vector<std::string> calls;
    void alertViewClickedButtonAtIndex(AlertView&, int i) override { calls.push_back("click " + std::to_string(i)); }
    void alertViewWillDismissWithButtonIndex(AlertView& a, int i) override {
        calls.push_back("will " + std::to_string(i) + (a.visible() ? " shown" : " gone"));
    }
    void alertViewDidDismissWithButtonIndex(AlertView& a, int i) override {
        calls.push_back("did " + std::to_string(i) + (a.visible() ? " shown" : " gone"));
    }
};

// Logs only the click and the final dismissal, so the expected lists for sheets hold no
// will-dismiss entry.
struct LoggingSheetDelegate : ActionSheetDelegate {
    std::vector<std::string> calls;
    void actionSheetClickedButtonAtIndex(ActionSheet&, int i) override {
        calls.push_back("click " + std::to_string(i));
    }
    void actionSheetDidDismissWithButtonIndex(ActionSheet&, int i) override {
        calls.push_back("did " + std::to_string(i));
    }
};

}  // namespace

class Alerts : public UiTest {
protected:
    // The fixture's reference is the only one the test code keeps, which lets a test reset it to
    // stand for a delegate that is gone.
    std::shared_ptr<LoggingAlertDelegate> delegate = std::make_shared<LoggingAlertDelegate>();
};

TEST_F(Alerts, ShowingPutsTheAlertOnTheStackAndRecordsIt) {
    // The cancel title "Update" takes index 0 and the other button index 1. The trailing space of
    // "Remind me later " is kept in the recorded event.
    auto alert =
        AlertView::make("Update", "You have updates available for this app", delegate, "Update", {"Remind me later "});
    EXPECT_EQ(alert->numberOfButtons(), 2);
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    alert->show();
    alert->show();  // once only
    auto& app = Application::shared();
    ASSERT_EQ(app.visibleAlerts().size(), 1u);
    EXPECT_EQ(app.topAlert(), alert);
    EXPECT_EQ(events("alert"),
              std::vector<std::string>{
                  R"("Update" | "You have updates available for this app" | ["Update", "Remind me later "])"});
}

// The expected order is the delegate's click, then onClick, then will-dismiss while still visible,
// then did-dismiss once gone. Index 5 is out of range and does nothing; a button can also be
// tapped by its title.
TEST_F(Alerts, UserTapClicksThenDismisses) {
    std::vector<int> clicks;
    auto alert = AlertView::make("Alert", "Sign in to mail", delegate, "OK");
    alert->onClick = [&](int i) {
        clicks.push_back(i);
        delegate->calls.push_back("onClick");
    };
    alert->show();
    EXPECT_FALSE(alert->tapButton(5));
    EXPECT_TRUE(alert->tapButton("OK"));
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"click 0", "onClick", "will 0 shown", "did 0 gone"}));
    EXPECT_EQ(clicks, std::vector<int>{0});
    EXPECT_TRUE(Application::shared().visibleAlerts().empty());
    EXPECT_FALSE(alert->tapButton(0));  // gone: no second answer
}

// Dismissal from code calls neither the delegate's click nor onClick. The second dismissal, of an
// alert already gone, adds nothing.
TEST_F(Alerts, DismissalFromCodeSkipsTheClick) {
    auto alert = AlertView::make("Saved", "", delegate, "");
    bool clicked = false;
    alert->onClick = [&](int) { clicked = true; };
    alert->show();
    alert->dismissWithClickedButtonIndex(0, true);
    alert->dismissWithClickedButtonIndex(0, true);
    EXPECT_EQ(delegate->calls, (std::vector<std::string>{"will 0 shown", "did 0 gone"}));
    EXPECT_FALSE(clicked);
    EXPECT_EQ(Application::shared().topAlert(), nullptr);
}

// The local shared_ptr ends with the block, yet the weak one stays alive: the application's alert
// stack holds a shown alert. After the tap the alert leaves the stack, and nothing else holds it.
TEST_F(Alerts, AlertKeepsItselfAliveWhileShownAndAGoneDelegateIsNotCalled) {
    std::weak_ptr<AlertView> weak;
    {
        auto alert = AlertView::make("Network Error", "Please check your network connection", delegate, "Ok");
        alert->show();
        weak = alert;
    }
    ASSERT_FALSE(weak.expired());
    delegate.reset();  // the screen that asked has closed
    // The tap still reports success with the delegate gone.
    EXPECT_TRUE(weak.lock()->tapButton(0));
    EXPECT_TRUE(weak.expired());
}

// The third alert is shown from inside second's click, with an empty delegate. Afterwards second
// has left the stack and third sits above first.
TEST_F(Alerts, StackOrderAndClickHandlerThatShowsAnother) {
    auto first = AlertView::make("One", "", delegate, "OK");
    auto second = AlertView::make("Two", "", delegate, "OK");
    first->show();
    second->show();
    EXPECT_EQ(Application::shared().topAlert(), second);
    std::shared_ptr<AlertView> third;
    second->onClick = [&](int) {
        third = AlertView::make("Three", "", {}, "OK");
        third->show();
    };
    second->tapButton(0);
    auto& stack = Application::shared().visibleAlerts();
    ASSERT_EQ(stack.size(), 2u);
    EXPECT_EQ(stack[0], first);
    EXPECT_EQ(stack[1], third);
}

// LoginAndPassword gives fields 0 and 1, only the second of them secure; indexes 2 and -1 give
// null. The screen dump shows the first field's text but not the secure one's.
TEST_F(Alerts, LoginAndPasswordStyleHasTwoFieldsTheSecondSecure) {
    auto alert = AlertView::make("Authentication Required", "", delegate, "Cancel", {"Log In"});
    alert->setStyle(AlertViewStyle::LoginAndPasswordInput);
    ASSERT_TRUE(alert->textFieldAtIndex(0));
    ASSERT_TRUE(alert->textFieldAtIndex(1));
    EXPECT_FALSE(alert->textFieldAtIndex(2));
    EXPECT_FALSE(alert->textFieldAtIndex(-1));
    EXPECT_FALSE(alert->textFieldAtIndex(0)->secureTextEntry);
    EXPECT_TRUE(alert->textFieldAtIndex(1)->secureTextEntry);
    alert->show();
    alert->textFieldAtIndex(0)->type("ann");
    alert->textFieldAtIndex(1)->type("s3cret");
    std::string screen = dumpScreen();
    EXPECT_NE(screen.find(R"(Alert: "Authentication Required" | "" | ["Cancel", "Log In"] | fields "ann")"),
              std::string::npos);
    EXPECT_EQ(screen.find("s3cret"), std::string::npos);

    // Switching to SecureTextInput leaves a single field, now secure.
    alert->setStyle(AlertViewStyle::SecureTextInput);
    EXPECT_TRUE(alert->textFieldAtIndex(0)->secureTextEntry);
    EXPECT_FALSE(alert->textFieldAtIndex(1));
}

// Titles are ordered destructive first, then the others, then cancel: "Delete" 0, "Mail" 1,
// "Twitter" 2. The added "Facebook" takes 3 and pushes "Cancel" from 3 to 4, so the cancel index
// follows the added button.
TEST_F(Alerts, ActionSheetOrdersDestructiveOthersThenCancel) {
    auto sheetDelegate = std::make_shared<LoggingSheetDelegate>();
    auto sheet = ActionSheet::make("Share", sheetDelegate, "Cancel", "Delete", {"Mail", "Twitter"});
    int added = sheet->addButtonWithTitle("Facebook");
    EXPECT_EQ(added, 3);
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->cancelButtonIndex(), 4);
    EXPECT_EQ(sheet->buttonTitleAtIndex(4), "Cancel");
    auto shown = showRootScreen();
    sheet->showInView(shown.root->view().get());
    EXPECT_EQ(sheet->buttonTitles(), (std::vector<std::string>{"Delete", "Mail", "Twitter", "Facebook", "Cancel"}));
    EXPECT_EQ(Application::shared().visibleActionSheets().size(), 1u);
    EXPECT_EQ(events("actionsheet"),
              std::vector<std::string>{R"("Share" | ["Delete", "Mail", "Twitter", "Facebook", "Cancel"])"});
    // Tapping "Twitter" reports index 2, first to the click callback and then to did-dismiss.
    EXPECT_TRUE(sheet->tapButton("Twitter"));
    EXPECT_EQ(sheetDelegate->calls, (std::vector<std::string>{"click 2", "did 2"}));
    EXPECT_TRUE(Application::shared().visibleActionSheets().empty());
}

// From system 8.0 on, an action sheet is presented by the screen its view
// belongs to, as a screen is: one presentation at a time.
TEST_F(Alerts, AnActionSheetIsPresentedByTheScreenOfItsView) {
    // The sheet is shown in inner, a subview of root's view, so root is its presenter, and another
    // presentation from root is refused while the sheet is up. The click comes while root still
    // presents the sheet; did-dismiss comes after root has let it go.
    auto shown = showRootScreen();
    ViewController& root = *shown.root;
    std::vector<std::string> seen;
    struct Delegate : ActionSheetDelegate {
        ViewController* root = nullptr;
        std::vector<std::string>* seen = nullptr;
        void actionSheetClickedButtonAtIndex(ActionSheet&, int) override {
            seen->push_back(root->presentedViewController() ? "click: still presenting" : "click: free");
        }
        void actionSheetDidDismissWithButtonIndex(ActionSheet&, int) override {
            seen->push_back(root->presentedViewController() ? "did: still presenting" : "did: free");
        }
    };
    auto delegate = std::make_shared<Delegate>();
    delegate->root = &root;
    delegate->seen = &seen;

    auto inner = std::make_shared<View>(Rect(0, 0, 10, 10));
    root.view()->addSubview(inner);
    auto sheet = ActionSheet::make("Pick", delegate, "Cancel", "", {"One"});
    sheet->showInView(inner.get());
    ASSERT_TRUE(sheet->visible());
    ASSERT_NE(root.presentedViewController(), nullptr);
    EXPECT_EQ(root.presentedViewController()->className(), "ActionSheet");
    auto screen = std::make_shared<ViewController>();
    root.presentViewController(screen, false);
    EXPECT_EQ(screen->presentingViewController(), nullptr) << "refused while the sheet is up";
    sheet->tapButton("One");
    EXPECT_EQ(seen, (std::vector<std::string>{"click: still presenting", "did: free"}));

    // Shown in the window, the sheet is the root screen's to present: refused
    // while the root presents a screen; shown in that screen's view, it comes up.
    root.presentViewController(screen, false);
    loop().runUntilIdle();
    // The window's sheet belongs to root, which now presents screen, so it is refused. Shown in
    // screen's view, the sheet is presented by screen.
    auto inWindow = ActionSheet::make("Window", {}, "Cancel", "", {});
    inWindow->showInView(shown.window.get());
    EXPECT_FALSE(inWindow->visible());
    inWindow->showInView(screen->view().get());
    EXPECT_TRUE(inWindow->visible());
    EXPECT_EQ(screen->presentedViewController()->className(), "ActionSheet");

    // A view in no window has no screen to present from, so the sheet is refused, giving the third
    // refused event.
    auto nowhere = ActionSheet::make("Nowhere", {}, "Cancel", "", {});
    auto loose = std::make_shared<View>();
    nowhere->showInView(loose.get());
    EXPECT_FALSE(nowhere->visible());
    EXPECT_EQ(events("refused"),
              (std::vector<std::string>{
                  "present ViewController on ViewController which is already presenting ActionSheet",
                  "present ActionSheet on ViewController which is already presenting ViewController",
                  "present ActionSheet in a view that is in no window"}));
    // Only Pick and the sheet shown in screen's view were recorded; refused sheets leave no
    // actionsheet event.
    EXPECT_EQ(events("actionsheet").size(), 2u);
}

TEST_F(Alerts, BeforeSystemEightAnActionSheetIsNoPresentation) {
    // A fresh environment for the iphone4 device. There the sheet shows over the window while root
    // presents screen, and nothing is refused.
    makeEnvironment("iphone4");
    auto shown = showRootScreen();
    auto screen = std::make_shared<ViewController>();
    shown.root->presentViewController(screen, false);
    auto sheet = ActionSheet::make("Window", {}, "Cancel", "", {});
    sheet->showInView(shown.window.get());
    EXPECT_TRUE(sheet->visible());
    EXPECT_EQ(screen->presentedViewController(), nullptr);
    EXPECT_TRUE(events("refused").empty());
}
