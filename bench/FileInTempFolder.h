#pragma once
// A file a benchmark program writes once, in a temporary folder of its own
// that goes, with the file, when the object does. Kept in a function-local
// static, it is made on first use and removed after main returns; a clean-up
// registered with atexit while such a static is being made would run after
// the static is gone.

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "support/TempFiles.h"

namespace bench {

struct FileInTempFolder {
    tovimar::test::TempDir folder;
    std::filesystem::path file;

    // `write(file)` makes the file and says whether it could.
    template <class Write>
    FileInTempFolder(const std::string& name, Write write) : folder("tovimar-bench"), file(folder / name) {
        if (write(file)) return;
        std::error_code ec;
        std::filesystem::remove_all(folder.path(), ec);  // abort runs no destructor
        std::abort();
    }
};

}  // namespace bench
