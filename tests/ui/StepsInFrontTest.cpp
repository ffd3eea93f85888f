// A step a screen takes later on its own (a timer, an answer) that presents or
// closes a screen: it runs once nothing covers the screen, so that it acts on
// the screen's own place in the stack and the cover closes only when the user
// closes it.

#include <cctype>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

class Named : public ViewController {
public:
    explicit Named(std::string name) : name_(std::move(name)) {}
    std::string className() const override { return name_; }

private:
    std::string name_;
};

class StepsInFront : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<Window>(Screen::mainBounds());
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        loop().runUntilIdle();
    }

public:
    // What the covers of the table below use.
    using UiTest::loop;
    // `screen` presented over `under`, its appearance done.
    std::shared_ptr<ViewController> present(ViewController& under, const std::string& name) {
        auto screen = std::make_shared<Named>(name);
        under.presentViewController(screen, false);
        loop().runUntilIdle();
        return screen;
    }
    // The screen in front, by name.
    std::string front() { return root->topmostViewController()->className(); }
    // A step that notes that it ran.
    std::function<void()> note(const std::string& what) {
        return [this, what] { ran.push_back(what); };
    }

protected:
    std::shared_ptr<Window> window;
    std::shared_ptr<ViewController> root = std::make_shared<Named>("Main");
    std::vector<std::string> ran;
};

TEST_F(StepsInFront, AStepRunsAtOnceOnAScreenInFront) {
    auto screen = present(*root, "Launcher");
    EXPECT_TRUE(screen->isInFront());
    EXPECT_FALSE(root->isInFront());
    screen->whenInFront(note("step"));
    EXPECT_EQ(ran, std::vector<std::string>{"step"});
}

// The three covers of a screen: a screen presented over it (a notice's detail
// screen, a share sheet), and an alert waiting for the user.
struct Cover {
    const char* name;
    std::function<std::function<void()>(StepsInFront&, ViewController&)> show;  // returns how the user closes it
};

class UnderACover : public StepsInFront, public ::testing::WithParamInterface<Cover> {};

TEST_P(UnderACover, APresentWaitsUntilTheUserClosesTheCoverThenHappens) {
    auto launcher = present(*root, "Launcher");
    auto close = GetParam().show(*this, *launcher);
    const std::string covered = front();
    EXPECT_FALSE(launcher->isInFront());

    launcher->presentWhenInFront(std::make_shared<Named>("Player"), true);
    loop().runUntilIdle();
    EXPECT_EQ(front(), covered) << "the cover stays";
    EXPECT_TRUE(events("refused").empty()) << "nothing was asked of the platform yet";

    close();
    loop().runUntilIdle();
    EXPECT_EQ(front(), "Player");
    EXPECT_EQ(launcher->presentedViewController()->className(), "Player");
    EXPECT_TRUE(events("refused").empty());
}

TEST_P(UnderACover, AScreensOwnCloseWaitsAndThenClosesThatScreen) {
    auto launcher = present(*root, "Launcher");
    auto close = GetParam().show(*this, *launcher);
    const std::string covered = front();

    launcher->dismissWhenInFront(false);
    loop().runUntilIdle();
    EXPECT_EQ(front(), covered) << "the cover is not closed in the screen's place";
    EXPECT_EQ(root->presentedViewController(), launcher);

    close();
    loop().runUntilIdle();
    EXPECT_EQ(front(), "Main");
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

const std::vector<Cover>& covers() {
    static const std::vector<Cover> list = {
        {"a screen over it",
         [](StepsInFront& t, ViewController& under) -> std::function<void()> {
             auto detail = t.present(under, "NoticeDetails");
             return [detail] { detail->dismissViewController(true); };
         }},
        {"a sheet over it that leaves it on screen",
         [](StepsInFront& t, ViewController& under) -> std::function<void()> {
             auto sheet = std::make_shared<Named>("ShareSheet");
             sheet->modalPresentationStyle = ModalPresentationStyle::OverFullScreen;
             under.presentViewController(sheet, true);
             t.loop().runUntilIdle();
             return [sheet] { sheet->dismissViewController(true); };
         }},
        {"two screens over it",
         [](StepsInFront& t, ViewController& under) -> std::function<void()> {
             auto detail = t.present(under, "NoticeDetails");
             auto sheet = t.present(*detail, "ShareSheet");
             // The user closes the top one, then the other.
             return [&t, detail, sheet] {
                 sheet->dismissViewController(true);
                 t.loop().runUntilIdle();
                 EXPECT_EQ(t.front(), "NoticeDetails");
                 detail->dismissViewController(true);
             };
         }},
        {"an alert",
         [](StepsInFront&, ViewController&) -> std::function<void()> {
             auto alert = AlertView::make("Notification Message", "Sale today", {}, "OK");
             alert->show();
             return [alert] { alert->tapButton(0); };
         }},
    };
    return list;
}

INSTANTIATE_TEST_SUITE_P(Covers, UnderACover, ::testing::ValuesIn(covers()),
                         [](const auto& info) {
                             std::string name;
                             for (char c : std::string(info.param.name)) name += std::isalnum(c) ? c : '_';
                             return name;
                         });

TEST_F(StepsInFront, WithoutTheFormThePlatformRefusesOrClosesTheCover) {
    // What a later step met before: the present refused, the close taking the cover.
    auto launcher = present(*root, "Launcher");
    present(*launcher, "NoticeDetails");
    launcher->presentViewController(std::make_shared<Named>("Player"), true);
    EXPECT_EQ(events("refused"),
              std::vector<std::string>{"present Player on Launcher which is already presenting NoticeDetails"});
    launcher->dismissViewController(false);
    loop().runUntilIdle();
    EXPECT_EQ(front(), "Launcher");
}

TEST_F(StepsInFront, StepsRunInTheOrderTheyWereAskedAndEachSeesWhatTheOneBeforeDid) {
    auto launcher = present(*root, "Launcher");
    auto detail = present(*launcher, "NoticeDetails");
    launcher->whenInFront(note("first"));
    launcher->presentWhenInFront(std::make_shared<Named>("Player"), false);
    // Behind the present, the launcher is covered again by its own player.
    launcher->whenInFront(note("after the player"));
    detail->dismissViewController(false);
    loop().runUntilIdle();
    EXPECT_EQ(ran, std::vector<std::string>{"first"});
    EXPECT_EQ(front(), "Player");

    launcher->presentedViewController()->dismissViewController(false);
    loop().runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "after the player"}));
}

