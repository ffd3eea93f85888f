/*
 * Keeps user defaults as one JSON object in memory and hands its rendered text to a StoreFile,
 * which decides when the text reaches disk. Reads go through objectForKey and then convert loosely
 * by type. Writes go through setObject or removeObjectForKey, which call changed only when the
 * stored object really differs. The file form wraps binary values and marker-like dictionaries,
 * and decodeFromFile, run by reload, turns them back into what was stored.
 */
#include "platform/core/UserDefaults.h"

#include <cmath>
#include <cstdlib>
#include <limits>

#include "platform/core/Environment.h"
#include "platform/core/Log.h"
#include "platform/core/Sandbox.h"
#include "platform/text/Crypto.h"
#include "platform/text/Json.h"
#include "platform/text/TextPieces.h"

namespace platform {

namespace {

// Binary data is written to the JSON file as {"$data": "<base64>"}. A stored
// dictionary whose only key is "$data" or "$object" would read back as something
// else, so it is written wrapped as {"$object": {...}}.
bool looksLikeMarker(const Json& v) {
    return v.is_object() && v.size() == 1 && (v.contains("$data") || v.contains("$object"));
}

// Recurses through objects and arrays. Binary leaves become {"$data": base64}. An object whose
// only key is a marker is wrapped after its contents are encoded, so {"$data": "x"} is written as
// {"$object": {"$data": "x"}}.
Json encodeForFile(const Json& v) {
    if (v.is_binary()) {
        const auto& bin = v.get_binary();
        std::string raw(bin.begin(), bin.end());
        return Json{{"$data", crypto::base64Encode(raw)}};
    }
    if (v.is_object()) {
        Json out = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = encodeForFile(it.value());
        if (looksLikeMarker(v)) return Json{{"$object", std::move(out)}};
        return out;
    }
    if (v.is_array()) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(encodeForFile(e));
        return out;
    }
    return v;
}

// Undoes encodeForFile. A "$data" string that does not decode as base64 is not an error: it falls
// through and stays a one-key dictionary. The "$object" case unwraps one level only, and its
// contents are decoded as plain values.
Json decodeFromFile(const Json& v) {
    if (v.is_object()) {
        if (v.size() == 1 && v.contains("$data") && v["$data"].is_string()) {
            auto raw = crypto::base64Decode(v["$data"].get<std::string>());
            if (raw) return Json::binary(std::vector<std::uint8_t>(raw->begin(), raw->end()));
        }
        if (v.size() == 1 && v.contains("$object") && v["$object"].is_object()) {
            const Json& inner = v["$object"];
            Json out = Json::object();
            for (auto it = inner.begin(); it != inner.end(); ++it) out[it.key()] = decodeFromFile(it.value());
            return out;
        }
        Json out = Json::object();
        for (auto it = v.begin(); it != v.end(); ++it) out[it.key()] = decodeFromFile(it.value());
        return out;
    }
    if (v.is_array()) {
        Json out = Json::array();
        for (const auto& e : v) out.push_back(decodeFromFile(e));
        return out;
    }
    return v;
}

// Loose numeric reading shared by the integer, float and double getters: true is 1, false is 0,
// strings go through leadingNumber, and arrays, objects, binary and null give 0.
double numberOf(const Json& v) {
    if (v.is_boolean()) return v.get<bool>() ? 1 : 0;
    if (v.is_number()) return v.get<double>();
    if (v.is_string()) return leadingNumber(v.get_ref<const std::string&>());
    return 0;
}

// A number read as an integer: cut towards zero, held at the ends of the range
// (a plain conversion of a value outside it is undefined), and 0 for NaN.
std::int64_t saturatingInteger(double d) {
    if (std::isnan(d)) return 0;
    // 9223372036854775808.0 is 2^63, one past the int64 maximum; for example 1e19 gives the
    // maximum and -2.7 gives -2.
    if (d >= 9223372036854775808.0) return std::numeric_limits<std::int64_t>::max();
    if (d < -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(d);
}

}  // namespace

// The StoreFile calls render whenever it writes; values_ is declared before store_, so it exists
// by then. reload then fills values_ from whatever the file holds.
UserDefaults::UserDefaults(std::filesystem::path file, RunLoop* loop)
    : store_(
          std::move(file), [this] { return render(); }, loop) {
    reload();
}

// Pending changes are written without waiting for the disk.
UserDefaults::~UserDefaults() { store_.flush(Durability::Unsynced); }

UserDefaults& UserDefaults::standard() { return Environment::current().defaults(); }

// Clearing first means a missing file leaves an empty store, and so does an unreadable one or a
// top level that is not an object, after a log line.
void UserDefaults::reload() {
    values_ = Json::object();
    auto text = store_.read();
    if (!text) return;
    auto parsed = parseJsonOrNull(*text);
    if (parsed.is_object())
        values_ = decodeFromFile(parsed);
    else
        debugLog("user defaults: %s is unreadable; starting empty", file().filename().c_str());
}

std::string UserDefaults::render() const {
    // Bytes that are not UTF-8 cannot stand in the file: they are written as the
    // replacement character rather than failing the whole write.
    return encodeForFile(values_).dump(1, ' ', false, Json::error_handler_t::replace);
}

// A stored null counts as no value, so hasKey and every typed getter treat it as missing.
std::optional<Json> UserDefaults::objectForKey(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end() || it->is_null()) return std::nullopt;
    return *it;
}

