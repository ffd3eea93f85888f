// The walk of the app (AppWalk.h) reaches every screen class there is: each
// class of the sources derived from the platform's view controller
// (ScreenClasses.h) is shown on some journey from the app's start, so the
// cover test that crosses what the walk finds covers every screen the app can
// show. A new screen class joins without a line here; only a screen that no
// journey from the start can show is left out below, with the reason.

#include <map>
#include <set>
#include <string>

#include <gtest/gtest.h>

#include "AppWalk.h"
#include "LaterStepRows.h"
#include "ScreenClasses.h"
#include "support/TempFiles.h"
#include "support/TestPaths.h"

namespace tovimar::test {
namespace {

// The sources' classes are read as the compiler reads their bases: through
// namespaces and chains of classes, a name looked for from the innermost
// scope out; comments, texts, forward declarations, enums, template
// parameters, classes local to a function and abstract bases are no screen
// classes.
TEST(ScreenClasses, AreTheClassesDerivedFromTheViewControllerThroughAnyNamespaceOrChain) {
    TempDir sources;
    writeFile(sources.path() / "platform" / "ui" / "ViewController.h",
              "namespace platform::ui {\nclass ViewController { };\nclass Sheet : public ViewController {};\n}\n");
    writeFile(sources.path() / "platform" / "media" / "Player.cpp",
              "#include \"x.h\"\nnamespace platform {\nnamespace media {\n"
              "template <class T> class Delegate {};\n"
              "class Player final : public ui::ViewController, public Delegate<int> {\n  struct Row : Delegate<char> "
              "{};\n};\n"
              "}  // namespace media\n}  // namespace platform\n");
    writeFile(sources.path() / "photos" / "Screens.h",
              "namespace tovimar {\n"
              "class ViewController : public platform::ui::ViewController, public virtual Other {};\n"
              "class Derived : public ViewController {};\n"
              "// class Commented : public platform::ui::ViewController {};\n"
              "/* class Blocked : public platform::ui::ViewController {}; */\n"
              "inline const char* text = \"class InText : public platform::ui::ViewController {\";\n"
              "enum class Kind { A };\nclass Forward;\nclass Other {};\n"
              "inline void f() { struct Local : platform::ui::ViewController {}; }\n"
              "namespace {\nstruct Hidden : Derived {};\n}\n"
              "class Base : public platform::ui::ViewController {\n  int count = 0;\n"
              "  virtual bool finish(int answer) const = 0;\n};\n"
              "class Made : public Base { int kept = 0; bool finish(int) const override { return true; } };\n"
              "}  // namespace tovimar\n");
    EXPECT_EQ(screenClassesOfTheSources(sources.path()),
              (std::set<std::string>{"platform::media::Player", "platform::ui::Sheet",
                                     "tovimar::(anonymous namespace)::Hidden", "tovimar::Derived", "tovimar::Made",
                                     "tovimar::ViewController"}));
}

// The screen classes no journey from the app's start shows, and why.
const std::map<std::string, std::string>& unreachable() {
    static const std::map<std::string, std::string> list = {
        {"platform::ui::WebContainerViewController",
         "the web container the app's main screen is made from: the app shows its main screen, never a bare "
         "container"},
        {"platform::ui::NavigationController", "no screen of the app shows a navigation stack"},
        {"tovimar::NewstandViewController",
         "runs a newsstand purchase without being shown (it holds itself alive until the store has answered)"},
        {"tovimar::RWStripeViewController", "runs the card payment of `callstripe` without being shown"},
        {"tovimar::PaymentPageViewController",
         "no command and no screen opens the card payment page (the card payment runs without a screen)"},
        {"tovimar::PaymentStatusViewController", "only the card payment page, which nothing opens, opens it"},
        {"tovimar::PhotoGalleryViewController", "no command and no screen opens it"},
        {"tovimar::BrezmontAdBrowserViewController",
         "the in-house banner's browser: the banner shows only in an app whose configuration asks for it, which "
         "the sample app's does not (tests/ads covers the browser, under a cover too)"},
    };
    return list;
}

TEST(TheWalk, ReachesEveryScreenClassTheAppCanShow) {
    // Only the whole walk reaches every screen; it takes minutes.
    if (!walk::everyCover()) GTEST_SKIP() << "the whole walk runs with TOVIMAR_EVERY_COVER=1";
    const auto classes = screenClassesOfTheSources(std::filesystem::path(TOVIMAR_SOURCE_DIR) / "src");
    ASSERT_GT(classes.size(), 30u) << "the sources' screen classes are read";
    std::map<std::string, std::string> reached;  // class -> the journey that showed it first
    for (const auto& entry : walk::entries())
        for (const auto& start : walk::startsOf(entry))
            for (const auto& [screen, journey] : walk::walked(start).screens) reached.emplace(screen, journey.text());
    // The steps only an outside party's own answer brings, which the walk's world does not give.
    for (const auto& row : laterStepRows()) {
        StepCase c;
        walk::ScreenWatch watch(c);
        openRow(row, c);
        fireRow(row, c);
        walk::settle(c);
        for (const auto& line : row.then) c.run(line);
        for (const auto& screen : watch.screens()) reached.emplace(screen, row.name);
    }

    for (const auto& screen : classes) {
        const bool excluded = unreachable().contains(screen);
        if (!excluded) {
            EXPECT_TRUE(reached.contains(screen)) << screen << " is shown on no journey the walk found";
        } else {
            EXPECT_FALSE(reached.contains(screen))
                << screen << " is listed as shown on no journey, yet " << reached[screen] << " shows it";
        }
    }
    for (const auto& [screen, journey] : reached)
        EXPECT_TRUE(classes.contains(screen)) << screen << " (" << journey << ") is a screen class the sources hold";
    for (const auto& [screen, why] : unreachable())
        EXPECT_TRUE(classes.contains(screen)) << screen << " is left out, but the sources hold no such screen class";
}

}  // namespace
}  // namespace tovimar::test
