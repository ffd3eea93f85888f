/*
 * Reads the include lines of the C and C++ files below a source root and judges each one by
 * folder. sourcesBelow lists the files in path order. includesBelow reads each line with
 * parseInclude and turns its path into a root-relative file with resolve, keeping only includes
 * that reach our own top folders. checkIncludes and unusedEdges reduce each include to three
 * parts: the folder it comes from, the folder it reaches, and the header path inside that folder.
 * They compare these against the Edge rows, one to find refusals and one to find rows nothing
 * uses. checkLibraryIncludes matches written paths by prefix without resolving them, and each call
 * walks the tree again.
 */
#include "IncludeCheck.h"

#include <algorithm>
#include <fstream>
#include <optional>
#include <set>

namespace tovimar::layering {

namespace fs = std::filesystem;

namespace {

// The top folder of a path relative to the root; "" for a file at the root.
std::string topFolder(const fs::path& relative) {
    // For example, "router/X.h" gives "router", while "main.cpp" gives "" because its first part
    // is also its last.
    auto it = relative.begin();
    if (it == relative.end() || std::next(it) == relative.end()) return "";
    return it->string();
}

bool matches(std::string_view pattern, const std::string& header) {
    // A leading '*' matches by ending, so "*ViewController.h" matches
    // "Youtube/YoutubeViewController.h". Without it, the pattern must equal the whole path below
    // the folder, subfolders included.
    if (pattern.starts_with('*')) return header.ends_with(pattern.substr(1));
    return header == pattern;
}

bool allowed(const std::vector<Edge>& edges, const std::string& from, const std::string& to,
             const std::string& header) {
    // A folder may always include itself without a row. Files at the root have the folder "", so
    // they get no such pass and need a row.
    if (from == to && !from.empty()) return true;
    for (const auto& e : edges) {
        if (e.from != from || e.to != to) continue;
        // A row with no header list allows every header. Several rows for the same pair are each
        // tried in turn.
        if (e.headers.empty()) return true;
        for (auto pattern : e.headers)
            if (matches(pattern, header)) return true;
    }
    return false;
}

}  // namespace

std::optional<IncludeLine> parseInclude(std::string_view line) {
    auto skipBlanks = [&line] {
        while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    };
    // Only spaces and tabs count as blanks, so "// #include ..." fails at the '#' test and is not
    // read as an include.
    skipBlanks();
    if (!line.starts_with('#')) return std::nullopt;
    line.remove_prefix(1);
    skipBlanks();
    if (!line.starts_with("include")) return std::nullopt;
    // Seven is the length of "include".
    line.remove_prefix(7);
    skipBlanks();
    if (line.empty() || (line.front() != '"' && line.front() != '<')) return std::nullopt;
    const char close = line.front() == '"' ? '"' : '>';
    const bool quoted = line.front() == '"';
    line.remove_prefix(1);
    auto end = line.find(close);
    // The path ends at the first closing mark. An empty path ("" or <>) or an unclosed one gives
    // nothing.
    if (end == std::string_view::npos || end == 0) return std::nullopt;
    return IncludeLine{std::string(line.substr(0, end)), quoted};
}

namespace {

// The included file relative to the root, or nothing for an outside header.
std::optional<fs::path> resolve(const fs::path& root, const fs::path& includingDir, const std::string& written,
                                bool quoted, const std::set<std::string>& folders) {
    fs::path path = fs::path(written).lexically_normal();
    auto first = path.begin();
    // A path whose first part names a top folder counts as root-relative whether it is quoted or
    // in angle brackets. Its existence is not checked.
    if (first != path.end() && folders.count(first->string())) return path;
    if (!quoted) return std::nullopt;
    // A quoted include is looked for next to the including file first.
    fs::path beside = (includingDir / written).lexically_normal();
    fs::path relative = beside.lexically_relative(root);
    // For example, "PhotoCache.h" in photos/GalleryViewController.cpp becomes
    // "photos/PhotoCache.h". A result that starts with ".." lies outside the root.
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    if (!fs::exists(root / relative)) return std::nullopt;
    return relative;
}

}  // namespace

std::string describe(const Violation& v, const std::vector<Edge>& edges) {
    std::string text = v.file + ":" + std::to_string(v.line) + ": includes " + v.include + ", but ";
    std::string from = v.from.empty() ? "a file at the top of the source root" : v.from;
    // The folder itself leads the list of what it may include. For a file at the root that first
    // entry is empty, since such files get no self pass.
    text += from + " may not include " + v.to + " (" + from + " may include: " + (v.from.empty() ? "" : v.from);
    for (const auto& e : edges) {
        if (e.from != v.from) continue;
        text += ", " + std::string(e.to);
        if (!e.headers.empty()) {
            text += " [";
            for (std::size_t i = 0; i < e.headers.size(); ++i) text += (i ? " " : "") + std::string(e.headers[i]);
            text += "]";
        }
    }
    return text + ")";
}

std::vector<fs::path> sourcesBelow(const fs::path& root) {
    static const std::set<std::string> kCode = {".h",   ".hh",  ".hpp", ".hxx", ".c",   ".cc",
                                                ".cpp", ".cxx", ".inc", ".inl", ".ipp", ".tpp"};
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && kCode.contains(entry.path().extension().string())) files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Violation> checkLibraryIncludes(const fs::path& root, const std::vector<std::string_view>& libraries,
                                            const std::string& owner) {
    std::vector<Violation> violations;
    for (const auto& file : sourcesBelow(root)) {
        fs::path relative = file.lexically_relative(root);
        std::string from = topFolder(relative);
        // Files of the owner's folder are skipped, but files at the root have folder "" and are
        // still checked.
        if (from == owner) continue;
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            auto include = parseInclude(line);
            if (!include) continue;
            for (auto library : libraries)
                if (include->path.starts_with(library)) {
                    violations.push_back({relative.generic_string(), number, include->path, from, include->path});
                    // One line gives at most one violation, even when several prefixes match it.
                    break;
                }
        }
    }
    return violations;
}

