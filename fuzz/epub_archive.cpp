// Feeds any bytes as the name of an archive entry through the path guard of
// unpacking. Nothing may crash; a name the guard takes is relative, holds no
// "..", and lands below the extraction folder.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "reading/BookPaths.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    std::string name(reinterpret_cast<const char*>(data), size);
    auto entry = tovimar::reading::archiveEntryPath(name);
    if (!entry) return 0;
    check(entry->is_relative());
    for (const auto& part : *entry) check(part != "..");
    const fs::path folder = "/nonexistent-tovimar-fuzz/Documents/Downloads/book.epub.unpacking-000000";
    fs::path target = (folder / *entry).lexically_normal();
    fs::path rel = target.lexically_relative(folder);
    check(!rel.empty() && *rel.begin() != "..");
    return 0;
}
