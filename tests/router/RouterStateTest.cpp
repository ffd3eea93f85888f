// What the router keeps across commands: each area's object, one per class,
// made on first use and kept as long as the router. What the commands keep
// besides (the login flag, the last route) is checked through the commands.

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "router/RouterState.h"

namespace tovimar::test {
namespace {

// Counts the ones made in `makes`; `made` is its own count.
struct SheetOfAnArea {
    explicit SheetOfAnArea(int& makes) : made(++makes) {}
    std::string whatItKeeps() const { return numbers; }
    int made;
    std::string numbers;
};
struct ScreenOfAnother {
    std::string whatItKeeps() const { return {}; }
};
// A screen kept by its command, which says nothing of itself.
struct PlacesScreen {};

TEST(RouterState, KeepsOneObjectOfEachClassMadeOnItsFirstUse) {
    std::weak_ptr<SheetOfAnArea> first, last;
    {
        router::RouterState state;
        EXPECT_FALSE(state.kept<SheetOfAnArea>()) << "nothing before the first use";
        int makes = 0;
        first = state.keep<SheetOfAnArea>(makes);
        EXPECT_EQ(state.keep<SheetOfAnArea>(makes), first.lock());
        EXPECT_EQ(state.kept<SheetOfAnArea>(), first.lock());
        EXPECT_EQ(makes, 1) << "made once, from the arguments";
        EXPECT_FALSE(state.kept<ScreenOfAnother>()) << "each class has its own";
        EXPECT_NE(state.keep<ScreenOfAnother>(), nullptr);
        EXPECT_EQ(state.kept<SheetOfAnArea>(), first.lock());

        // A later one takes the place of the one kept before, which goes.
        auto later = std::make_shared<SheetOfAnArea>(makes);
        state.replace(later);
        EXPECT_EQ(state.kept<SheetOfAnArea>(), later);
        EXPECT_TRUE(first.expired());
        last = later;
    }
    EXPECT_TRUE(last.expired()) << "the objects go with the router's state";
}

TEST(RouterState, TellsWhatItKeepsWhereNothingKeptIsTheSameAsNoObject) {
    router::RouterState state;
    const std::string none = state.describeKept();
    EXPECT_EQ(none, "login available: no\n");

    int makes = 0;
    auto sheet = state.keep<SheetOfAnArea>(makes);
    state.keep<ScreenOfAnother>();
    EXPECT_EQ(state.describeKept(), none) << "objects that keep nothing yet are as none";

    sheet->numbers = "numbers 111, 222";
    state.setLoginAvailable(true);
    state.keepRoute({"map", "x", "1", "2", "3", "4"});
    EXPECT_EQ(state.describeKept(), "login available: yes\nSheetOfAnArea: numbers 111, 222\n")
        << "the route is read only by the command that keeps it";

    // A screen a command keeps to open again is told by how many were kept.
    state.replace(std::make_shared<PlacesScreen>());
    state.replace(std::make_shared<PlacesScreen>());
    EXPECT_NE(state.describeKept().find("PlacesScreen: 2 kept\n"), std::string::npos) << state.describeKept();
}

}  // namespace
}  // namespace tovimar::test
