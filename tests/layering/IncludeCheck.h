#pragma once
// Reads the include lines of every source file below a source root and checks
// each against a table of allowed folder edges. The reading is shared: a check
// of its own (how the router's files stack) takes the includes as read here.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Layers.h"

namespace tovimar::layering {

// An include that the table does not allow.
struct Violation {
    std::string file;     // relative to the source root, such as "app/MainViewController.h"
    int line = 0;         // 1-based
    std::string include;  // as written, such as "router/WebsiteSenderRule.h"
    std::string from;     // the including file's folder
    std::string to;       // the included file's folder
};

// One include of a file of our own folders, as read from a source file.
struct Include {
    std::string file;     // the including file, relative to the source root, such as "router/DeviceCommands.cpp"
    int line = 0;         // 1-based
    std::string written;  // as written, such as "../router/CommandTable.h" or "AreaHandlers.h"
    std::string target;   // the file it names, relative to the source root, such as "router/CommandTable.h"
};

// The path of an include line ("  #  include <router/X.h>") and whether it is
// quoted; nothing for any other line.
struct IncludeLine {
    std::string path;
    bool quoted = false;
};
std::optional<IncludeLine> parseInclude(std::string_view line);

// The C and C++ files below `root`, headers and included fragments of any
// usual name too (.h, .hpp, .c, .cpp, .inc, .ipp...), in order: what the
// include, write and blocking checks read.
std::vector<std::filesystem::path> sourcesBelow(const std::filesystem::path& root);

// Every include of our own folders in the files of sourcesBelow(root),
// in file and line order. An include line may have blanks around its '#'
// ("  #  include"); its path may be quoted or in angle brackets when it names
// one of our folders ("router/X.h", <router/X.h>), and a quoted one may name a
// file beside the including one ("X.h", "../router/X.h"), which counts by the
// file it reaches. Includes of outside libraries are left out.
std::vector<Include> includesBelow(const std::filesystem::path& root);

// "app/MainViewController.h:39: includes router/WebsiteSenderRule.h, but app
// may not include router (app may include: ...)".
std::string describe(const Violation& v, const std::vector<Edge>& edges);

// Every include of our own folders (quoted, or in angle brackets when it names
// one of them) in the files of sourcesBelow(root), checked against `edges`.
// Includes of outside libraries are not checked. An include that climbs out of
// its folder ("../router/X.h") counts by the folder it reaches.
std::vector<Violation> checkIncludes(const std::filesystem::path& root, const std::vector<Edge>& edges);

// What of `edges` no include below `root` goes through, one line each: a row
// with no list whose `from` includes nothing of its `to` ("router -> app"),
// and each header of a row's list that no file of `from` includes ("app ->
// ads MainScreenAds.h"; a pattern counts once one header matches it). A row
// from a folder to itself says what the folder is, and counts as used.
std::vector<std::string> unusedEdges(const std::filesystem::path& root, const std::vector<Edge>& edges);

// Every include below `root` of a library that only `owner` may use (the
// headers whose path starts with one of `libraries`), in a file outside
// `owner`. The violation's `to` is the library's header.
std::vector<Violation> checkLibraryIncludes(const std::filesystem::path& root,
                                            const std::vector<std::string_view>& libraries, const std::string& owner);

}  // namespace tovimar::layering
