// The dependency direction of src/: every include line against the one table
// of allowed folder edges, on the real source tree and on a small tree made at
// test time with one offender of each kind.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "IncludeCheck.h"
#include "Layers.h"
#include "support/TempFiles.h"
#include "support/TestPaths.h"

namespace tovimar::layering {
namespace {

using test::TempDir;
using test::writeFile;

TEST(Layering, EveryIncludeUnderSrcFollowsTheLayerTable) {
    auto edges = allowedEdges();
    // TOVIMAR_SOURCE_DIR names the checkout, so the test reads the real src/ tree.
    auto violations = checkIncludes(std::filesystem::path(TOVIMAR_SOURCE_DIR) / "src", edges);
    // Each refusal becomes its own failure line, with the path prefixed by "src/" so it can be
    // found from the checkout.
    for (const auto& v : violations) ADD_FAILURE() << "src/" << describe(v, edges);
    EXPECT_TRUE(violations.empty());
}

// An edge that nothing uses would let a new file bring back a tie that no test refuses.
TEST(Layering, TheTableAllowsNoEdgeTheCodeDoesNotUse) {
    auto unused = unusedEdges(std::filesystem::path(TOVIMAR_SOURCE_DIR) / "src", allowedEdges());
    for (const auto& edge : unused) ADD_FAILURE() << "nothing under src/ uses the edge " << edge;
    EXPECT_TRUE(unused.empty());
}

TEST(Layering, AnEdgeOrAListedHeaderThatNoIncludeReachesIsUnused) {
    TempDir root("tovimar-layers");
    writeFile(root.path() / "common/PageCall.h", "#pragma once\n");
    writeFile(root.path() / "router/Rows.h", "#pragma once\n");
    writeFile(root.path() / "media/PlayerViewController.h", "#pragma once\n#include \"common/PageCall.h\"\n");
    writeFile(root.path() / "app/Main.cpp", "#include \"router/Rows.h\"\n#include \"media/PlayerViewController.h\"\n");
    const std::vector<Edge> edges = {
        {"media", "media", {}, "its own"},
        {"media", "common", {}, "used"},
        {"media", "platform", {}, "not used"},
        {"app", "router", {"Rows.h", "Other.h"}, "one of two used"},
        {"app", "media", {"*ViewController.h"}, "a pattern that one header matches"},
        {"app", "photos", {"*ViewController.h"}, "a pattern that nothing matches"},
    };
    // Tracing the rows: media -> media is skipped as a self row, and common is reached through
    // PlayerViewController.h. Nothing reaches platform. Rows.h is included but Other.h is not, and
    // the media pattern matches PlayerViewController.h. No include reaches photos at all. The
    // results come in row order.
    EXPECT_EQ(unusedEdges(root.path(), edges),
              (std::vector<std::string>{"media -> platform", "app -> router Other.h", "app -> photos *ViewController.h"}));
}

struct IncludeCase {
    const char* file;  // below the source root
    const char* line;  // its one include line
    bool allowedByTable;
    // This is empty for allowed cases.
    const char* to;  // the folder the include reaches, when refused
};

class IncludeEdges : public ::testing::TestWithParam<IncludeCase> {};

TEST_P(IncludeEdges, AreCheckedByTheFolderTheyReachAndTheHeaderTheyName) {
    const auto& c = GetParam();
    TempDir root("tovimar-layers");
    // The headers the includes name, so relative includes find them.
    for (const char* header :
         {"app/MainViewController.h", "app/Plugins/PushToken.h", "router/CommandTable.h", "router/MainScreenRouter.h",
          "photos/GalleryViewController.h", "photos/PhotoCache.h", "notifications/PushAndBadge.h",
          "notifications/PushHistory.h", "notifications/MainScreenLocation.h", "platform/core/RunLoop.h",
          "common/PageCall.h", "host/Host.h", "feeds/Youtube/YoutubeViewController.h"})
        writeFile(root.path() / header, "#pragma once\n");
    writeFile(root.path() / c.file, std::string("#pragma once\n// what this file is\n") + c.line + "\n");

    auto edges = allowedEdges();
    auto violations = checkIncludes(root.path(), edges);
    // For an allowed case, any violation fails the test, and its describe text is shown.
    if (c.allowedByTable) {
        for (const auto& v : violations) ADD_FAILURE() << describe(v, edges);
        return;
    }
    ASSERT_EQ(violations.size(), 1u);
    const auto& v = violations[0];
    EXPECT_EQ(v.file, c.file);
    EXPECT_EQ(v.line, 3);
    EXPECT_EQ(v.to, c.to);
    std::string text = describe(v, edges);
    // This checks describe's format as well as the fields: location first, then the refused
    // folder.
    EXPECT_TRUE(text.starts_with(std::string(c.file) + ":3: includes ")) << text;
    EXPECT_NE(text.find(" may not include " + std::string(c.to)), std::string::npos) << text;
}

// Some cases exercise resolution rather than the table. "PhotoCache.h" is found beside its
// includer. "../router/CommandTable.h" climbs into router. The commented line and <vector> yield
// no include. "notifications/BadgeCount.h" is not on disk, yet it still counts because its first
// part names a folder.
INSTANTIATE_TEST_SUITE_P(
    Table, IncludeEdges,
    ::testing::Values(
        // Allowed: down the layers, within a folder, screens from the router, the app's entry from the host.
        IncludeCase{"common/Colors.cpp", "#include \"platform/core/RunLoop.h\"", true, ""},
        IncludeCase{"app/AppDelegate.cpp", "#include \"common/PageCall.h\"", true, ""},
        IncludeCase{"app/AppDelegate.cpp", "#include \"notifications/PushAndBadge.h\"", true, ""},
        IncludeCase{"app/GeofenceRegions.h", "#include \"notifications/MainScreenLocation.h\"", true, ""},
        IncludeCase{"app/Plugins/OpenImageShow.cpp", "#include \"photos/GalleryViewController.h\"", true, ""},
        IncludeCase{"router/MediaCommands.cpp", "#include \"photos/GalleryViewController.h\"", true, ""},
        IncludeCase{"router/FeedCommands.cpp", "#include <feeds/Youtube/YoutubeViewController.h>", true, ""},
        IncludeCase{"photos/GalleryViewController.cpp", "#include \"PhotoCache.h\"", true, ""},
        IncludeCase{"host/Host.cpp", "#include \"app/MainViewController.h\"", true, ""},
        IncludeCase{"app/MainViewControllerRouter.cpp", "#include \"router/MainScreenRouter.h\"", true, ""},
        IncludeCase{"platform/ui/View.cpp", "#include <vector>", true, ""},
        IncludeCase{"app/main.cpp", "// #include \"router/CommandTable.h\"", true, ""},
        // Refused: up the layers, sideways between subsystems, past an interface list.
        IncludeCase{"platform/ui/View.cpp", "#include \"app/MainViewController.h\"", false, "app"},
        IncludeCase{"common/Colors.cpp", "#include \"app/MainViewController.h\"", false, "app"},
        IncludeCase{"app/MainViewController.h", "#include \"router/CommandTable.h\"", false, "router"},
        IncludeCase{"app/MainViewController.h", "  #  include <router/CommandTable.h>", false, "router"},
        IncludeCase{"app/AppDelegate.cpp", "#include \"notifications/BadgeCount.h\"", false, "notifications"},
        IncludeCase{"app/Plugins/OpenImageShow.cpp", "#include \"photos/PhotoCache.h\"", false, "photos"},
        IncludeCase{"router/MediaCommands.cpp", "#include \"photos/PhotoCache.h\"", false, "photos"},
        IncludeCase{"photos/GalleryViewController.cpp", "#include \"notifications/PushHistory.h\"", false,
                    "notifications"},
        IncludeCase{"feeds/RSSViewController.cpp", "#include \"router/CommandTable.h\"", false, "router"},
        // Up to the app from a subsystem, whether or not the app includes its headers.
        IncludeCase{"media/PlayListViewController.cpp", "#include \"app/MainViewController.h\"", false, "app"},
        IncludeCase{"ads/MainScreenAds.cpp", "#include \"app/MainViewController.h\"", false, "app"},
        IncludeCase{"notifications/BeaconRanging.cpp", "#include \"app/MainViewController.h\"", false, "app"},
        IncludeCase{"photos/PhotoGalleryViewController.cpp", "#include \"app/Plugins/PushToken.h\"", false, "app"},
        IncludeCase{"notifications/PushHistory.cpp", "#include \"host/Host.h\"", false, "host"},
        // The host drives the app through its entry, not the router.
        IncludeCase{"host/Host.cpp", "#include \"router/CommandTable.h\"", false, "router"},
        IncludeCase{"app/WebsiteViews.cpp", "#include \"../router/CommandTable.h\"", false, "router"}));

TEST(Layering, OnlyThePlatformUsesTheWebEnginesLibraries) {
    // The first half checks the real tree. The second half checks a small tree whose expected
    // findings pin the matching rules.
    auto violations = checkLibraryIncludes(std::filesystem::path(TOVIMAR_SOURCE_DIR) / "src", kPlatformOnlyLibraries,
                                           "platform");
    for (const auto& v : violations)
        ADD_FAILURE() << "src/" << v.file << ":" << v.line << ": includes " << v.include << " outside src/platform";
    EXPECT_TRUE(violations.empty());

    TempDir root("tovimar-layers");
    writeFile(root.path() / "platform/ui/webkit/Engine.cpp", "#include <webkit2/webkit2.h>\n#include <gtk/gtk.h>\n");
    writeFile(root.path() / "host/Host.cpp", "#include <vector>\n#include <glib.h>\n");
    writeFile(root.path() / "reading/Reader.cpp", "// #include <gtk/gtk.h>\n  #  include \"webkit2/webkit2.h\"\n");
    // Engine.cpp is in the owner folder, so it is skipped. The commented gtk line is not parsed.
    // The spaced, quoted webkit2 line is. The expected count of 2 means glib.h matches a listed
    // prefix while <vector> does not.
    auto found = checkLibraryIncludes(root.path(), kPlatformOnlyLibraries, "platform");
    ASSERT_EQ(found.size(), 2u);
    // The findings come in path order, so host sorts before reading.
    EXPECT_EQ(found[0].file, "host/Host.cpp");
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[0].include, "glib.h");
    EXPECT_EQ(found[1].file, "reading/Reader.cpp");
    EXPECT_EQ(found[1].include, "webkit2/webkit2.h");
}

TEST(Layering, AFolderWithoutARowMayIncludeOnlyItself) {
    TempDir root("tovimar-layers");
    writeFile(root.path() / "common/PageCall.h", "#pragma once\n");
    writeFile(root.path() / "sandbox/Tool.h", "#pragma once\n");
    writeFile(root.path() / "sandbox/Tool.cpp", "#include \"sandbox/Tool.h\"\n#include \"common/PageCall.h\"\n");
    auto edges = allowedEdges();
    auto violations = checkIncludes(root.path(), edges);
    ASSERT_EQ(violations.size(), 1u) << (violations.empty() ? "" : describe(violations[0], edges));
    EXPECT_EQ(violations[0].file, "sandbox/Tool.cpp");
    EXPECT_EQ(violations[0].line, 2);
    EXPECT_EQ(violations[0].to, "common");
}

TEST(Layering, NoSubsystemIncludesTheApp) {
    // This walks the table only, so no source tree is read.
    for (const auto& e : allowedEdges()) {
        SCOPED_TRACE(std::string(e.from) + " -> " + std::string(e.to));
        if (e.to == "app") {
            // Only the router and the host may include the app.
            EXPECT_TRUE(e.from == "router" || e.from == "host")
                << "a screen that must call back takes a callback in its Launch instead";
        }
    }
}

TEST(Layering, TheTableKeepsThePlatformAtTheBottomAndTheHostAtTheTop) {
    for (const auto& e : allowedEdges()) {
        SCOPED_TRACE(std::string(e.from) + " -> " + std::string(e.to));
        // The platform may include only itself. Nothing may include the host, and every row must
        // give a reason.
        if (e.from == "platform") {
            EXPECT_EQ(e.to, "platform");
        }
        EXPECT_NE(e.to, "host");
        EXPECT_FALSE(e.why.empty());
        // Outside the router itself, only the app may include the router, and only through a named
        // header list.
        if (e.to == "router" && e.from != "router") {
            EXPECT_EQ(e.from, "app") << "only the main screen includes the router";
            EXPECT_FALSE(e.headers.empty()) << "the main screen includes only the router headers it names";
        }
    }
}

}  // namespace
}  // namespace tovimar::layering