TEST_F(StepsInFront, AStepAskedWhileAnEarlierOneWaitsQueuesBehindIt) {
    auto launcher = present(*root, "Launcher");
    auto alert = AlertView::make("Title", "", {}, "OK");
    alert->show();
    launcher->whenInFront(note("first"));
    alert->tapButton(0);
    // The alert has gone, its check not yet run: a new step still comes second.
    launcher->whenInFront(note("second"));
    loop().runUntilIdle();
    EXPECT_EQ(ran, (std::vector<std::string>{"first", "second"}));
}

TEST_F(StepsInFront, WhatAnAlertsOwnAnswerDoesRunsAtOnce) {
    auto launcher = present(*root, "Launcher");
    auto alert = AlertView::make("Enter Name", "", {}, "Retake", {"Use Video"});
    alert->onClick = [&](int) { launcher->presentWhenInFront(std::make_shared<Named>("List"), false); };
    alert->show();
    alert->tapButton(1);
    EXPECT_EQ(front(), "List");
}

TEST_F(StepsInFront, AStepOfAScreenThatClosesOrGoesNeverRuns) {
    auto launcher = present(*root, "Launcher");
    auto detail = present(*launcher, "NoticeDetails");
    launcher->whenInFront(note("closed"));
    // Something else closes the launcher with everything over it.
    root->dismissViewController(false);
    loop().runUntilIdle();
    EXPECT_TRUE(ran.empty());

    // Presented again: the step of its earlier presentation stays dropped.
    root->presentViewController(launcher, false);
    loop().runUntilIdle();
    ASSERT_TRUE(launcher->isInFront());
    ViewController::runStepsInFront();
    EXPECT_TRUE(ran.empty());

    // A screen that goes while its step waits takes the step with it.
    auto other = present(*launcher, "Other");
    auto cover = present(*other, "NoticeDetails");
    bool destroyed = false;
    struct Flag {
        bool* set;
        ~Flag() { *set = true; }
    };
    auto flag = std::make_shared<Flag>(Flag{&destroyed});
    other->whenInFront([this, flag] { ran.push_back("gone"); });
    flag.reset();
    std::weak_ptr<ViewController> weakOther = other;
    launcher->dismissViewController(false);  // closes Other and the cover
    other.reset();
    cover.reset();
    loop().runUntilIdle();
    EXPECT_TRUE(weakOther.expired());
    ViewController::runStepsInFront();
    EXPECT_TRUE(ran.empty());
    EXPECT_TRUE(destroyed) << "the step let go of what it held";
}

TEST_F(StepsInFront, AStepAskedOfAClosedScreenIsDropped) {
    auto launcher = present(*root, "Launcher");
    launcher->dismissViewController(false);
    loop().runUntilIdle();
    launcher->whenInFront(note("late"));
    launcher->dismissWhenInFront(false);
    loop().runUntilIdle();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(front(), "Main");
}

TEST_F(StepsInFront, TheRootCoveredByAScreenWaitsForIt) {
    auto detail = present(*root, "NoticeDetails");
    root->presentWhenInFront(std::make_shared<Named>("Inbox"), false);
    loop().runUntilIdle();
    EXPECT_EQ(front(), "NoticeDetails");
    detail->dismissViewController(true);
    loop().runUntilIdle();
    EXPECT_EQ(front(), "Inbox");
}

TEST_F(StepsInFront, AScreenInsideAnotherIsCoveredWhenItsContainerIs) {
    auto page = std::make_shared<Named>("PayU");
    auto navigation = std::make_shared<NavigationController>(page);
    root->presentViewController(navigation, false);
    loop().runUntilIdle();
    ASSERT_TRUE(page->isInFront());
    auto detail = present(*navigation, "NoticeDetails");
    EXPECT_FALSE(page->isInFront());
    page->dismissWhenInFront(false);
    loop().runUntilIdle();
    EXPECT_EQ(front(), "NoticeDetails");
    detail->dismissViewController(false);
    loop().runUntilIdle();
    EXPECT_EQ(front(), "Main");
}

}  // namespace
