#pragma once
// What the built program does, read from its object files rather than from how
// its text spells it: each function of another object or library that an
// object's code calls, takes the address of or keeps in its data (a relocation
// against an undefined symbol: what `nm -u` lists, with where each use is), and
// each name it hands over as a text (a function a table opens on demand looks
// up by its name). Each use in the code is placed at its source file and line
// by the object's own line table (DWARF, read by section as the object's
// relocations say), so a batch of the unity build, which joins several sources
// in one object, still says which source uses what.
//
// A table of such symbols, each row with its reason, says what a check looks
// for (WriteSymbols.h: what writes files or runs programs); the exceptions are
// the check's own.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tovimar::layering {

// How a check may allow a use of a row's symbols beyond its named places: not
// at all, or when the call at the use's line is proven by its text (the flags
// or the mode that a symbol's name does not carry).
enum class TextProof {
    None,
    OpenFlagsRead,  // open(2) and its kin: flags written out that only read (O_RDONLY, no writing flag)
    ModeReads,      // fopen and its kin: a mode written out that only reads ("r", "rb")
};

// One function (with its variants), or one C++ class or function by its
// qualified name, and why a check looks for it.
struct SymbolRow {
    // C names as the object holds them ("fopen", "fopen64"), or qualified C++
    // names ("std::filesystem::remove", "std::basic_ofstream"): a C++ name
    // matches a demangled symbol that starts with it and goes on with '(',
    // '<' or "::" (a member, an instantiation), or a thunk to one (a class's
    // vtable or type information alone is no use of its functions).
    std::vector<std::string_view> names;
    std::string_view why;
    TextProof proof = TextProof::None;
    // The library is opened on demand: a table holds its functions, looked up
    // by name (which the objects show), and the code calls them through the
    // table (which they do not: the text check finds those calls).
    bool onDemand = false;
};

// The name of `row` that `symbol` (demangled) is, or empty.
std::string_view rowNameOf(const SymbolRow& row, std::string_view symbol);

// One use of a row's symbol by a built object.
struct SymbolUse {
    std::string file;  // relative to the source root; absolute when outside it (a library's header); empty when unknown
    int line = 0;      // 1-based; 0 when the use is in the object's data, not its code
    std::string name;  // the row's name it matches ("fopen", "std::filesystem::remove")
    std::string symbol;            // as the object refers to it, demangled
    bool byName = false;           // the object holds the name as a text (looked up on demand)
    const SymbolRow* row = nullptr;
    std::string object;            // the object file
};

// Every use of a symbol of `table` by the objects `objects`, their places made
// relative to `sourceRoot`. A use whose place cannot be read (its section's
// name shared, no line for it) has an empty file, and fails any check that
// reads it. Throws std::runtime_error when an object cannot be read.
std::vector<SymbolUse> symbolUses(const std::vector<std::filesystem::path>& objects,
                                  const std::vector<SymbolRow>& table, const std::filesystem::path& sourceRoot);

// "maps/Settings.cpp:12: gzopen (why...)", for a check's message; the object
// when the place is not known.
std::string describe(const SymbolUse& use);

// `file` (a path an object's line table gives) relative to `root`: within it,
// or within another checkout of the same tree (an object the compiler cache
// made for another checkout names that one's files: "/other/src/common/X.cpp"
// is "common/X.cpp" of the root ".../src" when the root holds it); nothing
// when it lies outside (a library's header).
std::optional<std::string> relativeToRoot(const std::filesystem::path& file, const std::filesystem::path& root);

// The object files a list file names (one path a line, as the build writes
// them for the check). Throws std::runtime_error, saying to build first, when
// the list or an object it names is missing or when it names none.
std::vector<std::filesystem::path> builtObjects(const std::filesystem::path& list);

}  // namespace tovimar::layering
