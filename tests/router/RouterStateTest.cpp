// What the router keeps across commands: each area's object, one per class,
// made on first use and kept as long as the router. What the commands keep
// besides (the login flag, the last route) is checked through the commands.

#include <memory>

#include <gtest/gtest.h>

#include "router/RouterState.h"

namespace tovimar::test {
namespace {

struct SheetOfAnArea {
    int made;
};
struct ScreenOfAnother {};

TEST(RouterState, KeepsOneObjectOfEachClassMadeOnItsFirstUse) {
    std::weak_ptr<SheetOfAnArea> first, last;
    {
        router::RouterState state;
        EXPECT_FALSE(state.kept<SheetOfAnArea>()) << "nothing before the first use";
        int makes = 0;
        auto make = [&makes] { return std::make_shared<SheetOfAnArea>(SheetOfAnArea{++makes}); };
        first = state.keep<SheetOfAnArea>(make);
        EXPECT_EQ(state.keep<SheetOfAnArea>(make), first.lock());
        EXPECT_EQ(state.kept<SheetOfAnArea>(), first.lock());
        EXPECT_EQ(makes, 1);
        EXPECT_FALSE(state.kept<ScreenOfAnother>()) << "each class has its own";
        EXPECT_NE(state.keep<ScreenOfAnother>([] { return std::make_shared<ScreenOfAnother>(); }), nullptr);
        EXPECT_EQ(state.kept<SheetOfAnArea>(), first.lock());

        // A later one takes the place of the one kept before, which goes.
        auto later = std::make_shared<SheetOfAnArea>(SheetOfAnArea{9});
        state.replace(later);
        EXPECT_EQ(state.kept<SheetOfAnArea>(), later);
        EXPECT_TRUE(first.expired());
        last = later;
    }
    EXPECT_TRUE(last.expired()) << "the objects go with the router's state";
}

}  // namespace
}  // namespace tovimar::test
