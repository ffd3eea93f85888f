#include "notifications/PushHistory.h"

#include <algorithm>

#include "platform/core/UserDefaults.h"
#include "platform/net/Url.h"
#include "platform/text/Locale.h"

namespace tovimar {

namespace {

const char* const kNull = "<null>";

// The text of one payload value, or empty when there is none.
std::string valueText(const nlohmann::json& object, const char* key, bool nullAsText) {
    if (!object.is_object()) return "";
    auto it = object.find(key);
    if (it == object.end()) return "";
    const auto& v = *it;
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return nullAsText ? kNull : "";
    if (v.is_boolean()) return v.get<bool>() ? "1" : "0";
    if (v.is_number()) return v.dump();
    return "";
}

std::vector<std::string> storedList(const platform::UserDefaults& defaults, const char* key) {
    return defaults.stringArrayForKey(key).value_or(std::vector<std::string>{});
}

}  // namespace

PushNotice PushNotice::fromPayload(const nlohmann::json& payload) {
    PushNotice n;
    if (payload.is_object()) {
        if (auto aps = payload.find("aps"); aps != payload.end()) n.alert = valueText(*aps, "alert", false);
        n.acme1 = valueText(payload, "acme1", true);
        n.acme2 = valueText(payload, "acme2", true);
        n.acme3 = valueText(payload, "acme3", true);
    }
    return n;
}

bool isSet(const std::string& text) { return !text.empty() && text != kNull; }

std::size_t characterCount(const std::string& text) {
    std::size_t count = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) == 0x80) continue;  // continuation byte
        count += c >= 0xF0 ? 2 : 1;        // four-byte sequences take two code units
    }
    return count;
}

PushEntry historyEntry(const PushNotice& n, const std::string& date) {
    PushEntry e;
    e.text = n.alert;
    e.date = date;
    e.image = n.acme1.find("http") != std::string::npos ? n.acme1 : "0";
    e.web = n.acme2.find("http") != std::string::npos ? n.acme2 : "0";
    e.local = n.acme3.empty() ? "0" : n.acme3;
    return e;
}

std::string historyDate(double secondsSince1970) {
    return platform::formatDate(secondsSince1970, platform::DateStyle::Medium, platform::DateStyle::Medium);
}

PushHistory::PushHistory(std::vector<std::string> text, std::vector<std::string> date, std::vector<std::string> image,
                         std::vector<std::string> web, std::vector<std::string> local)
    : text_(std::move(text)),
      date_(std::move(date)),
      image_(std::move(image)),
      web_(std::move(web)),
      local_(std::move(local)) {
    keepInStep();
}

void PushHistory::keepInStep() {
    std::size_t n = std::min({text_.size(), date_.size(), image_.size(), web_.size(), local_.size()});
    for (auto* list : {&text_, &date_, &image_, &web_, &local_}) list->resize(n);
}

PushHistory PushHistory::load(const platform::UserDefaults& defaults) {
    return PushHistory(storedList(defaults, "text"), storedList(defaults, "date"), storedList(defaults, "image"),
                       storedList(defaults, "web"), storedList(defaults, "local"));
}

void PushHistory::store(platform::UserDefaults& defaults) const {
    // The five keys change in one turn and reach the disk in one atomic write:
    // a kill leaves the old history or the new one, never lists out of step.
    defaults.setStringArray(text_, "text");
    defaults.setStringArray(date_, "date");
    defaults.setStringArray(image_, "image");
    defaults.setStringArray(web_, "web");
    defaults.setStringArray(local_, "local");
    defaults.synchronize();
}

bool PushHistory::add(const PushEntry& e) {
    if (std::find(text_.begin(), text_.end(), e.text) != text_.end()) return false;
    while (text_.size() >= kLimit)
        for (auto* list : {&text_, &date_, &image_, &web_, &local_}) list->erase(list->begin());
    text_.push_back(e.text);
    date_.push_back(e.date);
    image_.push_back(e.image);
    web_.push_back(e.web);
    local_.push_back(e.local);
    return true;
}

PushDisplay pushDisplay(const PushNotice& n) {
    if (characterCount(n.acme3) >= 3 && n.acme3 != kNull) return PushDisplay::InternalPage;
    if (isSet(n.acme2) || isSet(n.acme3) || isSet(n.acme1) || characterCount(n.alert) <= 1)
        return PushDisplay::NotificationList;
    return PushDisplay::Alert;
}

std::string alertMessage(const std::string& alert) { return platform::percentDecodeUtf8(alert).value_or(""); }

}  // namespace tovimar
