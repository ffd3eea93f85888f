#pragma once
// Remote notifications: the texts a push payload carries, the push history
// (one record per push, oldest first, at most 20; stored as five lists kept in
// step under the user-defaults keys `text`, `date`, `image`, `web` and
// `local`) and the rule that chooses how a push is shown.

#include <cstddef>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace platform {
class UserDefaults;
}  // namespace platform

namespace tovimar {

// The texts of one push.
struct PushNotice {
    std::string alert;  // `aps` / `alert`, as received (it may be percent-encoded)
    std::string acme1;  // image URL
    std::string acme2;  // web link
    std::string acme3;  // internal page

    // Reads the payload: a string is taken as it is, a number as its decimal
    // text, a JSON null as "<null>" for the `acme` keys; a missing key, or a
    // value of another kind, reads as empty. A null `alert` reads as empty too.
    static PushNotice fromPayload(const nlohmann::json& payload);
};

// A text counts as set when it is not empty and not "<null>".
bool isSet(const std::string& text);
// The length of `text` in the platform's characters (UTF-16 code units).
std::size_t characterCount(const std::string& text);

// One history entry: the alert text, the receive date, the image URL, the web
// link and the internal page.
struct PushEntry {
    std::string text, date, image, web, local;
    bool operator==(const PushEntry&) const = default;
};
// The entry of `notice` received at `date`: the image and web links when they
// contain "http", else "0"; the internal page when it is not empty, else "0".
PushEntry historyEntry(const PushNotice& notice, const std::string& date);

// The date entry of a push received at `secondsSince1970`: medium date and
// medium time in the device's time zone.
std::string historyDate(double secondsSince1970);

class PushHistory {
public:
    static constexpr std::size_t kLimit = 20;

    PushHistory() = default;

    // The stored form is read and written here only. Reading takes entry i of
    // each of the five lists as push i (a missing key gives an empty list);
    // lists of unequal length are cut to the shortest.
    static PushHistory load(const platform::UserDefaults& defaults);
    // Writes the five keys in one synchronised write of the store.
    void store(platform::UserDefaults& defaults) const;

    // Adds `entry` unless its text is listed already (then nothing changes).
    // When 20 entries are kept, the oldest leaves to make room. True when added.
    bool add(const PushEntry& entry);

    std::size_t size() const { return entries_.size(); }
    const std::vector<PushEntry>& entries() const { return entries_; }
    // One field of every entry, in order (`&PushEntry::text`, ...).
    std::vector<std::string> column(std::string PushEntry::*field) const;

private:
    std::vector<PushEntry> entries_;
};

// How a push is shown.
enum class PushDisplay {
    InternalPage,      // the page opens the internal page after 12 seconds
    NotificationList,  // the page shows its notification list after 6 seconds
    Alert,             // an alert with the decoded text
};
PushDisplay pushDisplay(const PushNotice& notice);

// The alert's message: the text with its percent escapes decoded as UTF-8;
// empty when they do not decode.
std::string alertMessage(const std::string& alert);

}  // namespace tovimar
