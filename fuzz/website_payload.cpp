// Feeds any bytes, as the text of a command URL, to the website commands'
// payload forms, address forms and inset: nothing reads past the text, the
// inset is never negative, and an address part lies inside the URL.

#include <cstdint>
#include <cstdlib>
#include <string>

#include "router/WebsiteCommands.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovimar::router::website;
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (auto command : {WebsiteCommand::Websites, WebsiteCommand::CodePage, WebsiteCommand::AuthenticateWebsites}) {
        auto payload = websitePayload(command, text);
        if (!payload) continue;
        check(text.find(payload->addressPart) != std::string::npos);
        for (bool bottom : {false, true})
            for (bool banner : {false, true}) check(websiteInset(command, *payload, bottom, banner) >= 0);
        if (command == WebsiteCommand::Websites) websitesAddress(*payload, "sports@group.v.calendar.google.com");
        if (command == WebsiteCommand::CodePage) codePageContent(*payload);
    }
    return 0;
}
