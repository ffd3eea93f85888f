// Every write of src/ goes through the one write seam (platform/core/FileWrites)
// but those of the reasoned list (WriteSeam.h): read in what the built objects
// import (WriteSymbols.h) and, for what no symbol says, in the text
// (WriteCheck.h). On the real tree, on the check's fixture objects
// (tests/fixtures/layering, which write in many ways and mark each use), and on
// small files made at test time for what the text proves.

#include <algorithm>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "WriteCheck.h"
#include "WriteSeam.h"
#include "WriteSymbols.h"
#include "support/TempFiles.h"
#include "support/TestPaths.h"

namespace tovimar::layering {
namespace {

namespace fs = std::filesystem;
using test::TempDir;
using test::writeFile;

TEST(Writes, EveryWriteOfSrcGoesThroughTheSeamOrIsListedWithItsReason) {
    const fs::path src = fs::path(TOVIMAR_SOURCE_DIR) / "src";
    const auto objects = objectsListedIn("src.txt");
    ASSERT_FALSE(objects.empty());
    const char* const kHow =
        ": write through platform::files (SQLite through platform::openSqliteStore), so that a storage fault reaches "
        "it; what is no store of the app's is named in tests/layering/WriteSeam.h with its reason";
    expectOnlyListedUses(kWritesAroundTheSeam, importedWrites(objects, src), writesAroundTheSeam(src), kHow,
                         " no longer writes ", " around the seam");
}

// ---- the objects, on the fixture ------------------------------------------------------

// "Writers.cpp:12: fopen" for a use the check finds; "(data): gzdopen" for one
// in the data; "...: NAME (by name)" for a name looked up.
std::string said(const std::string& file, int line, const std::string& name, bool byName) {
    return (file.empty() ? "(data)" : file + ":" + std::to_string(line)) + ": " + name + (byName ? " (by name)" : "");
}

// What the marks at the ends of the fixture's lines say the check finds.
std::vector<std::string> marked(const fs::path& root) {
    static const std::regex kMark(R"(// (writes|writes in data|looks up): (.*)$)");
    std::vector<std::string> out;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        std::ifstream in(entry.path());
        const std::string file = entry.path().lexically_relative(root).generic_string();
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            std::smatch m;
            if (!std::regex_search(line, m, kMark)) continue;
            std::istringstream names(m[2].str());
            for (std::string name; std::getline(names >> std::ws, name, ',');)
                out.push_back(said(m[1] == "writes in data" ? "" : file, number, name, m[1] == "looks up"));
        }
    }
    std::sort(out.begin(), out.end());
    return out;
}

// The 13 ways a write was once spelled around a check of the text (a shell, a
// pointer, a macro, an alias in a header, a .inc file...) and the others of the
// table, each found at its line, a batch of the unity build placed by source;
// what only reads is allowed by what its call writes out.
TEST(Writes, TheObjectsShowEveryWriteAtItsLineWhateverItsSpelling) {
    const fs::path root = fs::path(TOVIMAR_FIXTURES_DIR) / "layering";
    const auto objects = objectsListedIn("layering-fixtures.txt");
    ASSERT_FALSE(objects.empty());  // one batch of the unity build (as `make build` makes it), or one object a source
    std::vector<std::string> found;
    for (const auto& use : importedWrites(objects, root)) found.push_back(said(use.file, use.line, use.name, use.byName));
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, marked(root));
}

// ---- what a call's text proves -------------------------------------------------------

struct ProofCase {
    const char* code;  // the line the use is placed at (line 2 of the file)
    bool readsOnly;
};

void PrintTo(const ProofCase& c, std::ostream* out) { *out << c.code; }

class OpenProof : public ::testing::TestWithParam<ProofCase> {};
class ModeProof : public ::testing::TestWithParam<ProofCase> {};

bool proven(const char* code, const SymbolRow& row) {
    TempDir root("tovimar-writes");
    writeFile(root.path() / "Store.cpp", std::string("void f() {\n") + code + "\n}\n");
    return readsOnlyByText(root.path() / "Store.cpp", 2, row);
}

const SymbolRow& rowNamed(std::string_view name) {
    for (const auto& row : kWriteSymbols)
        if (std::find(row.names.begin(), row.names.end(), name) != row.names.end()) return row;
    throw std::logic_error("no row");
}

