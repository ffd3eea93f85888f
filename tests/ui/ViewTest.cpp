/*
 * Tests the view layer without screens: how subviews are added, ordered and removed, how
 * autoresizing masks share out a superview's size change, and how window membership, visibility
 * and first-responder status follow the hierarchy. They also cover how bundle images get their
 * size in points, and how controls run their actions and describe themselves in one line. Most
 * tests build views directly and compare subview orders as raw pointers from children(). Images
 * writes PNG files into the fixture's bundle before loading them by name, and Controls keeps one
 * button in a window with an action that counts taps. The ViewDescriptions tests run without the
 * fixture.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/Application.h"
#include "platform/ui/Controls.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Text.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform::ui;
using uitest::UiTest;

namespace {

// Direct subviews in back-to-front order, as raw pointers for comparing with expected vectors.
std::vector<View*> children(const View& v) {
    std::vector<View*> out;
    for (const auto& s : v.subviews()) out.push_back(s.get());
    return out;
}

}  // namespace

class ViewHierarchy : public UiTest {};

TEST_F(ViewHierarchy, AddingAViewThatHasASuperviewMovesIt) {
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), child = std::make_shared<View>();
    a->addSubview(child);
    // Adding the child to b takes it out of a first, so it is never in two subview lists.
    b->addSubview(child);
    EXPECT_TRUE(a->subviews().empty());
    EXPECT_EQ(children(*b), std::vector<View*>{child.get()});
    EXPECT_EQ(child->superview(), b.get());

    // Adding it again to the same superview puts it on top, once.
    auto other = std::make_shared<View>();
    b->addSubview(other);
    // Re-adding moves child from below other to the top, and it still appears once.
    b->addSubview(child);
    EXPECT_EQ(children(*b), (std::vector<View*>{other.get(), child.get()}));
}

// One autoresizing case: the mask under test and the child's expected frame after the parent grows
// by 100 x 60.
struct AutoresizeCase {
    const char* name;
    std::uint32_t mask;
    Rect after;  // the child (10, 20, 100, 50) of a 300 x 200 view grown to 400 x 260
};

TEST_F(ViewHierarchy, SubviewsTakeTheirShareOfASizeChangeByTheirMask) {
    using namespace autoresizing;
    // Worked: the parent grows by 100 in width and 60 in height. With both dimensions flexible the
    // child becomes 100 + 100 = 200 wide and 50 + 60 = 110 high. A flexible left margin moves x to
    // 10 + 100 = 110. A flexible bottom margin takes all 60 below the child, so its frame is
    // unchanged.
    const AutoresizeCase cases[] = {
        {"none", 0, Rect(10, 20, 100, 50)},
        {"width and height", FlexibleWidth | FlexibleHeight, Rect(10, 20, 200, 110)},
        {"left margin", FlexibleLeftMargin, Rect(110, 20, 100, 50)},
        {"bottom margin", FlexibleBottomMargin, Rect(10, 20, 100, 50)},
        // 100 more points shared by the left margin (10) and the right margin (190).
        {"both margins", FlexibleLeftMargin | FlexibleRightMargin, Rect(15, 20, 100, 50)},
        // 60 more points shared by the top margin (20) and the height (50) by their values.
        {"top margin and height", FlexibleTopMargin | FlexibleHeight,
         Rect(10, 20 + 60 * 20.0 / 70, 100, 50 + 60 * 50.0 / 70)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto parent = std::make_shared<View>(Rect(0, 0, 300, 200));
        auto child = std::make_shared<View>(Rect(10, 20, 100, 50));
        child->setAutoresizingMask(c.mask);
        parent->addSubview(child);
        // The new origin (5, 5) has no effect on the child; only the size change is shared out.
        parent->setFrame(Rect(5, 5, 400, 260));
        EXPECT_EQ(child->frame(), c.after) << child->frame().toString();
        // Moving without resizing changes nothing.
        parent->setFrame(Rect(50, 50, 400, 260));
        EXPECT_EQ(child->frame(), c.after);
    }
}

TEST_F(ViewHierarchy, ResizingReachesGrandchildrenThroughResizedChildren) {
    auto root = std::make_shared<View>(Rect(0, 0, 375, 667));
    auto child = std::make_shared<View>(root->bounds());
    auto grandchild = std::make_shared<View>(child->bounds());
    for (auto& v : {child, grandchild})
        v->setAutoresizingMask(autoresizing::FlexibleWidth | autoresizing::FlexibleHeight);
    root->addSubview(child);
    child->addSubview(grandchild);
    // The child grows to 667 x 375, and that resize passes on to the grandchild, which also fills
    // it.
    root->setFrame(Rect(0, 0, 667, 375));
    EXPECT_EQ(grandchild->frame(), Rect(0, 0, 667, 375));
}

TEST_F(ViewHierarchy, InsertAtIndexAboveAndBelowAndReorder) {
    auto parent = std::make_shared<View>();
    auto a = std::make_shared<View>(), b = std::make_shared<View>(), c = std::make_shared<View>(),
         d = std::make_shared<View>();
    parent->addSubview(a);
    parent->addSubview(b);
    // Index 0 is the back, so c goes below a and b.
    parent->insertSubview(c, 0);
    EXPECT_EQ(children(*parent), (std::vector<View*>{c.get(), a.get(), b.get()}));
    // d lands directly above a, not at the top.
    parent->insertSubviewAbove(d, a.get());
    EXPECT_EQ(children(*parent), (std::vector<View*>{c.get(), a.get(), d.get(), b.get()}));
    parent->insertSubviewBelow(b, c.get());  // moving a subview below a sibling
    EXPECT_EQ(children(*parent), (std::vector<View*>{b.get(), c.get(), a.get(), d.get()}));
    parent->bringSubviewToFront(c.get());
    EXPECT_EQ(children(*parent), (std::vector<View*>{b.get(), a.get(), d.get(), c.get()}));
    parent->sendSubviewToBack(d.get());
    EXPECT_EQ(children(*parent), (std::vector<View*>{d.get(), b.get(), a.get(), c.get()}));
    parent->insertSubview(a, 99);  // past the end: on top
    EXPECT_EQ(parent->subviews().back().get(), a.get());
}

TEST_F(ViewHierarchy, RefusesCyclesAndKeepsRemovedViewsAliveWhileHeld) {
    auto top = std::make_shared<View>(), mid = std::make_shared<View>(), leaf = std::make_shared<View>();
    top->addSubview(mid);
    mid->addSubview(leaf);
    leaf->addSubview(top);  // an ancestor may not become a subview
    // A view may not become its own subview either; both calls leave the tree as it was.
    mid->addSubview(mid);
    EXPECT_TRUE(leaf->subviews().empty());
    EXPECT_TRUE(mid->isDescendantOf(top.get()));
    // viewWithTag checks the view itself first, so top, with no tag set, matches 0.
    EXPECT_EQ(top->viewWithTag(0), top.get());
    leaf->setTag(7);
    EXPECT_EQ(top->viewWithTag(7), leaf.get());

    std::weak_ptr<View> weakMid = mid;
    // After mid.reset() the test keeps only a weak reference, so removing mid from top frees it,
    // while leaf, still held by the test, survives.
    mid.reset();
    top->subviews().front()->removeFromSuperview();
    EXPECT_TRUE(weakMid.expired());
    EXPECT_EQ(leaf->superview(), nullptr);  // the dead superview is forgotten
}

TEST_F(ViewHierarchy, WindowAndVisibilityFollowTheHierarchy) {
    auto window = std::make_shared<Window>(Screen::mainBounds());
    auto container = std::make_shared<View>(Rect(0, 0, 100, 100));
    auto label = std::make_shared<Label>(Rect(0, 0, 50, 20));
    container->addSubview(label);
    EXPECT_EQ(label->window(), nullptr);
    EXPECT_FALSE(label->isVisible());

    window->addSubview(container);
    EXPECT_EQ(label->window(), window.get());
    // A window is its own window().
    EXPECT_EQ(window->window(), window.get());
    EXPECT_TRUE(label->isVisible());

    container->setHidden(true);
    EXPECT_FALSE(label->isVisible());
    container->setHidden(false);
    // Alpha 0 makes descendants invisible, just as hidden does.
    container->setAlpha(0);
    EXPECT_FALSE(label->isVisible());
    container->setAlpha(1);

    container->removeFromSuperview();
    EXPECT_EQ(label->window(), nullptr);

    // A window that dies leaves its views without a window.
    window->addSubview(container);
    // Dropping the test's window reference destroys the window, and the views it held are left
    // with neither a window nor a superview.
    window.reset();
    EXPECT_EQ(label->window(), nullptr);
    EXPECT_EQ(container->superview(), nullptr);
}

TEST_F(ViewHierarchy, FirstResponderIsKeptByTheWindow) {
    auto window = std::make_shared<Window>(Screen::mainBounds());
    auto form = std::make_shared<View>();
    auto name = std::make_shared<TextField>(), mail = std::make_shared<TextField>();
    auto plain = std::make_shared<View>();
    form->addSubview(name);
    form->addSubview(mail);
    form->addSubview(plain);

    EXPECT_FALSE(name->becomeFirstResponder());  // not in a window yet
    window->addSubview(form);
    EXPECT_TRUE(name->becomeFirstResponder());
    EXPECT_EQ(window->firstResponder(), name.get());
    // A plain View refuses to become first responder.
    EXPECT_FALSE(plain->becomeFirstResponder());
    // The window holds one first responder, so mail taking it takes it from name.
    EXPECT_TRUE(mail->becomeFirstResponder());
    EXPECT_FALSE(name->isFirstResponder());
    EXPECT_TRUE(mail->isFirstResponder());

    // endEditing on an ancestor resigns the first responder inside it.
    form->endEditing();
    EXPECT_EQ(window->firstResponder(), nullptr);

    mail->becomeFirstResponder();
    mail->removeFromSuperview();  // leaving the window ends its editing
    EXPECT_EQ(window->firstResponder(), nullptr);

    // A disabled field refuses first responder even inside a window.
    name->setEnabled(false);
    EXPECT_FALSE(name->becomeFirstResponder());
}

class Images : public UiTest {};

TEST_F(Images, NaturalSizeIsPixelsDividedByTheScaleOfTheFileName) {
    // Sizes are in pixels. The @Nx suffix gives the scale, and the size in points is pixels
    // divided by it: badge 60 x 30 at @2x gives 30 x 15, the splash 30 x 60 at @3x gives 10 x 20,
    // and icon@2x 20 x 20 gives 10 x 10.
    writeBundlePng("logo.png", 40, 20);
    writeBundlePng("www/badge@2x.png", 60, 30);
    writeBundlePng("www/Default-736h@3x.png", 30, 60);
    writeBundlePng("icon.png", 10, 10);
    writeBundlePng("icon@2x.png", 20, 20);

    auto logo = Image::named("logo.png");
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->size, (Size{40, 20}));
    EXPECT_EQ(logo->scale, 1);

    // Found in www/ through its @2x variant.
    auto badge = Image::named("badge.png");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->size, (Size{30, 15}));
    EXPECT_EQ(badge->scale, 2);
    // The name kept is the one asked for, not the file's.
    EXPECT_EQ(badge->name, "badge.png");

    auto splash = Image::named("Default-736h@3x.png");
    ASSERT_TRUE(splash);
    EXPECT_EQ(splash->size, (Size{10, 20}));

    // On a 2x phone the @2x file wins over the plain one; the size in points is the same.
    auto icon = Image::named("icon");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->scale, 2);
    EXPECT_EQ(icon->size, (Size{10, 10}));

    EXPECT_FALSE(Image::named("missing.png"));
    // A path leaving the bundle finds nothing, and so does an empty name.
    EXPECT_FALSE(Image::named("../outside.png"));
    EXPECT_FALSE(Image::named(""));
}

TEST_F(Images, BytesThatAreNoImageGiveNoValue) {
    writeBundleFile("www/broken.png", "not a picture");
    EXPECT_FALSE(Image::named("broken.png"));
    EXPECT_FALSE(Image::fromData(""));
    // The first ten bytes of a valid PNG are not enough to make an image.
    EXPECT_FALSE(Image::fromData(uitest::pngBytes(8, 8).substr(0, 10)));
    // The second argument is the scale: 8 x 4 pixels at scale 2 give 4 x 2 points.
    auto img = Image::fromData(uitest::pngBytes(8, 4), 2);
    ASSERT_TRUE(img);
    EXPECT_EQ(img->size, (Size{4, 2}));
}

TEST_F(Images, ImageViewTakesTheImagesNaturalSize) {
    writeBundlePng("www/loader-new@2x.png", 100, 50);
    // A 100 x 50 @2x file makes a 50 x 25 point image, which sets the view's initial frame.
    ImageView view(Image::named("loader-new.png"));
    EXPECT_EQ(view.frame(), Rect(0, 0, 50, 25));
    view.setFrame(Rect(5, 6, 1, 1));
    // sizeToFit resets the size to the image's and keeps the origin (5, 6).
    view.sizeToFit();
    EXPECT_EQ(view.frame(), Rect(5, 6, 50, 25));
}

class Controls : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        window = std::make_shared<Window>(Screen::mainBounds());
        button = Button::withType(ButtonType::Custom);
        window->addSubview(button);
        // Added without an event, this action is what actionNames() with no event lists.
        button->addTarget("goBackButtonClicked", [this] { ++taps; });
    }

public:
    std::shared_ptr<Window> window;
    std::shared_ptr<Button> button;
    int taps = 0;
};

TEST_F(Controls, ButtonCarriesItsNamedAction) {
    // This target is registered for TouchDown, so it shows only under actionNames(TouchDown).
    button->addTarget(
        "touched", [] {}, ControlEvent::TouchDown);
    EXPECT_EQ(button->actionNames(), std::vector<std::string>{"goBackButtonClicked"});
    EXPECT_EQ(button->actionNames(ControlEvent::TouchDown), std::vector<std::string>{"touched"});
    button->removeAllTargets();
    EXPECT_TRUE(button->actionNames().empty());
}

TEST_F(Controls, TapRunsActionsOnlyWhenEnabledVisibleAndTakingTouches) {
    struct Case {
        const char* name;
        std::function<void(Controls&)> setUp;
        bool runs;
    };
    std::vector<Case> cases = {
        {"plain", [](Controls&) {}, true},
        {"disabled", [](Controls& t) { t.button->setEnabled(false); }, false},
        {"hidden", [](Controls& t) { t.button->setHidden(true); }, false},
        {"transparent", [](Controls& t) { t.button->setAlpha(0); }, false},
        {"not in a window", [](Controls& t) { t.button->removeFromSuperview(); }, false},
        {"no touches", [](Controls& t) { t.button->setUserInteractionEnabled(false); }, false},
        {"superview takes no touches", [](Controls& t) { t.window->setUserInteractionEnabled(false); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case starts from a button that can be tapped: each property a case may change is
        // reset, and the button is put back in the window because one case removes it.
        button->setEnabled(true);
        button->setHidden(false);
        button->setAlpha(1);
        button->setUserInteractionEnabled(true);
        window->setUserInteractionEnabled(true);
        window->addSubview(button);
        taps = 0;
        c.setUp(*this);
        // tap() reports whether the action ran.
        EXPECT_EQ(button->tap(), c.runs);
        EXPECT_EQ(taps, c.runs ? 1 : 0);
        button->sendActions(ControlEvent::TouchUpInside);  // from code: always
        // sendActions skips the checks tap() makes, so the count goes up by one more: 2 when the
        // tap ran, 1 when it was refused.
        EXPECT_EQ(taps, c.runs ? 2 : 1);
    }
}

TEST_F(Controls, AnActionMayCloseTheScreenThatHoldsTheButton) {
    auto screen = std::make_shared<View>();
    auto close = Button::withType(ButtonType::System);
    screen->addSubview(close);
    window->addSubview(screen);
    std::weak_ptr<Button> weakClose = close;
    bool second = false;
    close->addTarget("close", [&] { screen->removeFromSuperview(), screen.reset(); });
    close->addTarget("after", [&] { second = true; });
    // After close.reset() the test holds the button only weakly, and the first action then drops
    // the screen that contains it. The second action must still run, and the button must be gone
    // once tap() returns.
    close.reset();
    EXPECT_TRUE(weakClose.lock()->tap());
    EXPECT_TRUE(second);
    EXPECT_TRUE(weakClose.expired());
}

TEST_F(Controls, TypingSwitchingAndSliding) {
    auto field = std::make_shared<TextField>();
    window->addSubview(field);
    std::vector<std::string> seen;
    field->addTarget(
        "changed", [&] { seen.push_back(field->text); }, ControlEvent::EditingChanged);
    // Typing makes the field first responder and sends EditingChanged with the new text.
    field->type("ab");
    field->shouldChange = [](const std::string& t) { return t.size() <= 3; };
    // shouldChange gets the proposed text; "abcd" has 4 characters, so it returns false, the text
    // is refused and no event is sent.
    field->type("abcd");  // refused by the hook
    field->type("abc");
    EXPECT_EQ(seen, (std::vector<std::string>{"ab", "abc"}));
    EXPECT_TRUE(field->isFirstResponder());
    int returns = 0;
    field->addTarget(
        "done", [&] { ++returns; }, ControlEvent::EditingDidEndOnExit);
    // Return sends EditingDidEndOnExit and resigns first responder.
    field->pressReturn();
    EXPECT_EQ(returns, 1);
    EXPECT_FALSE(field->isFirstResponder());

    auto toggle = std::make_shared<Switch>();
    int changes = 0;
    toggle->addTarget(
        "switched", [&] { ++changes; }, ControlEvent::ValueChanged);
    toggle->toggle();
    EXPECT_TRUE(toggle->on);
    toggle->setEnabled(false);
    // toggle() on a disabled switch changes nothing and sends no event.
    toggle->toggle();
    EXPECT_TRUE(toggle->on);
    EXPECT_EQ(changes, 1);
    // A user's tap flips it too, while it is enabled.
    EXPECT_FALSE(toggle->tap());
    toggle->setEnabled(true);
    window->addSubview(toggle);
    EXPECT_TRUE(toggle->tap());
    EXPECT_FALSE(toggle->on);
    EXPECT_EQ(changes, 2);

    auto slider = std::make_shared<Slider>();
    slider->minimumValue = 1;
    slider->maximumValue = 5;
    // slide clamps to the range from minimumValue to maximumValue: 9 gives 5 and -2 gives 1.
    slider->slide(9);
    EXPECT_EQ(slider->value, 5);
    slider->slide(-2);
    EXPECT_EQ(slider->value, 1);
}

TEST(ViewDescriptions, OneLineWithKindFrameAndOwnState) {
    Label label(Rect(10, 20.5, 100, 21));
    // The quote and the newline come out escaped inside the quoted text of the description.
    label.text = "Hello \"you\"\nthere";
    EXPECT_EQ(label.describe(),
              "Label (10, 20.5, 100, 21) \"Hello \\\"you\\\"\\nthere\" color=#000000 font=System 17 align=natural lines=1");

    Button button;
    button.setFrame(Rect(0, 47, 35, 30));
    button.setTitle("Log In");
    button.setEnabled(false);
    button.setIdentifier("login");
    EXPECT_EQ(button.describe(), "Button (0, 47, 35, 30) \"Log In\" font=System 15 align=center disabled id=login");

    Image img;
    img.name = "reload-icon.png";
    Button icon;
    icon.setImage(img);
    // A button with only an image describes itself by the image's name.
    EXPECT_EQ(icon.describe(), "Button (0, 0, 0, 0) image=reload-icon.png");

    TextField secret(Rect(0, 0, 10, 10));
    secret.text = "hunter2";
    secret.secureTextEntry = true;
    std::string line = secret.describe();
    // Secure entry keeps the text out of the description and shows bullets in its place.
    EXPECT_EQ(line.find("hunter2"), std::string::npos);
    EXPECT_NE(line.find("\u2022\u2022\u2022\u2022\u2022\u2022\u2022"), std::string::npos);

    Switch sw;
    sw.on = true;
    EXPECT_EQ(sw.describe(), "Switch (0, 0, 0, 0) on");

    ActivityIndicatorView spinner(ActivityIndicatorStyle::WhiteLarge);
    spinner.startAnimating();
    // With no frame given, a WhiteLarge indicator is 37 x 37.
    EXPECT_EQ(spinner.describe(), "ActivityIndicator (0, 0, 37, 37) animating");
    spinner.stopAnimating();
    EXPECT_TRUE(spinner.hidden());  // hides when stopped
    EXPECT_EQ(spinner.describe(), "ActivityIndicator (0, 0, 37, 37) stopped hidden");

    ImageView empty;
    // An image view without an image says so.
    EXPECT_EQ(empty.describe(), "ImageView (0, 0, 0, 0) no-image");
}

// The names a user can tap a control by: the actions a tap sends, each once,
// in the order they were added; actions of other events are no tap's.
TEST(ViewDescriptions, AControlNamesTheActionsATapSends) {
    Button button;
    button.setIdentifier("back");
    button.addTarget("backButtonClicked", [] {});
    button.addTarget(
        "flash", [] {}, ControlEvent::TouchDown);
    button.addTarget("done:", [] {});
    // TouchDown's "flash" is left out; the two tap actions appear in the order they were added,
    // before the identifier.
    EXPECT_EQ(button.describe(), "Button (0, 0, 0, 0) action=backButtonClicked action=done: id=back");

    Switch sw;
    sw.addTarget(
        "changed", [] {}, ControlEvent::ValueChanged);
    sw.setEnabled(false);
    // A disabled switch adds "disabled" after its state, and its ValueChanged action is not named.
    EXPECT_EQ(sw.describe(), "Switch (0, 0, 0, 0) off disabled");
}
