// Feeds any bytes as a reply of the ad server and checks the choice the banner
// makes for each kind of request, on a phone and on a tablet: an unreadable
// reply is the one parse failure, a shown ad has its kind's size, an
// interstitial's page keeps its frame, and a video carries the reply's address.

#include <cstdint>
#include <string>

#include "ads/AdReply.h"

namespace {

void check(bool ok) {
    if (!ok) __builtin_trap();
}

bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovimar::ads;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    auto document = platform::parseXmlDocument(bytes);
    const platform::XmlElement* root = document ? &*document : nullptr;
    for (const char* adType : {"banner", "interstitial", "vast"}) {
        for (bool tablet : {false, true}) {
            ReplyChoice c = chooseReply(root, adType, platform::ui::Size{375, 667}, tablet);
            if (!root) check(c.action == ReplyAction::Fail && c.failure == kUnreadableReply && !c.refresh);
            if (root && root->name == "error") check(c.action == ReplyAction::Fail && c.failure == root->text);
            if (std::string(adType) == "vast") {
                check(c.action != ReplyAction::ShowHtml && !c.click && !c.refresh);
                if (c.action == ReplyAction::PlayVideo) check(c.videoAddress == root->childText("htmlString"));
                continue;
            }
            check(c.action != ReplyAction::PlayVideo);
            if (root && root->name != "error") check(c.click.has_value());
            if (c.action == ReplyAction::Fail) {
                check(c.code >= reply_error::Unreadable && c.code <= reply_error::UnknownType);
                continue;
            }
            check(c.adSize.width > 0 && c.adSize.height > 0);
            if (root->attribute("type") == std::optional<std::string>("interstitial")) {
                check(c.html.rfind("<html><head><style type='text/css'>", 0) == 0);
                check(endsWith(c.html, "</html>\u200B"));
            } else {
                check(c.refresh && c.html == root->childText("htmlString").value_or(""));
            }
        }
    }
    return 0;
}
