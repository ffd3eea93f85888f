// The host's checks of the folders it is given: a home the app can write in,
// made when missing, and a bundle that holds an app.

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

#include "host/Host.h"
#include "platform/core/Sandbox.h"
#include "platform/text/TextPieces.h"
#include "platform/text/XmlParser.h"

namespace tovimar::host {

namespace fs = std::filesystem;

std::optional<std::string> prepareHome(const fs::path& home) {
    if (home.empty()) return "an empty path names no folder (leave --home out for the default home)";
    std::error_code ec;
    const fs::file_status status = fs::status(home, ec);
    bool made = false;
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) return "it is not a folder";
    } else {
        if (!fs::create_directories(home, ec) || ec)
            return "it cannot be made: " + (ec ? ec.message() : std::string("no folder was made"));
        made = true;
    }
    // The app writes its stores and folders there: a file made and removed
    // again tells whether it can (permissions, a read-only file system,
    // /proc), which no look at the folder's mode tells for every user.
    std::string probe = (home / ".tovimar-write-check-XXXXXX").string();
    const int fd = ::mkstemp(probe.data());
    if (fd < 0) {
        std::string why = "the app cannot write in it: " + std::string(std::strerror(errno));
        if (made) fs::remove(home, ec);
        return why;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return std::nullopt;
}

namespace {

// The configuration file in the web folder.
constexpr const char* kConfigurationFile = "tovimar.xml";

// Whether something (a file, a folder, a link) stands at `file`.
bool isThere(const fs::path& file) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(file, ec));
}

// What the parse error `error` of an XML file says of it.
std::string xmlFault(const platform::XmlError& error) {
    if (error.code == platform::XmlError::kUnreadable) return "cannot be read";
    // A document past the parser's limits of size or depth may be well-formed: the limit is its fault.
    if (error.code == platform::XmlError::kTextLimit || error.code == platform::XmlError::kTooDeep)
        return "not read whole (line " + std::to_string(error.line) + ": " + platform::trimmed(error.message) + ")";
    return "not well-formed XML (line " + std::to_string(error.line) + ": " + platform::trimmed(error.message) + ")";
}

// Why the XML file `file` cannot be read whole; nothing when it can or is missing.
std::optional<std::string> xmlFault(const fs::path& file) {
    if (!isThere(file)) return std::nullopt;
    platform::XmlParser parser(platform::XmlFile{file});
    if (parser.parse()) return std::nullopt;
    return xmlFault(parser.parserError());
}

}  // namespace

std::vector<std::string> bundleFaults(const platform::Bundle& app,
                                      const std::optional<ConfigurationRead>& configuration,
                                      const std::string& wwwFolder, const std::string& startPage) {
    std::vector<std::string> faults;
    std::error_code ec;
    const fs::path& bundle = app.root();
    const fs::path www = bundle / wwwFolder;
    if (!fs::is_directory(www, ec)) {
        faults.push_back(www.string() + ": no such folder, so the app has no pages");
        return faults;
    }
    if (!app.pathForFile(startPage, wwwFolder))
        faults.push_back((www / startPage).string() + ": no such file, so the app shows no start page of its own");
    // The configuration was parsed by the app's launch already (it may be
    // large): its fault is that parse's. A launch that found no file to read
    // while the bundle holds one could not open it.
    if (configuration && configuration->error)
        faults.push_back(configuration->file.string() + ": " + xmlFault(*configuration->error));
    else if (!configuration && isThere(www / kConfigurationFile))
        faults.push_back((www / kConfigurationFile).string() + ": cannot be read");
    if (auto why = xmlFault(bundle / "config.xml")) faults.push_back((bundle / "config.xml").string() + ": " + *why);
    return faults;
}

}  // namespace tovimar::host
