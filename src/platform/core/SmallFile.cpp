/*
 * Reads whole files through one descriptor: readWholeFile opens the path, refuses by its fstat
 * status what the rules forbid, then reads into a buffer sized from that status or grown as it
 * fills, and hands back either the bytes or a fault phrased about the file. readSmallFile is
 * readWholeFile with a cap and regular files only. readJsonObjectFile parses that text and keeps
 * it only when it is an object. describedJsonValue names a JSON value the way the faults of
 * callers quote it.
 */
#include "platform/core/SmallFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text/Json.h"

namespace platform {

namespace {

std::string cannotBeRead(int error) { return "cannot be read (" + std::string(std::strerror(error)) + ")"; }

std::string largerThan(std::size_t maxBytes) { return "is larger than " + std::to_string(maxBytes) + " bytes"; }

// What a buffer that must grow grows to at least: a file whose size its
// status does not tell (a pipe, /proc) mostly holds less.
constexpr std::size_t kFirstGrowth = 4096;

}  // namespace

SmallFileRead readWholeFile(const std::filesystem::path& path, const WholeFileRules& rules) {
    SmallFileRead read;
    // With regularOnly, O_NONBLOCK stops the open of a FIFO with no writer from waiting; such a
    // file is refused after fstat anyway.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | (rules.regularOnly ? O_NONBLOCK : 0));
    if (fd < 0) {
        // Only ENOENT counts as missing; any other open failure is reported with its strerror
        // text.
        read.missing = errno == ENOENT;
        read.fault = read.missing ? "is missing" : cannotBeRead(errno);
        return read;
    }
    const std::optional<std::size_t>& cap = rules.maxBytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        read.fault = cannotBeRead(errno);
    } else if (S_ISDIR(st.st_mode)) {
        read.fault = "is a folder, not a file";
    } else if (rules.regularOnly && !S_ISREG(st.st_mode)) {
        read.fault = "is not a regular file (a FIFO, a device or a socket)";
    } else if (cap && static_cast<std::uintmax_t>(st.st_size) > *cap) {
        read.fault = largerThan(*cap);
    } else {
        // The size its status tells: none for pipes and /proc, whose status says 0.
        const std::size_t size = S_ISREG(st.st_mode) && st.st_size > 0 ? static_cast<std::size_t>(st.st_size) : 0;
        // Only an uncapped regular file with a known size is read straight into a buffer of
        // exactly that size; the loop then stops when it is full, with no further read to find the
        // end.
        const bool toItsSize = size > 0 && !cap;
        // The most bytes read: one past the cap, which tells a file that grew past it.
        const std::size_t most = !cap || *cap == SIZE_MAX ? SIZE_MAX : *cap + 1;
        std::string data;
        // A capped regular file of 100 bytes gets a 101-byte buffer, so a read that returns 0
        // confirms its end; a pipe, whose size is taken as 0, starts with a 1-byte buffer.
        data.resize(toItsSize ? size : std::min(most, size + 1));
        std::size_t got = 0;
        for (;;) {
            if (got == data.size()) {
                if (toItsSize) break;
                if (cap && got == most) {
                    read.fault = largerThan(*cap);
                    break;
                }
                // Growth from a 1-byte buffer: max(1, 2048) * 2 = 4096, then 8192, 16384 and so
                // on, never past most.
                data.resize(std::min(most, std::max(got, kFirstGrowth / 2) * 2));
            }
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            // A read interrupted by a signal is retried without counting anything.
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                read.fault = cannotBeRead(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
        }
        // After any fault text stays empty and the bytes are dropped; the descriptor is closed on
        // every path past a successful open.
        if (read.fault.empty()) {
            data.resize(got);
            read.text = std::move(data);
        }
    }
    ::close(fd);
    return read;
}

SmallFileRead readSmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
    return readWholeFile(path, {.maxBytes = maxBytes, .regularOnly = true});
}

JsonObjectRead readJsonObjectFile(const std::filesystem::path& path, std::size_t maxBytes) {
    JsonObjectRead read;
    SmallFileRead file = readSmallFile(path, maxBytes);
    read.missing = file.missing;
    // missing is copied before this test so a caller can tell a missing file from one that exists
    // but was refused.
    if (!file.text) {
        read.fault = file.fault;
        return read;
    }
    JsonRead parsed = readJson(*file.text);
    if (!parsed.value)
        read.fault = std::move(parsed.fault);
    else if (parsed.value->is_object())
        read.object = std::move(*parsed.value);
    else
        read.fault = "is JSON, but not an object";
    return read;
}

std::string describedJsonValue(const nlohmann::json& value) {
    if (value.is_string()) return "the text '" + value.get<std::string>() + "'";
    // dump gives the number's JSON text, so 42 reads "the number 42" and 1.5 reads "the number
    // 1.5".
    if (value.is_number()) return "the number " + value.dump();
    if (value.is_boolean()) return std::string("the boolean ") + (value.get<bool>() ? "true" : "false");
    if (value.is_null()) return "null";
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    // Reached by JSON kinds not tested above, such as binary or discarded values.
    return "a value of another kind";
}

}  // namespace platform
