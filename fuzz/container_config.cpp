// Feeds any bytes to the web container's reader of its config.xml
// (preferences, plugin map, access list, start page). It must not crash; names
// come out lower-cased; an access list built from it answers for any address.

#include <cstdint>
#include <string>

#include "FuzzWorld.h"
#include "platform/net/Url.h"
#include "platform/ui/WebContainer.h"

namespace {

bool lowerCase(const std::string& s) {
    for (char c : s)
        if (c >= 'A' && c <= 'Z') return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static fuzz::World world("container-config");
    auto file = world.scratchFile("config.xml");
    world.write(file, data, size);
    auto config = platform::ui::ContainerConfig::load(file);
    for (const auto& [name, value] : config.preferences) fuzz::check(!name.empty() && lowerCase(name));
    for (const auto& [feature, className] : config.pluginsMap) fuzz::check(!feature.empty() && lowerCase(feature));
    for (const auto& origin : config.accessOrigins) fuzz::check(!origin.empty());
    platform::ui::Whitelist whitelist(config.accessOrigins);
    for (const char* address : {"http://outside.test/page", "https://services.builder.test/", "file:///www/index.html"})
        (void)whitelist.isUrlAllowed(*platform::Url::parse(address));
    return 0;
}