TEST_P(OpenProof, FlagsWrittenOutThatOnlyReadAllowTheSystemsOpen) {
    EXPECT_EQ(proven(GetParam().code, rowNamed("open")), GetParam().readsOnly);
}

TEST_P(ModeProof, AModeWrittenOutThatOnlyReadsAllowsTheCLibrarysOpen) {
    EXPECT_EQ(proven(GetParam().code, rowNamed("fopen")), GetParam().readsOnly);
}

INSTANTIATE_TEST_SUITE_P(
    Table, OpenProof,
    ::testing::Values(ProofCase{"int fd = ::open(p, O_RDONLY | O_CLOEXEC);", true},
                      ProofCase{"int fd = open(p, O_PATH);", true},
                      ProofCase{"int fd = ::openat(dir, p, O_RDONLY);", true},
                      ProofCase{"int fd = ::open(p, O_RDONLY | (wait ? 0 : O_NONBLOCK));", true},
                      ProofCase{"int fd = ::open(p,\n O_RDWR);", false},  // the flags on the next line count
                      ProofCase{"int fd = ::open(p, O_RDONLY | (x ? O_RDWR : 0));", false},
                      ProofCase{"int fd = ::open(p, O_RDONLY | more);", false},
                      ProofCase{"int fd = ::open(p, O_RDONLY | 2);", false},
                      ProofCase{"int fd = ::open(p, flags);", false},
                      ProofCase{"int fd = ::open(p, O_RDONLY & ~O_CREAT);", false},
                      ProofCase{"int fd = ::open(p, O_WRONLY | O_CREAT, 0600);", false},
                      ProofCase{"int fd = ::openat(dir, p, O_TRUNC);", false},
                      ProofCase{"int a = ::open(p, O_RDONLY), b = ::open(q, O_RDWR);", false},
                      ProofCase{"store.open(p, O_RDWR); files::open(p, O_RDWR); int fd = ::open(p, O_RDONLY);", true},
                      ProofCase{"auto opener = &::open;", false},
                      ProofCase{"int fd = OPEN_IT(p, O_RDONLY);", false},  // a macro's: no call of the name here
                      ProofCase{"int open(const char*, int);", false}));

INSTANTIATE_TEST_SUITE_P(Table, ModeProof,
                         ::testing::Values(ProofCase{"FILE* f = fopen(p, \"r\");", true},
                                           ProofCase{"FILE* f = std::fopen(p, \"rbe\");", true},
                                           ProofCase{"FILE* f = fdopen(fd, \"r\");", true},
                                           ProofCase{"FILE* f = fopen(p, \"r+\");", false},
                                           ProofCase{"FILE* f = fopen(p, \"wb\");", false},
                                           ProofCase{"FILE* f = fopen(p, \"a\");", false},
                                           ProofCase{"FILE* f = fopen(p, mode);", false},
                                           ProofCase{"FILE* f = (std::fopen)(p, \"r\");", false},
                                           ProofCase{"auto opener = &fopen;", false},
                                           ProofCase{"// fopen(p, \"r\")", false}));

// ---- rows and places ----------------------------------------------------------------

TEST(Writes, ARowsCppNameMatchesItsFunctionsAndMembersOnly) {
    const SymbolRow row{{"std::filesystem::remove", "std::basic_ofstream", "fopen"}, "why"};
    const std::vector<std::pair<const char*, std::string_view>> cases = {
        {"std::filesystem::remove(std::filesystem::__cxx11::path const&)", "std::filesystem::remove"},
        {"std::filesystem::remove_all(std::filesystem::__cxx11::path const&)", ""},
        {"std::basic_ofstream<char, std::char_traits<char> >::basic_ofstream(char const*, std::_Ios_Openmode)",
         "std::basic_ofstream"},
        {"virtual thunk to std::basic_ofstream<char, std::char_traits<char> >::~basic_ofstream()", "std::basic_ofstream"},
        {"vtable for std::basic_ofstream<char, std::char_traits<char> >", ""},
        {"typeinfo for std::basic_ofstream<char, std::char_traits<char> >&& (std::basic_ofstream<char>&)", ""},
        {"std::basic_ofstreams::x()", ""},
        {"platform::files::remove(std::filesystem::__cxx11::path const&)", ""},
        {"fopen", "fopen"},
        {"fopen64", ""},
    };
    for (const auto& [symbol, name] : cases) EXPECT_EQ(rowNameOf(row, symbol), name) << symbol;
}

