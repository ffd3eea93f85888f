#pragma once
// Every change the app makes to its files goes through one seam,
// platform/core/FileWrites: SQLite's stores open with its VFS
// (platform::openSqliteStore), FFmpeg writes through media/FileOutput, every
// other writer is built on its calls. So a storage fault reaches every store,
// and the storage-fault test learns the stores from what the seam sees.
//
// Two checks find what writes files around the seam, or runs another program
// that could:
// - The built objects (importedWrites): every function of WriteSymbols.h that
//   an object of src imports (calls, takes the address of, keeps in its data)
//   or looks up by name, placed at its source line. This holds whatever the
//   text calls the function: a macro, a pointer, an alias declared in a header,
//   a file of any name, a system call by number. A function that reads or
//   writes as its flags or mode say (open, fopen) is allowed where the call at
//   that line writes out flags or a mode that only read (readsOnlyByText).
// - The text (writesAroundTheSeam), for what no symbol says: a C++ stream's
//   open mode (ios::out, app, trunc on a reading stream: the same constructor
//   either way), a SQLite URI (SQLITE_OPEN_URI: a URI may name another VFS),
//   curl's cookie jar (a file curl writes), and the calls of a library opened
//   on demand, whose functions its table holds (`c.cairo_...(`). Comments and
//   texts are not read as code; a member call (`x.write(...)`) is not the
//   library's.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "ObjectImports.h"

namespace tovimar::layering {

// What the text of the source shows writing around the seam.
struct WriteAround {
    std::string file;  // relative to the source root, such as "platform/services/PhotoAlbum.cpp"
    int line = 0;      // 1-based
    std::string name;  // what writes: the mode, option or call ("ios::out", "SQLITE_OPEN_URI", "avio_open")
    std::string kind;  // what it does, as a reader says it ("a C++ stream opened for writing")
};

// What the text of the C and C++ files below `root` shows writing around the
// seam (headers and fragments of any usual name: .inc, .ipp...), in file and
// line order.
std::vector<WriteAround> writesAroundTheSeam(const std::filesystem::path& root);

// "platform/services/PhotoAlbum.cpp:113: ios::out (a C++ stream opened for
// writing) writes around platform/core/FileWrites".
std::string describe(const WriteAround& w);

// Whether the text of line `line` of `file` proves that its use of `row`'s
// symbol only reads: each call there of one of the row's names is a direct
// call whose flags or mode, written out, only read (as row.proof says). A
// mention that is no call (its address taken, a name in brackets), flags or a
// mode in a variable, or no such call at the line (a macro's) prove nothing.
bool readsOnlyByText(const std::filesystem::path& file, int line, const SymbolRow& row);

// The uses of WriteSymbols.h's functions by the built objects `objects`,
// placed relative to `root`, but those that readsOnlyByText allows.
std::vector<SymbolUse> importedWrites(const std::vector<std::filesystem::path>& objects,
                                      const std::filesystem::path& root);

// A place that may write around the seam, and why: the seam itself, or what
// is not the app's storage (a pipe, the host's own files, the live engine's
// folder outside the app's home).
struct WriteException {
    std::string_view file;  // relative to the source root
    std::string_view name;  // the name it may use: a row's name (WriteSymbols.h) or the text check's; "*": any
    std::string_view why;
};

}  // namespace tovimar::layering
