#pragma once
// The parsed package of an unpacked EPUB book: which content file each item id
// names, and the reading order. The position of an id in `_spine` (from 0) is
// the spine index that the reader, the reading-position keys and the bookmark
// store use.

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace tovimar {

struct EpubContent {
    // Item id -> href exactly as the package file writes it (relative to the
    // package file's folder, percent escapes left as they are). Unset when the
    // package has no manifest.
    std::optional<std::map<std::string, std::string>> _manifest;
    // The spine's idrefs in document order. Unset when the package has no spine.
    std::optional<std::vector<std::string>> _spine;
    // The href (as written) of the manifest item whose properties name it the
    // navigation document ("nav"); unset when the manifest names none.
    std::optional<std::string> _nav;
    // The href (as written) of the NCX file the package names: the manifest
    // item the spine's `toc` attribute names, else the first item of the NCX
    // media type; unset when it names none. It may lie outside the package
    // folder (some tools write "../toc.ncx").
    std::optional<std::string> _ncx;
};

}  // namespace tovimar
