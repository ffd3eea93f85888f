/*
 * Turns names from pages, archive lists, containers and manifests into filesystem paths that stay
 * inside the folder they belong to. Lexical checks refuse empty names, absolute names, ".."
 * components and NUL bytes; insideFolder then walks the components that exist below the folder and
 * refuses any link. Book and archive names go through firstExistingReading, which tries the
 * percent-decoded last list element before the form with only "%20" decoded. Manifest and contents
 * hrefs are decoded, joined to the package's rootPath and re-expressed relative to the book folder
 * before the same checks.
 */
#include "reading/BookPaths.h"

#include "platform/core/Sandbox.h"
#include "platform/net/Url.h"

namespace tovimar::reading {

namespace {

// Compares whole components, so "a/../b" counts but a name like "a..b" does not.
bool holdsParentStep(const fs::path& p) {
    for (const auto& part : p)
        if (part == "..") return true;
    return false;
}

// A relative path that stays below where it starts, without looking at the disk.
bool plainRelative(const fs::path& p) {
    const std::string& text = p.native();
    if (text.empty() || text.find('\0') != std::string::npos) return false;
    // Purely lexical: nothing here touches the disk, so links are left to insideFolder.
    return !p.is_absolute() && !p.has_root_name() && !p.has_root_directory() && !holdsParentStep(p);
}

// The href (already decoded) relative to the package folder, normalised, as a
// path relative to the book folder; no value when it leaves the book.
std::optional<fs::path> hrefInBook(const fs::path& bookFolder, const std::string& rootPath, const std::string& href) {
    if (href.empty() || href.find('\0') != std::string::npos) return std::nullopt;
    // rootPath ends with "/", so "/b/OEBPS/" with "../Images/x.png" normalises to
    // "/b/Images/x.png"; an absolute href replaces rootPath entirely.
    fs::path full = (fs::path(rootPath) / href).lexically_normal();
    // Relative to the book folder so insideFolder can check links from there down;
    // "/b/Images/x.png" against "/b" gives "Images/x.png", while a path above "/b" starts with
    // ".." and is refused.
    fs::path rel = full.lexically_relative(bookFolder.lexically_normal());
    if (rel.empty() || holdsParentStep(rel)) return std::nullopt;
    return insideFolder(bookFolder, rel);
}

// The last comma-separated element of a list, as it stands.
std::string_view lastElement(std::string_view list) {
    // "a,b,c" gives "c"; no comma gives the whole list; a trailing comma gives an empty element.
    auto comma = list.rfind(',');
    return comma == std::string_view::npos ? list : list.substr(comma + 1);
}

// The last element of a list as pages wrote names before they were decoded:
// only "%20" made a blank.
std::string writtenListElement(std::string_view list) { return replaceAll(lastElement(list), "%20", " "); }

// The path of the decoded name, or of the name as written when only that one
// exists; the decoded one (or none) when neither exists. A name without other
// escapes reads the same both ways and is looked for once.
template <class Resolve>
std::optional<fs::path> firstExistingReading(std::string_view list, const Resolve& resolve) {
    const std::string decodedName = lastListElement(list);
    auto decoded = resolve(decodedName);
    std::error_code ec;
    // Errors from exists are swallowed through ec and read as "not there".
    if (decoded && fs::exists(*decoded, ec)) return decoded;
    const std::string writtenName = writtenListElement(list);
    if (writtenName == decodedName) return decoded;
    auto written = resolve(writtenName);
    if (written && fs::exists(*written, ec)) return written;
    // Neither reading exists: the decoded one, which may itself be no value.
    return decoded;
}

std::optional<fs::path> resolveHref(const fs::path& bookFolder, const std::string& rootPath, std::string_view href) {
    auto decoded = platform::percentDecodeUtf8(href);
    // Escapes that are not valid UTF-8 refuse the href.
    if (!decoded) return std::nullopt;
    return hrefInBook(bookFolder, rootPath, *decoded);
}

}  // namespace

std::optional<fs::path> insideFolder(const fs::path& folder, const fs::path& relative) {
    if (!plainRelative(relative)) return std::nullopt;
    // With ".." already refused, normalising only drops "." parts and repeated separators.
    fs::path normal = relative.lexically_normal();
    fs::path at = folder;
    // symlink_status does not follow links, so a link at any existing level is seen and refused.
    for (const auto& part : normal) {
        // A trailing "/" yields an empty last component, skipped here.
        if (part.empty() || part == ".") continue;
        at /= part;
        std::error_code ec;
        auto status = fs::symlink_status(at, ec);
        // Components below the first missing one (or one whose status cannot be read) are not
        // checked.
        if (ec || status.type() == fs::file_type::not_found) break;  // nothing further exists
        if (fs::is_symlink(status)) return std::nullopt;
    }
    return (folder / normal).lexically_normal();
}

std::optional<fs::path> pageGivenPath(std::string_view text, const std::vector<fs::path>& roots,
                                      const fs::path& relativeBase) {
    if (text.empty() || text.find('\0') != std::string_view::npos) return std::nullopt;
    fs::path p{std::string(text)};
    // A relative name is taken below relativeBase with the same guards.
    if (!p.is_absolute()) return insideFolder(relativeBase, p);
    // Refused before any root comparison, so normalising cannot hide a climb.
    if (holdsParentStep(p)) return std::nullopt;
    for (const auto& root : roots) {
        std::error_code ec;
        // On error weakly_canonical gives an empty path, which the loop below skips.
        fs::path canonical = fs::weakly_canonical(root, ec);
        // Each root is tried as written and with its links resolved, so a page that names either
        // form matches; "/home/a/Documents/x.pdf" against root "/home/a" gives "Documents/x.pdf".
        for (const fs::path& r : {root.lexically_normal(), canonical}) {
            if (r.empty()) continue;
            fs::path rel = p.lexically_normal().lexically_relative(r);
            if (rel.empty() || holdsParentStep(rel)) continue;
            // The first root that contains the path decides; a refusal by insideFolder here is
            // final and later roots are not tried.
            return insideFolder(r, rel);
        }
    }
    return std::nullopt;
}

std::optional<fs::path> archiveEntryPath(std::string_view name) {
    fs::path p{std::string(name)};
    if (!plainRelative(p)) return std::nullopt;
    return p.lexically_normal();
}

std::string lastListElement(std::string_view list) {
    auto decoded = platform::percentDecodeUtf8(lastElement(list));
    // Invalid UTF-8 escapes fall back to the written form: "x,My%20Book%FF" gives "My Book%FF".
    return decoded ? *decoded : writtenListElement(list);
}

std::optional<fs::path> archivePath(std::string_view list) {
    fs::path documents = platform::Sandbox::current().documents();
    // Documents serves both as the only root for absolute names and as the base for relative ones.
    return firstExistingReading(list,
                                [&](const std::string& name) { return pageGivenPath(name, {documents}, documents); });
}

std::optional<fs::path> bookFolder(std::string_view strFileName, bool newsstand) {
    fs::path base = platform::Sandbox::current().documents() / (newsstand ? "newStandData" : "Downloads");
    return firstExistingReading(strFileName, [&](const std::string& name) { return insideFolder(base, name); });
}

std::optional<fs::path> existingPackage(const fs::path& bookFolder, std::string_view fullPath, std::string& rootPath) {
    auto package = packagePath(bookFolder, fullPath);
    if (!package) return std::nullopt;
    // Set before the existence check, so a package path inside the book fills rootPath even when
    // the file is missing.
    rootPath = rootPathOf(*package);
    std::error_code ec;
    if (!fs::is_regular_file(*package, ec)) return std::nullopt;
    return package;
}

fs::path containerPath(const fs::path& bookFolder) { return bookFolder / "META-INF" / "container.xml"; }

std::optional<fs::path> packagePath(const fs::path& bookFolder, std::string_view fullPath) {
    return insideFolder(bookFolder, fs::path(std::string(fullPath)));
}

std::string rootPathOf(const fs::path& packagePath) {
    std::string folder = packagePath.parent_path().string();
    // "/b/OEBPS/content.opf" gives "/b/OEBPS/".
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    return folder;
}

std::optional<fs::path> itemPath(const EpubContent& content, const fs::path& bookFolder, const std::string& rootPath,
                                 std::int64_t spineIndex) {
    // A negative index or an unset spine or manifest gives no value before any indexing.
    if (!content._spine || !content._manifest || spineIndex < 0) return std::nullopt;
    const auto& spine = *content._spine;
    if (spineIndex >= static_cast<std::int64_t>(spine.size())) return std::nullopt;
    // A spine entry holds a manifest id, which is looked up for its href.
    auto it = content._manifest->find(spine[static_cast<std::size_t>(spineIndex)]);
    if (it == content._manifest->end()) return std::nullopt;
    return resolveHref(bookFolder, rootPath, it->second);
}

// No "#" makes find return npos, and the whole target is kept.
std::string withoutFragment(std::string_view target) { return std::string(target.substr(0, target.find('#'))); }

std::optional<fs::path> packageHrefPath(const fs::path& bookFolder, const std::string& rootPath,
                                        std::string_view href) {
    return resolveHref(bookFolder, rootPath, withoutFragment(href));
}

std::optional<std::int64_t> spineIndexForTarget(const EpubContent& content, const fs::path& bookFolder,
                                                const std::string& rootPath, std::string_view target) {
    auto wanted = resolveHref(bookFolder, rootPath, target);
    if (!wanted || !content._spine) return std::nullopt;
    std::optional<std::int64_t> found;
    // Every entry is resolved and the loop does not stop at a match, so a later entry naming the
    // same file overrides an earlier one.
    for (std::size_t i = 0; i < content._spine->size(); ++i) {
        auto item = itemPath(content, bookFolder, rootPath, static_cast<std::int64_t>(i));
        if (item && *item == *wanted) found = static_cast<std::int64_t>(i);
    }
    return found;
}

std::optional<fs::path> readerPdfPath(std::string_view text) {
    // Colons are removed before decoding, so an escaped "%3A" still decodes to ":".
    auto decoded = platform::percentDecodeUtf8(replaceAll(text, ":", ""));
    if (!decoded) return std::nullopt;
    auto& sandbox = platform::Sandbox::current();
    // Absolute names must lie below the app's home or its bundle root; relative ones go below
    // Documents.
    return pageGivenPath(*decoded, {sandbox.home(), platform::Bundle::main().root()}, sandbox.documents());
}

}  // namespace tovimar::reading