TEST(Writes, AFileOfAnotherCheckoutCountsByItsPlaceInTheTree) {
    TempDir dir("tovimar-writes");
    const fs::path root = dir.path() / "checkout" / "src";
    writeFile(root / "common/Store.cpp", "");
    EXPECT_EQ(relativeToRoot(root / "common/Store.cpp", root), "common/Store.cpp");
    EXPECT_EQ(relativeToRoot(dir.path() / "checkout/build/unity/../../src/common/Store.cpp", root), "common/Store.cpp");
    EXPECT_EQ(relativeToRoot("/elsewhere/other/src/common/Store.cpp", root), "common/Store.cpp");
    EXPECT_EQ(relativeToRoot("/elsewhere/other/src/common/Gone.cpp", root), std::nullopt);
    EXPECT_EQ(relativeToRoot("/usr/include/stdio.h", root), std::nullopt);
}

TEST(Writes, AMissingObjectFailsAndSaysToBuild) {
    TempDir dir("tovimar-writes");
    EXPECT_THROW(builtObjects(dir.path() / "none.txt"), std::runtime_error);
    writeFile(dir.path() / "empty.txt", "\n");
    EXPECT_THROW(builtObjects(dir.path() / "empty.txt"), std::runtime_error);
    writeFile(dir.path() / "list.txt", (dir.path() / "gone.o").string() + "\n");
    try {
        builtObjects(dir.path() / "list.txt");
        ADD_FAILURE() << "a missing object was read";
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("build first"), std::string::npos) << e.what();
    }
}

// ---- the text -----------------------------------------------------------------------

struct WriterCase {
    const char* code;  // one line of a function's body, or a declaration
    const char* name;  // what the check finds; "" when nothing
};

void PrintTo(const WriterCase& c, std::ostream* out) { *out << c.code; }

class Writers : public ::testing::TestWithParam<WriterCase> {};

TEST_P(Writers, TheTextFindsWhatNoSymbolSaysAndNotWhatOnlyLooksLikeIt) {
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
        // A reading stream opened to write: the same constructor as one that reads.
        WriterCase{"std::ifstream in(file, std::ios::in | std::ios::out);", "ios::out"},
        WriterCase{"std::ifstream in(file, std::ios_base::app);", "ios::app"},
        WriterCase{"std::ifstream in(file, std::ifstream::trunc);", "ios::trunc"},
        WriterCase{"std::ifstream in(file, std::ios::binary);", ""},
        // Options that name a file a library writes.
        WriterCase{"int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI;", "SQLITE_OPEN_URI"},
        WriterCase{"curl_easy_setopt(h, CURLOPT_COOKIEJAR, path);", "CURLOPT_COOKIEJAR"},
        // A library opened on demand, called through its table or a macro over it.
        WriterCase{"c.cairo_surface_write_to_png(surface, path.c_str());", "cairo_surface_write_to_png"},
        WriterCase{"c.cairo_surface_write_to_png_stream(surface, append, &png);", ""},
        WriterCase{"avio_open(&out->pb, path.c_str(), AVIO_FLAG_WRITE);", "avio_open"},
        // What only looks like it: comments, texts, members, longer names.
        WriterCase{"// std::ifstream in(f, std::ios::out); avio_open(x, y, z);", ""},
        WriterCase{"/* SQLITE_OPEN_URI */ log(\"could not avio_open(x) with ios::out\");", ""},
        WriterCase{"auto r = R\"(std::ios::out; SQLITE_OPEN_URI)\";", ""},
        WriterCase{"options.SQLITE_OPEN_URI = 1; x.out = 2; ios::output(y);", ""},
        WriterCase{"myavio_open(p); avio_open_dir(p);", ""}));

// The text reads headers and fragments of any usual name, not only .h and .cpp.
TEST(Writes, TheTextReadsFragmentsOfAnyName) {
    TempDir root("tovimar-writes");
    writeFile(root.path() / "maps/Goal.inc", "std::ifstream in(file, std::ios::out);\n");
    writeFile(root.path() / "maps/CMakeLists.txt", "std::ios::out\n");
    const auto found = writesAroundTheSeam(root.path());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].file, "maps/Goal.inc");
}

}  // namespace
}  // namespace tovimar::layering
