#pragma once
// The places of src/ that may write files around the one write seam
// (platform/core/FileWrites), or run another program, each with its reason:
// the seam itself, and what is not the app's storage. Every other write goes
// through the seam, so that a storage fault reaches it (WriteCheck.h finds
// those that do not, in the built objects and in the text). Each entry is used
// by the code (a test checks it); docs/architecture.md ("Stores") says the
// same in words.

#include <vector>

#include "WriteCheck.h"

namespace tovimar::layering {

// `name`: a name of a row of WriteSymbols.h (what the file's object imports
// or looks up), or of the text check; "*": every write of the file.
inline const std::vector<WriteException> kWritesAroundTheSeam = {
    {"platform/core/FileWrites.cpp", "*",
     "the seam itself: its calls make, write, cut, rename and remove the files, and put in place what arrives from "
     "outside the app"},
    {"platform/core/SqliteFiles.cpp", "sqlite3_vfs_find", "the seam's SQLite VFS sits on the system's own VFS"},
    {"platform/core/SqliteFiles.cpp", "sqlite3_vfs_register", "the seam's SQLite VFS is registered once, by name"},
    {"platform/core/SqliteFiles.cpp", "sqlite3_open_v2",
     "the seam opens every SQLite store, with its VFS (platform::openSqliteStore)"},
    {"platform/core/Interrupt.cpp", "write",
     "a signal's number goes down the pipe the run loop reads (a pipe, no file)"},
    {"platform/media/FFmpegLibraries.h", "avio_open",
     "the table of FFmpeg's functions, opened on demand, holds it for the tests' media files (its call through the "
     "table); the app's outputs write through media/FileOutput"},
    {"platform/media/FFmpegLibraries.cpp", "avio_open",
     "the same table's loader looks it up by name in FFmpeg's libraries"},
    {"platform/ui/LiveWebEngine.cpp", "*",
     "the live web engine's private folder (its cache and runtime folders), outside the app's home: no store of "
     "the app's"},
    {"platform/core/HeldFolder.cpp", "*",
     "the live web engine's private folder made and held in the temporary folder, and those earlier runs left there "
     "removed: outside the app's home, no store of the app's"},
    {"host/Folders.cpp", "*",
     "the host makes the app's home and checks that it can write there, before the app runs"},
};

}  // namespace tovimar::layering
