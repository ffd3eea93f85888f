// Feeds any bytes as the text of a navigation: its scheme is looked up in the
// command table and its payload is cut by every row. Nothing may crash; a cut
// payload must give back exactly its fields, never fewer than the row needs.

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include <unistd.h>

#include "platform/core/Environment.h"
#include "platform/net/Url.h"
#include "router/CommandTable.h"

namespace {

namespace fs = std::filesystem;

void check(bool ok) {
    if (!ok) std::abort();
}

// The mail row asks the device whether it can send mail: an environment must exist.
struct Scratch {
    fs::path base;
    std::unique_ptr<platform::Environment> env;
    Scratch() {
        base = fs::temp_directory_path() / ("tovimar-fuzz-command-url-" + std::to_string(::getpid()));
        fs::create_directories(base / "App.bundle");
        std::ofstream(base / "App.bundle" / "Info.json") << R"({"CFBundleIdentifier":"com.tovimar.fuzz"})";
        platform::EnvironmentOptions o;
        o.home = base / "home";
        o.bundle = base / "App.bundle";
        env = std::make_unique<platform::Environment>(o);
    }
    ~Scratch() {
        env.reset();
        std::error_code ec;
        fs::remove_all(base, ec);
    }
};

std::string join(const std::vector<std::string>& fields, std::string_view separator) {
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i) out.append(separator);
        out += fields[i];
    }
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static Scratch scratch;
    using namespace tovimar::router;
    const std::string text(reinterpret_cast<const char*>(data), size);

    if (auto url = platform::Url::parse(text)) {
        if (const auto* row = findCommand(url->scheme())) check(row->matches(url->scheme()));
    }
    for (const auto& row : commandTable()) {
        auto parsed = parseCommand(row, text);
        if (!parsed) continue;
        check(parsed->fields.size() >= row.minFields);
        if (row.source == PayloadSource::None) {
            check(parsed->fields.empty());
        } else {
            check(!parsed->fields.empty());
            check(join(parsed->fields, row.separator) == parsed->payload);
        }
    }
    return 0;
}
