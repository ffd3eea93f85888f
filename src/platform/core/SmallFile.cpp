#include "platform/core/SmallFile.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::string cannotBeRead(int error) { return "cannot be read (" + std::string(std::strerror(error)) + ")"; }

std::string largerThan(std::size_t maxBytes) { return "is larger than " + std::to_string(maxBytes) + " bytes"; }

}  // namespace

SmallFileRead readSmallFile(const std::filesystem::path& path, std::size_t maxBytes) {
    SmallFileRead read;
    // Without waiting: a FIFO opened for reading would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        read.missing = errno == ENOENT;
        read.fault = read.missing ? "is missing" : cannotBeRead(errno);
        return read;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        read.fault = cannotBeRead(errno);
    } else if (S_ISDIR(st.st_mode)) {
        read.fault = "is a folder, not a file";
    } else if (!S_ISREG(st.st_mode)) {
        read.fault = "is not a regular file (a FIFO, a device or a socket)";
    } else if (static_cast<std::uintmax_t>(st.st_size) > maxBytes) {
        read.fault = largerThan(maxBytes);
    } else {
        // Up to one byte past the bound: a file that grew since is refused too.
        std::string data;
        data.resize(maxBytes + 1);
        std::size_t got = 0;
        for (;;) {
            const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                read.fault = cannotBeRead(errno);
                break;
            }
            if (n == 0) break;
            got += static_cast<std::size_t>(n);
            if (got > maxBytes) {
                read.fault = largerThan(maxBytes);
                break;
            }
        }
        if (read.fault.empty()) {
            data.resize(got);
            read.text = std::move(data);
        }
    }
    ::close(fd);
    return read;
}

JsonObjectRead readJsonObjectFile(const std::filesystem::path& path, std::size_t maxBytes) {
    JsonObjectRead read;
    SmallFileRead file = readSmallFile(path, maxBytes);
    read.missing = file.missing;
    if (!file.text) {
        read.fault = file.fault;
        return read;
    }
    try {
        nlohmann::json parsed = nlohmann::json::parse(*file.text);
        if (parsed.is_object())
            read.object = std::move(parsed);
        else
            read.fault = "is JSON, but not an object";
    } catch (const nlohmann::json::exception& e) {
        // "[json.exception.parse_error.101] parse error at line 1, ...": the part after the bracket.
        const std::string what = e.what();
        const auto close = what.find("] ");
        read.fault = "is not JSON (" + (close == std::string::npos ? what : what.substr(close + 2)) + ")";
    }
    return read;
}

std::string describedJsonValue(const nlohmann::json& value) {
    if (value.is_string()) return "the text '" + value.get<std::string>() + "'";
    if (value.is_number()) return "the number " + value.dump();
    if (value.is_boolean()) return std::string("the boolean ") + (value.get<bool>() ? "true" : "false");
    if (value.is_null()) return "null";
    if (value.is_array()) return "an array";
    if (value.is_object()) return "an object";
    return "a value of another kind";
}

}  // namespace platform
