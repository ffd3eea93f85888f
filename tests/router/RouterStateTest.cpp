// What the router keeps across commands: each area's object, one per class,
// made on first use and kept as long as the router. What the commands keep
// besides (the login flag, the last route) is checked through the commands.

#include <memory>

#include <gtest/gtest.h>

#include "router/RouterState.h"

namespace tovimar::test {
namespace {

// Counts the ones made in `makes`; `made` is its own count.
struct SheetOfAnArea {
    explicit SheetOfAnArea(int& makes) : made(++makes) {}
    int made;
};
struct ScreenOfAnother {};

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

}  // namespace
}  // namespace tovimar::test