bool UserDefaults::hasKey(const std::string& key) const { return objectForKey(key).has_value(); }

std::optional<std::string> UserDefaults::stringForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_string()) return std::nullopt;
    return v->get<std::string>();
}

bool UserDefaults::boolForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return false;
    if (v->is_boolean()) return v->get<bool>();
    // Any non-zero number is true, for example 0.5.
    if (v->is_number()) return v->get<double>() != 0;
    if (v->is_string()) {
        const auto& s = v->get_ref<const std::string&>();
        if (s == "YES" || s == "yes" || s == "Y" || s == "y" || s == "true" || s == "TRUE" || s == "True") return true;
        // Other strings are read as a base-10 integer prefix: "2" and "-1" are true, while "0.5",
        // "no" and "" are false.
        return std::strtol(s.c_str(), nullptr, 10) != 0;
    }
    return false;
}

std::int64_t UserDefaults::integerForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v) return 0;
    // Integers stored as such are returned as they are; doubles and strings are cut towards zero,
    // so 3.9 gives 3.
    if (v->is_number_integer()) return v->get<std::int64_t>();
    return saturatingInteger(numberOf(*v));
}

float UserDefaults::floatForKey(const std::string& key) const {
    auto v = objectForKey(key);
    return v ? static_cast<float>(numberOf(*v)) : 0.0f;
}

double UserDefaults::doubleForKey(const std::string& key) const {
    auto v = objectForKey(key);
    return v ? numberOf(*v) : 0.0;
}

std::optional<std::vector<std::string>> UserDefaults::stringArrayForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_array()) return std::nullopt;
    std::vector<std::string> out;
    for (const auto& e : *v) {
        // One non-string element rejects the whole list rather than being skipped.
        if (!e.is_string()) return std::nullopt;
        out.push_back(e.get<std::string>());
    }
    return out;
}

std::optional<Json> UserDefaults::arrayForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_array()) return std::nullopt;
    return v;
}

std::optional<Json> UserDefaults::dictionaryForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_object()) return std::nullopt;
    return v;
}

std::optional<std::vector<std::uint8_t>> UserDefaults::dataForKey(const std::string& key) const {
    auto v = objectForKey(key);
    if (!v || !v->is_binary()) return std::nullopt;
    const auto& b = v->get_binary();
    return std::vector<std::uint8_t>(b.begin(), b.end());
}

void UserDefaults::setObject(const Json& value, const std::string& key) {
    // Setting null is a removal, so null is never stored.
    if (value.is_null()) {
        removeObjectForKey(key);
        return;
    }
    auto it = values_.find(key);
    // Setting a key to the value it holds changes nothing to write.
    if (it != values_.end() && it->type() == value.type() && *it == value) return;
    values_[key] = value;
    changed();
}

void UserDefaults::setString(const std::string& value, const std::string& key) { setObject(value, key); }
void UserDefaults::setBool(bool value, const std::string& key) { setObject(value, key); }
void UserDefaults::setInteger(std::int64_t value, const std::string& key) { setObject(value, key); }
// Widened to double because Json holds floating values as double; floatForKey narrows it back.
void UserDefaults::setFloat(float value, const std::string& key) { setObject(static_cast<double>(value), key); }
void UserDefaults::setDouble(double value, const std::string& key) { setObject(value, key); }
void UserDefaults::setStringArray(const std::vector<std::string>& value, const std::string& key) {
    setObject(Json(value), key);
}
void UserDefaults::setData(const std::vector<std::uint8_t>& value, const std::string& key) {
    setObject(Json::binary(value), key);
}

void UserDefaults::removeObjectForKey(const std::string& key) {
    // Removing a key that is not there writes nothing.
    if (values_.erase(key) > 0) changed();
}

// Returns what StoreFile::flush reports for a write that waits for the disk.
bool UserDefaults::synchronize() { return store_.flush(Durability::Synced); }

}  // namespace platform
