// The home's stored state as the tests that compare two journeys read it: a
// file the app keeps under the name the user chose, the same bytes, is the
// file the other journey kept under its own name; any other move, or other
// bytes, is a file lost and one new.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "support/HomeState.h"
#include "support/ScratchEnvironment.h"
#include "support/TempFiles.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;

struct Move {
    const char* name;
    const char* to;     // where the film lies in the second state
    const char* bytes;  // what it holds there
    bool moved;         // the first file is gone
    bool kept;          // nothing the first state kept is lost
    bool same;          // nothing changed as the user sees it
};

TEST(HomeState, AFileTheUserNamedIsTheSameFileUnderItsNewName) {
    const Move moves[] = {
        {"under the name the user typed", "Documents/MyFolder/walk.mov", "film", true, true, true},
        {"under another name", "Documents/MyFolder/other.mov", "film", true, false, false},
        {"under the user's name with other bytes", "Documents/MyFolder/walk.mov", "filmed", true, false, false},
        {"under the user's name beside the first", "Documents/MyFolder/walk.mov", "film", false, true, false},
    };
    for (const auto& move : moves) {
        SCOPED_TRACE(move.name);
        ScratchEnvironment scratch;
        const fs::path film = scratch.home() / "Documents/MyFolder/01.06.2015, 12:00:00.mov";
        writeFile(film, "film");
        writeFile(scratch.home() / "Documents/notes.txt", "kept");
        const HomeState before = HomeState::now();
        if (move.moved) fs::remove(film);
        writeFile(scratch.home() / move.to, move.bytes);
        const HomeState after = HomeState::now();
        const HomeState::UsersNames names = {"walk"};
        EXPECT_EQ(after.holdsEveryPlaceOf(before), !move.moved) << "by its place alone";
        EXPECT_EQ(after.holdsEveryPlaceOf(before, names), move.kept);
        EXPECT_EQ(HomeState::differences(before, after, names).empty(), move.same)
            << ::testing::PrintToString(HomeState::differences(before, after, names));
    }
}

}  // namespace
}  // namespace tovimar::test
