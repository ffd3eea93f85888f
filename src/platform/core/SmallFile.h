#pragma once
// The small files the app reads whole as it starts (a bundle's Info.json, the
// settings file): read only when they are regular files of a bounded size, so
// that a folder, a FIFO, a device (/dev/zero) or a huge file in their place
// neither holds the start nor fills memory, and said why when they are not
// taken.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace platform {

// The most bytes such a file may hold: many times what any of them needs.
inline constexpr std::size_t kLongestSmallFile = 1 << 20;

struct SmallFileRead {
    std::optional<std::string> text;  // the file's bytes, when it was read
    // Why it was not, said of the file: "is missing", "is a folder, not a
    // file", "is not a regular file (a FIFO, a device or a socket)", "is
    // larger than 1048576 bytes", "cannot be read (Permission denied)".
    std::string fault;
    bool missing = false;
};

// How readWholeFile reads a file.
struct WholeFileRules {
    // The most bytes the file may hold; none: any number.
    std::optional<std::size_t> maxBytes;
    // Only a regular file is read; opening never waits (a FIFO with no
    // writer), as what would make it wait is refused anyway.
    bool regularOnly = false;
};

// The one reader of files read whole (readSmallFile, and readFile of
// Sandbox.h): `path` (a link to a file included) from one descriptor, sized
// from the open file. A folder is refused. A regular file with no cap is read
// up to the size it had when opened, with no further read to find its end;
// one with a cap is refused at once when larger, and read to its end, at most
// one byte past the cap, so that one that grew past it while read is refused
// too. Others (pipes, /proc) are read to their end. The buffer is the file's
// size and one byte, within the cap; a file whose size its status does not
// tell is read into a buffer that grows as it fills.
SmallFileRead readWholeFile(const std::filesystem::path& path, const WholeFileRules& rules);

// Reads `path` (a link to a file included) when it is a regular file of at
// most `maxBytes`. Opening never waits (a FIFO with no writer).
SmallFileRead readSmallFile(const std::filesystem::path& path, std::size_t maxBytes = kLongestSmallFile);

struct JsonObjectRead {
    nlohmann::json object = nlohmann::json::object();  // empty unless the file holds one
    // Why the file gives no object: readSmallFile's faults, "is not JSON
    // (parse error at line 1, column 2: ...)", "is JSON, but not an object".
    std::optional<std::string> fault;
    bool missing = false;
};

// The JSON object a small file holds, read as readSmallFile reads it.
JsonObjectRead readJsonObjectFile(const std::filesystem::path& path, std::size_t maxBytes = kLongestSmallFile);

// What a value of such a file is, as a fault names a value of the wrong kind:
// "the number 42", "the boolean true", "null", "an array", "an object", "the
// text 'abc'".
std::string describedJsonValue(const nlohmann::json& value);

}  // namespace platform
