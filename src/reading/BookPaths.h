#pragma once
// Where the reading screens find their files, and the guards that keep every
// path they take from pages, archives and packages inside the folder it
// belongs to: no absolute names where a relative one is expected, no "..",
// no links on the way (a link could lead out of the folder, or make a later
// write land elsewhere).
//
// Books live in Documents/Downloads/<name> (library) and
// Documents/newStandData/<name> (newsstand editions); an archive is unpacked
// into a folder at its own path.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/text/TextPieces.h"
#include "reading/EpubContent.h"

namespace tovimar::reading {

namespace fs = std::filesystem;

// `relative` below `folder`: refused when empty, absolute, holding "..", a NUL
// byte, or when an existing component below `folder` is a link. The folder
// itself is trusted. The result is `folder` / `relative`, lexically normal.
std::optional<fs::path> insideFolder(const fs::path& folder, const fs::path& relative);

// A path a page gives: an absolute one must lie below one of `roots`; a relative
// one is taken below `relativeBase`. Then as insideFolder.
std::optional<fs::path> pageGivenPath(std::string_view text, const std::vector<fs::path>& roots,
                                      const fs::path& relativeBase);

// An archive entry's name as a relative path to extract to; refused (no value)
// when empty, absolute, holding ".." or a NUL byte. A name ending in "/" is a folder.
std::optional<fs::path> archiveEntryPath(std::string_view name);

// Every `from` in `text` replaced by `to` (the platform's).
using platform::replaceAll;

// The element a book name or archive list names: its last comma-separated
// element (split before decoding, so an escaped comma stays in the name),
// percent-decoded once as UTF-8. Escapes that do not form UTF-8 text are left
// as written, except "%20", which is always a blank.
std::string lastListElement(std::string_view list);

// The archive named by the last element of `list`: a path inside Documents
// (absolute, or relative to Documents). The decoded name counts; the name as
// written (only "%20" made a blank) where only that one exists, as a page that
// stored its download under the escaped name expects.
std::optional<fs::path> archivePath(std::string_view list);

// The folder of the book `strFileName` (its last element, read as archivePath
// reads it) under Documents/newStandData when `newsstand`, else under
// Documents/Downloads.
std::optional<fs::path> bookFolder(std::string_view strFileName, bool newsstand);

// META-INF/container.xml of a book folder.
fs::path containerPath(const fs::path& bookFolder);

// The package file that a container's full-path names, inside the book.
std::optional<fs::path> packagePath(const fs::path& bookFolder, std::string_view fullPath);

// The folder of the package file, ending with "/" (the reader's `_rootPath`).
std::string rootPathOf(const fs::path& packagePath);

// The package file a container's `full-path` names, when it lies inside the book
// and exists; `rootPath` becomes its folder whenever the path stays inside the
// book (what the unpackers' check and the reader both keep).
std::optional<fs::path> existingPackage(const fs::path& bookFolder, std::string_view fullPath, std::string& rootPath);

// The content file of spine entry `spineIndex`: the manifest href of that entry,
// percent-decoded, relative to `rootPath`, kept inside the book. No value for
// an index off the spine, an unset or empty spine, an id the manifest lacks, or
// an href that is not valid UTF-8 escapes or leaves the book.
std::optional<fs::path> itemPath(const EpubContent& content, const fs::path& bookFolder, const std::string& rootPath,
                                 std::int64_t spineIndex);

// A contents target without its fragment (what follows the first "#").
std::string withoutFragment(std::string_view target);

// The file a package href names (escapes as written, any fragment dropped),
// relative to `rootPath`, wherever in the book it lies; no value when it leaves
// the book or its escapes are not valid UTF-8.
std::optional<fs::path> packageHrefPath(const fs::path& bookFolder, const std::string& rootPath, std::string_view href);

// The spine index whose item is the file a contents target names (both resolved
// inside the book and compared as files); the last match wins, no value when
// none matches.
std::optional<std::int64_t> spineIndexForTarget(const EpubContent& content, const fs::path& bookFolder,
                                                const std::string& rootPath, std::string_view target);

// The PDF a page names for the PDF book: every ":" removed, percent escapes
// decoded (UTF-8), and the result kept inside the app's own folders (its home
// and its bundle; a relative path is taken in Documents).
std::optional<fs::path> readerPdfPath(std::string_view text);

}  // namespace tovimar::reading
