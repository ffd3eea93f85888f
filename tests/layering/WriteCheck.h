#pragma once
// Every change the app makes to its files goes through one seam,
// platform/core/FileWrites: SQLite's stores open with its VFS, FFmpeg writes
// through media/FileOutput, every other writer is built on its calls. So a
// storage fault reaches every store, and the storage-fault test learns the
// stores from what the seam sees. This check reads every source file below a
// root and finds what writes files around the seam: the headers of the
// libraries' own file writers, and the calls that make, write, cut, rename or
// remove a file or a folder (std::ofstream, fopen for writing, open(2) with a
// flag that writes, write(2), std::filesystem's copies and removals, a
// temporary of the C library's, SQLite opened without the seam's VFS...).
// Comments and texts are not read as code; a member call (`x.write(...)`) and
// a call qualified by a namespace or class of another name
// (`files::remove(...)`, `Store::open(...)`) are not the system's. An
// unqualified call counts when it has the system call's arguments, as `::name`
// always does. A library's writer counts however it is called, through a
// table of the library's functions opened on demand too.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace tovimar::layering {

// A header or a call that writes files around the seam.
struct WriteAround {
    std::string file;  // relative to the source root, such as "platform/services/PhotoAlbum.cpp"
    int line = 0;      // 1-based
    std::string name;  // what writes: the call's or the type's name ("fopen", "ofstream"), or the header
    std::string kind;  // what it does, as a reader says it ("a file opened for writing with the C library")
};

// What writes files around the seam in the .h, .cpp and .c files below `root`,
// in file and line order.
std::vector<WriteAround> writesAroundTheSeam(const std::filesystem::path& root);

// "platform/services/PhotoAlbum.cpp:113: ofstream (a file written with a C++
// stream) writes around platform/core/FileWrites".
std::string describe(const WriteAround& w);

// A place that may write around the seam, and why: the seam itself, or what
// is not the app's storage (a pipe, the host's own files, the live engine's
// folder outside the app's home).
struct WriteException {
    std::string_view file;  // relative to the source root
    std::string_view name;  // the name it may use (WriteAround::name)
    std::string_view why;
};

}  // namespace tovimar::layering