std::vector<Include> includesBelow(const fs::path& root) {
    std::set<std::string> folders;
    // Only the root's direct subfolders count as our folders. The set is built once per call.
    for (const auto& entry : fs::directory_iterator(root))
        if (entry.is_directory()) folders.insert(entry.path().filename().string());

    std::vector<Include> includes;
    for (const auto& file : sourcesBelow(root)) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            auto include = parseInclude(line);
            if (!include) continue;
            auto target = resolve(root, file.parent_path(), include->path, include->quoted, folders);
            // Outside headers, and quoted names that find no file beside the includer, are dropped
            // here.
            if (!target) continue;
            includes.push_back(
                {file.lexically_relative(root).generic_string(), number, include->path, target->generic_string()});
        }
    }
    return includes;
}

std::vector<std::string> unusedEdges(const fs::path& root, const std::vector<Edge>& edges) {
    // Each include as the folder it comes from, the folder it reaches and the header there.
    struct Reach {
        std::string from, to, header;
    };
    std::vector<Reach> reaches;
    for (const auto& include : includesBelow(root)) {
        std::string to = topFolder(include.target);
        reaches.push_back(
            {topFolder(include.file), to, fs::path(include.target).lexically_relative(to).generic_string()});
    }
    auto reached = [&reaches](const Edge& e, std::optional<std::string_view> pattern) {
        return std::any_of(reaches.begin(), reaches.end(), [&](const Reach& r) {
            return r.from == e.from && r.to == e.to && (!pattern || matches(*pattern, r.header));
        });
    };
    std::vector<std::string> unused;
    for (const auto& e : edges) {
        // A row from a folder to itself is never reported.
        if (e.from == e.to) continue;
        const std::string edge = std::string(e.from) + " -> " + std::string(e.to);
        // A row without a list is unused only when no include at all goes from its folder to its
        // target. A row with a list is judged header by header instead, as the next lines do.
        if (e.headers.empty() && !reached(e, std::nullopt)) unused.push_back(edge);
        for (auto header : e.headers)
            if (!reached(e, header)) unused.push_back(edge + " " + std::string(header));
    }
    return unused;
}

std::vector<Violation> checkIncludes(const fs::path& root, const std::vector<Edge>& edges) {
    std::vector<Violation> violations;
    for (const auto& include : includesBelow(root)) {
        std::string from = topFolder(include.file);
        std::string to = topFolder(include.target);
        std::string header = fs::path(include.target).lexically_relative(to).generic_string();
        // The violation keeps the include as written, with both folders, for describe to report.
        if (!allowed(edges, from, to, header))
            violations.push_back({include.file, include.line, include.written, from, to});
    }
    return violations;
}

}  // namespace tovimar::layering
