// Feeds any bytes as a push payload: the texts read from it, its history entry
// and display, its alert message, and the history it joins. Nothing may crash,
// and the five history lists must stay in step and within their limit.

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "notifications/PushHistory.h"
#include "platform/text/Json.h"

namespace {

void check(bool ok) {
    if (!ok) std::abort();
}

bool linkEntryOk(const std::string& entry) { return entry == "0" || entry.find("http") != std::string::npos; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tovimar;
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto parsed = platform::parseJson(text);
    if (!parsed) return 0;
    const auto& payload = *parsed;

    auto notice = PushNotice::fromPayload(payload);
    auto entry = historyEntry(notice, "date");
    check(linkEntryOk(entry.image) && linkEntryOk(entry.web));
    check(!entry.local.empty());
    check(characterCount(notice.alert) <= notice.alert.size());
    auto display = pushDisplay(notice);
    if (display == PushDisplay::Alert) check(characterCount(notice.alert) >= 2);
    alertMessage(notice.alert);

    // The same payload, and variations of it, joining a full history.
    PushHistory history;
    for (int i = 0; i < 25; ++i) history.add({std::to_string(i), "d", "0", "0", "0"});
    check(history.size() == PushHistory::kLimit);
    const auto texts = history.column(&PushEntry::text);
    bool listed = std::find(texts.begin(), texts.end(), entry.text) != texts.end();
    bool added = history.add(entry);
    check(added != listed);
    check(history.size() == PushHistory::kLimit);
    check(!history.add(entry));
    check(history.entries().back() == entry || listed);
    return 0;
}
