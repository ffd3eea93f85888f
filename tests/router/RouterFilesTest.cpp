// The router's files stack one way, from the command table up to the router's
// decision: every include of a router file names one of its own level or
// below, and an area file names no other area's file.

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "support/TestPaths.h"

namespace tovimar::test {
namespace {

namespace fs = std::filesystem;

// From the bottom up: the command table, the context, the state and the
// objects the router keeps; each area's handlers; the registry of every
// area's handlers; the router's decision.
enum class RouterLevel { Base, Area, Registry, Decision };

RouterLevel levelOf(std::string_view file) {
    if (file == "MainScreenRouter") return RouterLevel::Decision;
    if (file == "AreaHandlers") return RouterLevel::Registry;
    if (file.ends_with("Commands")) return RouterLevel::Area;
    return RouterLevel::Base;
}

// The router files `file` includes, by name without extension.
std::vector<std::string> routerIncludes(const fs::path& file) {
    std::vector<std::string> names;
    std::ifstream in(file);
    std::string line;
    const std::string_view prefix = "#include \"router/";
    while (std::getline(in, line)) {
        if (!line.starts_with(prefix)) continue;
        std::string_view rest = std::string_view(line).substr(prefix.size());
        names.emplace_back(rest.substr(0, rest.find(".h\"")));
    }
    return names;
}

TEST(RouterFiles, StackOneWayFromTheCommandTableToTheDecision) {
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& entry : fs::directory_iterator(fs::path(TOVIMAR_SOURCE_DIR) / "src" / "router")) {
        const std::string file = entry.path().stem().string();
        for (const std::string& included : routerIncludes(entry.path())) {
            seen.insert({file, included});
            SCOPED_TRACE(entry.path().filename().string() + " includes router/" + included + ".h");
            EXPECT_TRUE(levelOf(included) <= levelOf(file)) << "an include runs back up the router's stack";
            if (levelOf(file) == RouterLevel::Area && levelOf(included) == RouterLevel::Area)
                EXPECT_EQ(included, file) << "an area file names no other area's file";
        }
    }
    // The reading of the includes finds them: the registry names the areas, the router the registry.
    EXPECT_TRUE(seen.contains({"AreaHandlers", "DeviceCommands"}));
    EXPECT_TRUE(seen.contains({"MainScreenRouter", "AreaHandlers"}));
    EXPECT_TRUE(seen.contains({"DeviceCommands", "CommandTable"}));
}

}  // namespace
}  // namespace tovimar::test
