/*
 * Settings answers each key from the first source that gives it: values the program sets, then a
 * TOVIMAR_ environment variable, then the JSON file that loadFile last read. Number settings are
 * read against their NumberSetting row. The value is held to the row's range, and some rows have
 * their top lowered by the settle limit, which is itself a number setting read the same way. Each
 * problem found becomes a message for faults(), which collects the file's faults and every row's
 * reading fault anew on each call.
 */
#include "platform/core/Settings.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "platform/core/Environment.h"
#include "platform/core/NumberSettings.h"
#include "platform/core/SmallFile.h"
#include "platform/text/TextEscape.h"
#include "platform/text/TextPieces.h"

namespace platform {

namespace {

// How much of a given value a fault quotes.
constexpr std::size_t kLongestQuotedValue = 100;

std::string quotedValue(std::string_view text) {
    std::string shown = firstCharacters(text, kLongestQuotedValue);
    // The size comparison only shows whether firstCharacters dropped anything; the "..." marks a
    // cut value.
    if (shown.size() < text.size()) shown += "...";
    return "'" + shown + "'";
}

const NumberSetting& rowOf(std::string_view key) {
    // An unknown key is the program's mistake, not the user's, so it throws rather than giving a
    // fault.
    if (const NumberSetting* row = numberSetting(key)) return *row;
    throw std::logic_error("no number setting is named " + std::string(key));
}

// The top of `row`'s range, with the settle limit in use when the row is held to it.
double mostOf(const NumberSetting& row, double settleLimit) {
    switch (row.held) {
        case SettingHeld::ToItsRange: return row.most;
        case SettingHeld::ToTheSettleLimit: return std::min(row.most, settleLimit);
        case SettingHeld::BelowTheSettleLimit: return std::min(row.most, highestScriptLimit(settleLimit));
    }
    // Reached only for a `held` value outside the three cases.
    return row.most;
}

// `value` within `row`'s range; whole for counts.
double heldToRange(const NumberSetting& row, double value, double most) {
    // The upper bound is raised to `least` when a low settle limit pulls `most` below it, since
    // std::clamp needs lo <= hi: least 5 with most 2 holds every value to 5.
    value = std::clamp(value, row.least, std::max(row.least, most));
    // Byte and pixel counts are cut to whole numbers, so 3.7 becomes 3.
    if (row.unit == SettingUnit::Bytes || row.unit == SettingUnit::Pixels) value = std::floor(value);
    return value;
}

std::string rangeWithTop(const NumberSetting& row, double most) {
    std::string range = statedRange(row);
    // A row capped by the settle limit also shows the top in force now.
    if (row.held != SettingHeld::ToItsRange) range += ", now " + formatSettingNumber(most) + " s";
    return range;
}

}  // namespace

Settings& Settings::current() { return Environment::current().settings(); }

void Settings::loadFile(const std::filesystem::path& file) {
    // Everything is reset first, so a failed or missing file leaves no value from an earlier load.
    file_ = nlohmann::json::object();
    filePath_ = file;
    fileFaults_.clear();
    JsonObjectRead read = readJsonObjectFile(file);
    // A missing file is no fault: it simply gives nothing.
    if (read.missing) return;
    if (read.fault) {
        fileFaults_.push_back(file.string() + " " + *read.fault + "; no setting is read from it");
        return;
    }
    for (auto it = read.object.begin(); it != read.object.end();) {
        if (it->is_string() || it->is_number()) {
            ++it;
            continue;
        }
        fileFaults_.push_back(file.string() + ": " + it.key() + " is " + describedJsonValue(*it) +
                              ", not a string or a number; it is not read");
        // erase returns the next entry, so the loop goes on without skipping one; only strings and
        // numbers stay.
        it = read.object.erase(it);
    }
    file_ = std::move(read.object);
}

std::string Settings::environmentName(const std::string& key) {
    // Every letter or digit is uppercased and anything else becomes '_', so "web.port" is read
    // from TOVIMAR_WEB_PORT.
    std::string name = "TOVIMAR_";
    for (char c : key) {
        if (std::isalnum(static_cast<unsigned char>(c)))
            name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        else
            name.push_back('_');
    }
    return name;
}

std::optional<Settings::Given> Settings::given(const std::string& key) const {
    if (auto it = overrides_.find(key); it != overrides_.end()) return Given{it->second, Source::Program};
    if (const char* env = std::getenv(environmentName(key).c_str())) return Given{env, Source::Environment};
    if (auto it = file_.find(key); it != file_.end()) {
        if (it->is_string()) return Given{it->get<std::string>(), Source::File};
        // A number is given as its JSON text, so 1.5 in the file reads as "1.5".
        if (it->is_number()) return Given{it->dump(), Source::File};
    }
    return std::nullopt;
}

std::string Settings::sourceText(const std::string& key, Source source) const {
    switch (source) {
        case Source::Program: return "set by the program";
        case Source::Environment: return "from " + environmentName(key);
        case Source::File: return "in " + filePath_.string();
    }
    // Reached only for a `source` outside the three cases.
    return "";
}

std::optional<std::string> Settings::find(const std::string& key) const {
    if (auto found = given(key)) return std::move(found->text);
    return std::nullopt;
}

std::string Settings::get(const std::string& key, const std::string& defaultValue) const {
    return find(key).value_or(defaultValue);
}

Settings::Reading Settings::read(const NumberSetting& row) const {
    const double settle =
        row.key == kSettleLimitSetting ? rowOf(kSettleLimitSetting).most : *read(rowOf(kSettleLimitSetting)).used;
    const double most = mostOf(row, settle);
    Reading reading;
    // A NaN standard means the row has no default, so `used` stays empty until a value is given.
    if (!std::isnan(row.standard)) reading.used = heldToRange(row, row.standard, most);
    const std::string key(row.key);
    const auto found = given(key);
    if (!found) return reading;
    // What a fault says: the key, the value and where it came from, what is
    // wrong with it, the range and the value used.
    const auto fault = [&](const std::string& what) {
        // The message names the value in use when it is built: the standard for text that is not a
        // number, the clamped value for one out of range.
        return key + " is " + quotedValue(found->text) + " (" + sourceText(key, found->source) + "): " + what + "; " +
               (reading.used ? formatSettingNumber(*reading.used) + " is used"
                             : "it counts as unset (" + std::string(row.whenUnset) + ")");
    };
    // Infinities are numbers, above or below every range.
    const auto value = parseNumber(found->text);
    if (!value) {
        reading.fault = fault("not a number (" + rangeWithTop(row, most) + ")");
        return reading;
    }
    reading.used = heldToRange(row, *value, most);
    // An out-of-range value is still used, held to the range, but reported.
    if (*value < row.least || *value > std::max(row.least, most))
        reading.fault = fault("outside " + rangeWithTop(row, most));
    return reading;
}

double Settings::number(std::string_view key) {
    const NumberSetting& row = rowOf(key);
    if (std::isnan(row.standard))
        throw std::logic_error(std::string(key) + " has no standard: it is read through givenNumber");
    return givenNumber(key).value_or(row.standard);
}

std::optional<double> Settings::givenNumber(std::string_view key) {
    const NumberSetting& row = rowOf(key);
    // With no current environment, nothing can be given, so the standard is held with the settle
    // limit's standard as the cap.
    if (Environment::hasCurrent()) return current().read(row).used;
    // No app runs: nothing is given, the standards hold.
    if (std::isnan(row.standard)) return std::nullopt;
    return heldToRange(row, row.standard, mostOf(row, rowOf(kSettleLimitSetting).standard));
}

std::vector<std::string> Settings::faults() const {
    std::vector<std::string> faults = fileFaults_;
    for (const NumberSetting& row : numberSettings())
        if (auto reading = read(row); !reading.fault.empty()) faults.push_back(std::move(reading.fault));
    return faults;
}

// An override wins over the environment and the file from the next read on.
void Settings::set(const std::string& key, const std::string& value) { overrides_[key] = value; }
void Settings::unset(const std::string& key) { overrides_.erase(key); }

}  // namespace platform
