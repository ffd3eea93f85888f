#pragma once
// A check that reads the built objects' imports and the text of src/ refuses
// each use of its kind but at the places of a reasoned list; what the write
// check and the check on waits for an exchange share.

#include <filesystem>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "ObjectImports.h"
#include "support/TestPaths.h"

namespace tovimar::layering {

// The objects that a list the build writes names (objects/<list> in the build
// folder: "src.txt"); none, with a failure that says to build first, when the
// list cannot be read.
inline std::vector<std::filesystem::path> objectsListedIn(const std::string& list) {
    try {
        return builtObjects(std::filesystem::path(test::buildDirectory()) / "objects" / list);
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return {};
    }
}

// A place that may make a use the check refuses elsewhere, and why.
struct ListedPlace {
    std::string_view file;  // relative to the source root
    std::string_view name;  // the name it may use (a row's of the symbol table, or the text check's); "*": any
    std::string_view why;
};

// The entry of `list` that allows `name` in `file`; nothing when none does.
inline const ListedPlace* listedFor(const std::vector<ListedPlace>& list, const std::string& file,
                                    const std::string& name) {
    for (const auto& e : list)
        if (e.file == file && (e.name == "*" || e.name == name)) return &e;
    return nullptr;
}

// Fails each use (imported, or shown by the text: a type with a file, a name
// and a describe()) that `list` does not allow, saying `how` to do instead, and
// each entry no use needs, which would let a new use there go unseen: "src/FILE
// <noLongerUses> NAME<after>: its entry goes".
template <class TextUse>
void expectOnlyListedUses(const std::vector<ListedPlace>& list, const std::vector<SymbolUse>& imported,
                          const std::vector<TextUse>& shown, const char* how, const char* noLongerUses,
                          const char* after = "") {
    std::set<const ListedPlace*> used;
    for (const auto& use : imported) {
        if (const auto* e = listedFor(list, use.file, use.name))
            used.insert(e);
        else
            ADD_FAILURE() << (std::filesystem::path(use.file).is_relative() && !use.file.empty() ? "src/" : "")
                          << describe(use) << how;
    }
    for (const auto& use : shown) {
        if (const auto* e = listedFor(list, use.file, use.name))
            used.insert(e);
        else
            ADD_FAILURE() << "src/" << describe(use) << how;
    }
    for (const auto& e : list) {
        EXPECT_FALSE(e.why.empty()) << e.file;
        EXPECT_TRUE(used.contains(&e)) << "src/" << e.file << noLongerUses << e.name << after << ": its entry goes";
    }
}

}  // namespace tovimar::layering
