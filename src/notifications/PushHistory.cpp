/*
 * Turns a push payload into its texts, keeps the push history and picks how a push is shown.
 * fromPayload reads the payload through valueText into a PushNotice. historyEntry turns that
 * notice into a PushEntry, which add appends, skipping a repeated text and capping the history at
 * kLimit. load and store move the history to and from user defaults as five parallel string lists,
 * each list's field named in kStoredLists. pushDisplay decides the display from the notice's
 * texts, measuring them with characterCount the way the platform counts characters.
 */
#include "notifications/PushHistory.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "platform/core/UserDefaults.h"
#include "platform/net/Url.h"
#include "platform/text/Locale.h"

namespace tovimar {

namespace {

// A JSON null under an acme key reads as this marker; isSet and pushDisplay treat it as not set.
const char* const kNull = "<null>";

// The text of one payload value, or empty when there is none.
std::string valueText(const nlohmann::json& object, const char* key, bool nullAsText) {
    // A value that is not an object, such as an `aps` given as a string, gives empty.
    if (!object.is_object()) return "";
    auto it = object.find(key);
    if (it == object.end()) return "";
    const auto& v = *it;
    if (v.is_string()) return v.get<std::string>();
    if (v.is_null()) return nullAsText ? kNull : "";
    // Booleans read as "1" or "0" and numbers as their JSON text, such as 42 giving "42"; arrays
    // and objects fall through to empty.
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
        // `alert` is read only from inside `aps`, and a null there reads as empty (nullAsText is
        // false), unlike the acme keys.
        if (auto aps = payload.find("aps"); aps != payload.end()) n.alert = valueText(*aps, "alert", false);
        n.acme1 = valueText(payload, "acme1", true);
        n.acme2 = valueText(payload, "acme2", true);
        n.acme3 = valueText(payload, "acme3", true);
    }
    return n;
}

bool isSet(const std::string& text) { return !text.empty() && text != kNull; }

// Example: "abc" counts 3, "é" (two bytes) counts 1 and a four-byte emoji counts 2.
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
    // The test finds "http" anywhere in the text, so https links pass too; an empty or "<null>"
    // text becomes "0".
    e.image = n.acme1.find("http") != std::string::npos ? n.acme1 : "0";
    e.web = n.acme2.find("http") != std::string::npos ? n.acme2 : "0";
    // Only an empty text becomes "0"; a "<null>" internal page is kept as that text.
    e.local = n.acme3.empty() ? "0" : n.acme3;
    return e;
}

std::string historyDate(double secondsSince1970) {
    return platform::formatDate(secondsSince1970, platform::DateStyle::Medium, platform::DateStyle::Medium);
}

// The stored form: each record field under its key.
constexpr std::pair<const char*, std::string PushEntry::*> kStoredLists[] = {
    {"text", &PushEntry::text}, {"date", &PushEntry::date},   {"image", &PushEntry::image},
    {"web", &PushEntry::web},   {"local", &PushEntry::local},
};

// n starts at the largest size_t and shrinks to the shortest list. For example, 3 texts and 2
// dates give 2 entries, and a missing key makes the history empty.
PushHistory PushHistory::load(const platform::UserDefaults& defaults) {
    std::vector<std::vector<std::string>> lists;
    std::size_t n = std::numeric_limits<std::size_t>::max();
    for (const auto& [key, field] : kStoredLists) {
        lists.push_back(storedList(defaults, key));
        n = std::min(n, lists.back().size());
    }
    PushHistory history;
    history.entries_.resize(n);
    for (std::size_t k = 0; k < lists.size(); ++k)
        for (std::size_t i = 0; i < n; ++i) history.entries_[i].*(kStoredLists[k].second) = std::move(lists[k][i]);
    return history;
}

void PushHistory::store(platform::UserDefaults& defaults) const {
    // The five keys change in one turn and reach the disk in one atomic write:
    // a kill leaves the old history or the new one, never lists out of step.
    for (const auto& [key, field] : kStoredLists) defaults.setStringArray(column(field), key);
    defaults.synchronize();
}

std::vector<std::string> PushHistory::column(std::string PushEntry::*field) const {
    std::vector<std::string> out;
    out.reserve(entries_.size());
    for (const auto& e : entries_) out.push_back(e.*field);
    return out;
}

bool PushHistory::add(const PushEntry& e) {
    // Duplicates are judged by text alone, so the same alert with another date or other links is
    // not added.
    auto sameText = [&e](const PushEntry& kept) { return kept.text == e.text; };
    if (std::any_of(entries_.begin(), entries_.end(), sameText)) return false;
    // The oldest leave in one step, however many a store written otherwise holds.
    if (entries_.size() >= kLimit)
        entries_.erase(entries_.begin(), entries_.begin() + static_cast<std::ptrdiff_t>(entries_.size() - kLimit + 1));
    entries_.push_back(e);
    return true;
}

PushDisplay pushDisplay(const PushNotice& n) {
    // The "<null>" test matters because that marker is itself 6 characters long. Any acme3 of 3 or
    // more characters wins over every other text.
    if (characterCount(n.acme3) >= 3 && n.acme3 != kNull) return PushDisplay::InternalPage;
    // Reached with a short or unset acme3. Any set link, a 1- or 2-character acme3, or an alert of
    // at most one character (empty included) shows the list; only a longer alert with no acme text
    // gives an alert.
    if (isSet(n.acme2) || isSet(n.acme3) || isSet(n.acme1) || characterCount(n.alert) <= 1)
        return PushDisplay::NotificationList;
    return PushDisplay::Alert;
}

std::string alertMessage(const std::string& alert) { return platform::percentDecodeUtf8(alert).value_or(""); }

}  // namespace tovimar
