// The router's files stack one way, from the command table up to the router's
// decision: every include of a router file names one of its own level or
// below, and an area file names no other area's file. The includes are read
// as the layering check reads them, in every form an include line takes.

#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "IncludeCheck.h"
#include "support/TempFiles.h"
#include "support/TestPaths.h"

namespace tovimar::layering {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFile;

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

// A router file's include of a router file, both by name below router/ without extension.
struct RouterInclude {
    Include include;
    std::string file, included;
};

std::vector<RouterInclude> routerIncludes(const fs::path& root) {
    std::vector<RouterInclude> found;
    auto nameInRouter = [](const std::string& path) -> std::optional<std::string> {
        fs::path relative = fs::path(path).lexically_relative("router");
        if (relative.empty() || *relative.begin() == "..") return std::nullopt;
        return relative.replace_extension().generic_string();
    };
    for (const auto& include : includesBelow(root)) {
        auto file = nameInRouter(include.file);
        auto included = nameInRouter(include.target);
        if (file && included) found.push_back({include, *file, *included});
    }
    return found;
}

// What runs against the stack, one line each: "router/X.cpp:3: includes W (router/Y): why".
std::vector<std::string> stackFaults(const std::vector<RouterInclude>& includes) {
    std::vector<std::string> faults;
    for (const auto& i : includes) {
        const std::string where = i.include.file + ":" + std::to_string(i.include.line) + ": includes " +
                                  i.include.written + " (router/" + i.included + "): ";
        if (levelOf(i.included) > levelOf(i.file))
            faults.push_back(where + "an include runs back up the router's stack");
        else if (levelOf(i.file) == RouterLevel::Area && levelOf(i.included) == RouterLevel::Area &&
                 i.included != i.file)
            faults.push_back(where + "an area file names no other area's file");
    }
    return faults;
}

TEST(RouterFiles, StackOneWayFromTheCommandTableToTheDecision) {
    auto includes = routerIncludes(fs::path(TOVIMAR_SOURCE_DIR) / "src");
    for (const auto& fault : stackFaults(includes)) ADD_FAILURE() << "src/" << fault;
    std::set<std::pair<std::string, std::string>> seen;
    for (const auto& i : includes) seen.insert({i.file, i.included});
    // The reading of the includes finds them: the registry names the areas, the router the registry.
    EXPECT_TRUE(seen.contains({"AreaHandlers", "DeviceCommands"}));
    EXPECT_TRUE(seen.contains({"MainScreenRouter", "AreaHandlers"}));
    EXPECT_TRUE(seen.contains({"DeviceCommands", "CommandTable"}));
}

struct StackCase {
    const char* file;   // below the source root
    const char* line;   // its one include line
    const char* fault;  // the end of the fault it makes; none when the stack allows it
};

class RouterStack : public ::testing::TestWithParam<StackCase> {};

TEST_P(RouterStack, KeepsEachIncludeToItsLevel) {
    const auto& c = GetParam();
    TempDir root("tovimar-router-stack");
    for (const char* header : {"router/CommandTable.h", "router/DeviceCommands.h", "router/MediaCommands.h",
                               "router/AreaHandlers.h", "router/MainScreenRouter.h", "app/MainViewController.h"})
        writeFile(root.path() / header, "#pragma once\n");
    writeFile(root.path() / c.file, std::string("#pragma once\n// what this file is\n") + c.line + "\n");

    auto faults = stackFaults(routerIncludes(root.path()));
    if (!c.fault) {
        EXPECT_EQ(faults, std::vector<std::string>{});
        return;
    }
    ASSERT_EQ(faults.size(), 1u);
    EXPECT_TRUE(faults[0].starts_with(std::string(c.file) + ":3: includes ")) << faults[0];
    EXPECT_TRUE(faults[0].ends_with(c.fault)) << faults[0];
}

constexpr const char* kBackUp = "an include runs back up the router's stack";
constexpr const char* kOtherArea = "an area file names no other area's file";

// One row per rule of the stack; the forms an include line may take are the
// include reader's own (IncludeEdges).
INSTANTIATE_TEST_SUITE_P(Table, RouterStack,
                         ::testing::Values(
                             // Down the stack, within an area, or out of the router.
                             StackCase{"router/DeviceCommands.cpp", "#include \"router/DeviceCommands.h\"", nullptr},
                             StackCase{"router/DeviceCommands.cpp", "#include \"CommandTable.h\"", nullptr},
                             StackCase{"router/CommandTable.cpp", "#include \"app/MainViewController.h\"", nullptr},
                             // Back up the stack (a file beside too), or sideways between areas.
                             StackCase{"router/AreaHandlers.cpp", "#include \"router/MainScreenRouter.h\"", kBackUp},
                             StackCase{"router/DeviceCommands.h", "#include \"AreaHandlers.h\"", kBackUp},
                             StackCase{"router/DeviceCommands.cpp", "#include \"MediaCommands.h\"", kOtherArea}));

}  // namespace
}  // namespace tovimar::layering
