// Every write of src/ goes through the one write seam (platform/core/FileWrites)
// but those of the reasoned list (WriteSeam.h): on the real source tree, and
// on a small tree made at test time with one writer of each kind.

#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WriteCheck.h"
#include "WriteSeam.h"
#include "support/TempFiles.h"
#include "support/TestPaths.h"

namespace tovimar::layering {
namespace {

using test::TempDir;
using test::writeFile;

bool excepted(const WriteException& e, const WriteAround& w) {
    return e.file == w.file && (e.name == "*" || e.name == w.name);
}

TEST(Writes, EveryWriteUnderSrcGoesThroughTheSeamOrIsListedWithItsReason) {
    const auto found = writesAroundTheSeam(std::filesystem::path(TOVIMAR_SOURCE_DIR) / "src");
    for (const auto& w : found)
        if (std::none_of(kWritesAroundTheSeam.begin(), kWritesAroundTheSeam.end(),
                         [&](const WriteException& e) { return excepted(e, w); }))
            ADD_FAILURE() << "src/" << describe(w)
                          << ": write through platform::files (or open SQLite with platform::sqliteVfsName()), so that "
                             "a storage fault reaches it";
    // An entry that nothing uses would let a new write there go unseen.
    for (const auto& e : kWritesAroundTheSeam) {
        EXPECT_FALSE(e.why.empty()) << e.file;
        EXPECT_TRUE(std::any_of(found.begin(), found.end(), [&](const WriteAround& w) { return excepted(e, w); }))
            << "src/" << e.file << " no longer writes " << e.name << " around the seam: its entry goes";
    }
}

struct WriterCase {
    const char* code;  // one line of a function's body, or a declaration
    const char* name;  // what the check finds; "" when nothing
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.code; }

class Writers : public ::testing::TestWithParam<WriterCase> {};

TEST_P(Writers, AreFoundByTheCallTheyMakeAndNotByWhatOnlyLooksLikeIt) {
    const auto& c = GetParam();
    TempDir root("tovimar-writes");
    writeFile(root.path() / "media/Store.cpp",
              std::string("#include \"media/Store.h\"\nnamespace fs = std::filesystem;\nvoid f() {\n") + c.code +
                  "\n}\n");
    const auto found = writesAroundTheSeam(root.path());
    if (std::string(c.name).empty()) {
        for (const auto& w : found) ADD_FAILURE() << describe(w);
        return;
    }
    ASSERT_EQ(found.size(), 1u) << c.code;
    EXPECT_EQ(found[0].file, "media/Store.cpp");
    EXPECT_EQ(found[0].line, 4);
    EXPECT_EQ(found[0].name, c.name);
    EXPECT_TRUE(describe(found[0]).starts_with("media/Store.cpp:4: " + std::string(c.name) + " (")) << describe(found[0]);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Writers,
    ::testing::Values(
        // C++ streams that write, and a reading one opened to write.
        WriterCase{"std::ofstream(file) << bytes;", "ofstream"},
        WriterCase{"std::fstream io(file);", "fstream"},
        WriterCase{"std::basic_ofstream<char> out;", "basic_ofstream"},
        WriterCase{"std::ifstream in(file, std::ios::in | std::ios::out);", "ios::out"},
        WriterCase{"std::ifstream in(file, std::ios::binary);", ""},
        // The C library: for writing or updating; to read only, it passes.
        WriterCase{"FILE* out = fopen(path, \"wb\");", "fopen"},
        WriterCase{"FILE* out = std::fopen(path.c_str(), \"r+\");", "fopen"},
        WriterCase{"FILE* out = ::fopen(path.c_str(), mode);", "fopen"},
        WriterCase{"FILE* in = fopen(path.c_str(), \"rb\");", ""},
        WriterCase{"FILE* f = fdopen(fd, \"a\");", "fdopen"},
        WriterCase{"std::remove(path.c_str());", "remove"},
        WriterCase{"items.erase(std::remove(items.begin(), items.end(), x), items.end());", ""},
        WriterCase{"char name[] = \"/tmp/xXXXXXX\"; int fd = mkstemp(name);", "mkstemp"},
        // The system's calls.
        WriterCase{"int fd = ::open(path.c_str(), O_WRONLY | O_CREAT, 0600);", "open"},
        WriterCase{"int fd = open(path.c_str(), O_RDWR);", "open"},
        WriterCase{"int fd = ::open(path.c_str(), flags);", "open"},
        WriterCase{"int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);", ""},
        WriterCase{"if (!open(opener, decoding)) return;", ""},
        WriterCase{"::write(fd, data, size);", "write"},
        WriterCase{"return write(fd, data, size);", "write"},
        WriterCase{"return write(durability);", ""},
        WriterCase{"bool write(int fd, const void* data, std::size_t size);", ""},
        WriterCase{"::rename(from.c_str(), to.c_str());", "rename"},
        WriterCase{"::unlink(path.c_str());", "unlink"},
        WriterCase{"::mkdir(folder.c_str(), 0700);", "mkdir"},
        WriterCase{"::ftruncate(fd, 0);", "ftruncate"},
        // std::filesystem's changes, by its name or an alias; the seam's own calls pass.
        WriterCase{"std::filesystem::create_directories(folder);", "create_directories"},
        WriterCase{"fs::copy_file(from, to, fs::copy_options::overwrite_existing);", "copy_file"},
        WriterCase{"fs::remove_all(folder, ec);", "remove_all"},
        WriterCase{"std::error_code ec; fs::remove(file, ec);", "remove"},
        WriterCase{"fs::rename(from, to);", "rename"},
        WriterCase{"namespace stdfs = std::filesystem; stdfs::resize_file(file, 0);", "resize_file"},
        WriterCase{"platform::files::remove(file); files::rename(a, b); files::makeFolders(folder);", ""},
        WriterCase{"std::copy(a.begin(), a.end(), out);", ""},
        // SQLite: opened with the seam's VFS only.
        WriterCase{"sqlite3_open(file.c_str(), &db);", "sqlite3_open"},
        WriterCase{"sqlite3_open_v2(file.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr);", "sqlite3_open_v2"},
        WriterCase{"sqlite3_open_v2(file.c_str(), &db, flags);", "sqlite3_open_v2"},
        WriterCase{"sqlite3_open_v2(file.c_str(), &db, flags, platform::sqliteVfsName());", ""},
        WriterCase{"int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI;", "SQLITE_OPEN_URI"},
        WriterCase{"sqlite3_vfs_register(&mine, 0);", "sqlite3_vfs_register"},
        // A library's own file writer, through a table of its functions too.
        WriterCase{"c.cairo_surface_write_to_png(surface, path.c_str());", "cairo_surface_write_to_png"},
        WriterCase{"c.cairo_surface_write_to_png_stream(surface, append, &png);", ""},
        WriterCase{"avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE);", "avio_open"},
        WriterCase{"stbi_write_png(path, w, h, 4, data, w * 4);", "stbi_write_png"},
        WriterCase{"stbi_write_png_to_func(append, &out, w, h, 4, data, w * 4);", ""},
        // What only looks like a write: comments, texts, members, longer names.
        WriterCase{"// std::ofstream(file) << bytes; fopen(path, \"w\");", ""},
        WriterCase{"/* ::unlink(path); */ log(\"could not fopen(x, w) or ::write(fd, a, b)\");", ""},
        WriterCase{"auto r = R\"(std::ofstream o; sqlite3_open(x, y);)\";", ""},
        WriterCase{"stream.write(data, size); file->remove(x); store.open(path, O_WRONLY);", ""},
        WriterCase{"rewrite(fd, data, size); myfopen(path, \"w\"); int ofstreams = 1'000;", ""}));

// An include of a library's own file writer is refused as such.
TEST(Writes, TheHeaderOfALibrarysFileWriterIsRefused) {
    TempDir root("tovimar-writes");
    writeFile(root.path() / "reading/Packer.cpp",
              "#include <vector>\n  #  include <minizip/zip.h>\n// #include <minizip/zip.h>\n#include <minizip/unzip.h>\n");
    const auto found = writesAroundTheSeam(root.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].line, 2);
    EXPECT_EQ(found[0].name, "minizip/zip.h");
}

}  // namespace
}  // namespace tovimar::layering
