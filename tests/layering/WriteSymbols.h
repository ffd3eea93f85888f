#pragma once
// What writes files or runs other programs, by the symbols an object imports:
// the one table the write check reads in the built objects (WritesTest.cpp),
// each row with its reason. Outside the seam (platform/core/FileWrites) and
// the places WriteSeam.h names, an object that calls one of these, takes its
// address or looks it up by name writes around the seam, whatever its text
// calls it (a macro, a pointer, an alias, a file of any name).
//
// A row whose symbol both reads and writes, as its flags or mode decide, is
// allowed where the call at the use's line writes out flags or a mode that
// only read (TextProof): those are run-time values the symbol does not carry.
// Every other row refuses by the symbol alone. What a symbol cannot say at all
// stays with the text check (WriteCheck.h): a C++ stream's open mode (the
// reading streams' constructors are the same symbols whatever the mode), a
// SQLite or curl option that names a file, a library opened on demand called
// through its table.

#include <vector>

#include "ObjectImports.h"

namespace tovimar::layering {

inline const std::vector<SymbolRow> kWriteSymbols = {
    // The C library and the system: files opened, made, written, cut, renamed, removed.
    {{"open", "open64", "openat", "openat64", "__open_2", "__open64_2", "__openat_2", "__openat64_2"},
     "open(2): a file opened for writing or made, as its flags say",
     TextProof::OpenFlagsRead},
    {{"creat", "creat64"}, "creat(2): a file made or emptied for writing"},
    {{"fopen", "fopen64", "freopen", "freopen64", "fdopen"},
     "the C library's stream on a file, for writing as its mode says",
     TextProof::ModeReads},
    {{"tmpfile", "tmpfile64", "mkstemp", "mkstemp64", "mkostemp", "mkostemp64", "mkstemps", "mkstemps64", "mkostemps",
      "mkostemps64", "mkdtemp", "tmpnam", "tmpnam_r", "tempnam"},
     "a temporary file or folder made (or named to be made) outside the seam"},
    {{"write", "pwrite", "pwrite64", "writev", "pwritev", "pwritev64", "pwritev2", "pwritev64v2", "dprintf", "vdprintf",
      "aio_write", "aio_write64", "lio_listio", "lio_listio64"},
     "a write to a descriptor: a file's, past the seam's faults"},
    {{"sendfile", "sendfile64", "copy_file_range", "splice"}, "bytes moved into a descriptor by the system"},
    {{"truncate", "truncate64", "ftruncate", "ftruncate64", "fallocate", "fallocate64", "posix_fallocate",
      "posix_fallocate64"},
     "a file cut or grown"},
    {{"rename", "renameat", "renameat2", "unlink", "unlinkat", "remove", "rmdir", "mkdir", "mkdirat", "link", "linkat",
      "symlink", "symlinkat", "mkfifo", "mkfifoat", "mknod", "mknodat"},
     "a file or folder made, renamed or removed"},
    {{"mmap", "mmap64"},
     "a map: a shared writable map of a file writes it with no call at all (its flags are run-time values; nothing "
     "in the app maps a file)"},
    {{"syscall"}, "a system call by its number, which may be any of the above"},
    // Other programs.
    {{"system", "popen", "execl", "execle", "execlp", "execv", "execve", "execveat", "execvp", "execvpe", "fexecve",
      "posix_spawn", "posix_spawnp", "fork", "vfork", "_Fork"},
     "another program run (a shell writes what it is told to)"},
    // The C++ library.
    {{"std::basic_ofstream", "std::basic_fstream", "std::basic_filebuf"}, "a C++ stream or file buffer that writes"},
    {{"std::filesystem::copy", "std::filesystem::copy_file", "std::filesystem::copy_symlink",
      "std::filesystem::create_directory", "std::filesystem::create_directories", "std::filesystem::create_hard_link",
      "std::filesystem::create_symlink", "std::filesystem::create_directory_symlink", "std::filesystem::remove",
      "std::filesystem::remove_all", "std::filesystem::rename", "std::filesystem::resize_file"},
     "a file or folder made, copied, renamed, cut or removed by std::filesystem"},
    // Libraries the app links.
    {{"sqlite3_open", "sqlite3_open16", "sqlite3_open_v2"},
     "a SQLite store opened: only the seam opens one, with its file layer (platform::openSqliteStore)"},
    {{"sqlite3_vfs_register", "sqlite3_vfs_find"}, "a SQLite file layer of its own"},
    {{"gzopen", "gzopen64", "gzopen_w", "gzdopen", "gzwrite", "gzfwrite", "gzputs", "gzputc", "gzprintf",
      "gzvprintf"},
     "zlib's compressed file, opened on a path or a descriptor and written"},
    {{"BIO_s_file", "BIO_new_file", "BIO_new_fp", "BIO_s_fd", "BIO_new_fd"},
     "OpenSSL's file or descriptor BIO (BIO_write_filename and its kin set a file on one)"},
    {{"xmlSaveFile", "xmlSaveFileEnc", "xmlSaveFormatFile", "xmlSaveFormatFileEnc", "xmlSaveToFilename",
      "xmlSaveToFd", "xmlDocDump", "xmlDocFormatDump", "xmlElemDump", "xmlOutputBufferCreateFilename",
      "xmlOutputBufferCreateFile", "xmlOutputBufferCreateFd", "xmlNewTextWriterFilename", "htmlSaveFile",
      "htmlSaveFileEnc", "htmlSaveFileFormat", "htmlDocDump", "htmlNodeDumpFile", "htmlNodeDumpFileFormat"},
     "libxml2 saving a document to a file, a C stream or a descriptor"},
    {{"zipOpen", "zipOpen64", "zipOpen2", "zipOpen2_64", "zipOpen3", "zipOpen3_64"}, "minizip's archive writer"},
    {{"stbi_write_png", "stbi_write_bmp", "stbi_write_tga", "stbi_write_jpg", "stbi_write_hdr"},
     "stb's image writer to a file (the app encodes to memory: stbi_write_*_to_func)"},
    // Libraries opened on demand: their tables look the functions up by name.
    {{"cairo_surface_write_to_png", "cairo_pdf_surface_create", "cairo_ps_surface_create", "cairo_svg_surface_create"},
     "cairo writing a picture or a document to a file", TextProof::None, true},
    {{"avio_open", "avio_open2"}, "FFmpeg's own output file (the app's outputs write through media/FileOutput)",
     TextProof::None, true},
    // GLib and the live engine, in the live engine's module.
    {{"g_file_set_contents", "g_file_set_contents_full", "g_mkdir", "g_mkdir_with_parents", "g_remove", "g_rename",
      "g_unlink", "g_rmdir", "g_creat", "g_open", "g_fopen", "g_freopen", "g_mkstemp", "g_mkstemp_full", "g_mkdtemp",
      "g_mkdtemp_full", "g_file_open_tmp", "g_dir_make_tmp", "g_file_replace", "g_file_replace_contents",
      "g_file_replace_readwrite", "g_file_create", "g_file_create_readwrite", "g_file_append_to", "g_file_delete",
      "g_file_trash", "g_file_make_directory", "g_file_make_directory_with_parents", "g_file_move", "g_file_copy"},
     "GLib's file calls that make, write, move or remove"},
    {{"g_spawn_async", "g_spawn_async_with_pipes", "g_spawn_async_with_fds", "g_spawn_sync",
      "g_spawn_command_line_async", "g_spawn_command_line_sync", "g_subprocess_new", "g_subprocess_newv",
      "g_subprocess_launcher_spawn", "g_subprocess_launcher_spawnv"},
     "another program run by GLib"},
    {{"webkit_download_set_destination"}, "an engine's download saved to a file"},
};

}  // namespace tovimar::layering
