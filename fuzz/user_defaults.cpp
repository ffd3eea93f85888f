// Feeds any bytes to the user-defaults store as its file, as a launch reads it,
// then reads every key the way the app does and writes once. Nothing may crash
// or throw; typed reads give their type or nothing; what is written reads back.

#include <cstdint>
#include <string>
#include <vector>

#include "FuzzWorld.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Json.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::World world("user-defaults");
    auto file = world.scratchFile("defaults.json");
    world.write(file, data, size);
    platform::UserDefaults defaults(file);

    std::vector<std::string> keys = {"text", "date", "savedDeviceTokenID", "HasLaunchedOnce", "latitude"};
    if (auto parsed = platform::parseJsonOrNull(std::string(reinterpret_cast<const char*>(data), size));
        parsed.is_object())
        for (auto it = parsed.begin(); it != parsed.end(); ++it) keys.push_back(it.key());
    for (const auto& key : keys) {
        auto object = defaults.objectForKey(key);
        fuzz::check(defaults.hasKey(key) == object.has_value());
        if (auto text = defaults.stringForKey(key)) fuzz::check(object && object->is_string());
        (void)defaults.boolForKey(key);
        (void)defaults.integerForKey(key);
        (void)defaults.floatForKey(key);
        (void)defaults.doubleForKey(key);
        if (auto list = defaults.stringArrayForKey(key)) fuzz::check(object && object->is_array());
        (void)defaults.arrayForKey(key);
        (void)defaults.dictionaryForKey(key);
        (void)defaults.dataForKey(key);
    }
    defaults.setString("written", "fuzz.key");
    defaults.reload();
    fuzz::check(defaults.stringForKey("fuzz.key") == "written");
    return 0;
}
