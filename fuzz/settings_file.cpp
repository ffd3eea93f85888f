// Feeds any bytes to the settings file reader (settings.json in the sandbox's
// Library). It must not crash; only text and number values count (a number as
// its JSON text); an unreadable file gives no values, so every caller falls
// back to its default, and it is said once among the faults.

#include <cstdint>
#include <string>

#include "FuzzWorld.h"
#include "platform/core/Settings.h"
#include "platform/core/SmallFile.h"
#include "platform/text/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::World world("settings-file");
    auto file = world.scratchFile("settings.json");
    world.write(file, data, size);
    platform::Settings settings;
    settings.loadFile(file);

    const auto faults = settings.faults();
    auto parsed = platform::parseJsonOrNull(std::string(reinterpret_cast<const char*>(data), size));
    if (!parsed.is_object() || size > platform::kLongestSmallFile) {
        fuzz::check(settings.get("fuzz.missing.key", "default") == "default");
        fuzz::check(faults.size() == 1);
        return 0;
    }
    for (auto it = parsed.begin(); it != parsed.end(); ++it) {
        if (std::getenv(platform::Settings::environmentName(it.key()).c_str())) continue;
        auto value = settings.find(it.key());
        fuzz::check(value.has_value() == (it->is_string() || it->is_number()));
        if (value) fuzz::check(*value == (it->is_string() ? it->get<std::string>() : it->dump()));
    }
    return 0;
}
