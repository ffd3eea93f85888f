#pragma once
// Every setting that is a number, in one table: the value used when none is
// given, the range a given value is held to, and what it sets. The code reads
// them through Settings::number, the host's `help` prints the table
// (numberSettingsHelp) and the README shows the same lines.
//
// A given value outside its range counts as the end of the range it passed;
// one that is not a number as unset. Either way the host says so as the app
// starts (Settings::faults). The ranges keep every value far from what the
// code's sums and conversions can hold.

#include <limits>
#include <span>
#include <string>
#include <string_view>

namespace platform {

enum class SettingUnit { Seconds, Bytes, Pixels, PerSecond, Times };

// What bounds the top of a setting's range besides its own most. A wait that
// holds a scenario line (a synchronous exchange, a page's script) is at most
// host.settleSeconds, so that no setting makes a line wait longer than the
// host's own limit; a page's script, less the moment its page then gets to
// answer (a second, or half the limit below 2 s).
enum class SettingHeld { ToItsRange, ToTheSettleLimit, BelowTheSettleLimit };

struct NumberSetting {
    std::string_view key;
    double standard;  // used when none is given; NaN: none (see whenUnset)
    double least;
    double most;
    SettingUnit unit;
    SettingHeld held;
    std::string_view whenUnset;  // what no value means, where the setting has no standard
    std::string_view meaning;
};

// The key of the host's limit on a scenario line's waits.
inline constexpr std::string_view kSettleLimitSetting = "host.settleSeconds";

namespace number_settings {
inline constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
inline constexpr double kDay = 86400;
inline constexpr double kMiB = 1024.0 * 1024;
inline constexpr double kGiB = 1024 * kMiB;
inline constexpr double kPiB = 1024 * 1024 * kGiB;
using enum SettingUnit;
using enum SettingHeld;

// One row per setting. Sizes of what the app keeps in memory stop at 1 GiB,
// sizes on disk at 1 PiB (past any disk), time-outs at a day.
// clang-format off
inline constexpr NumberSetting kRows[] = {
    {kSettleLimitSetting,               30,          0.2, kDay, Seconds,   ToItsRange,          "", "the real seconds a scenario line waits for the app's work, and a virtual 'wait' runs its timers"},
    {"web.scriptTimeoutSeconds",        10,          0.1, kDay, Seconds,   BelowTheSettleLimit, "", "a script of a page runs at most this long, then it is stopped"},
    {"web.pageTextBytes",               16384,       1,   kGiB, Bytes,     ToItsRange,          "", "each text a page sends the app is cut at this length"},
    {"web.pageMessagesPerSecond",       100,         1,   1e6,  PerSecond, ToItsRange,          "", "the live engine takes at most this many messages a second from a page"},
    {"web.pageTextBudgetBytes",         8 * kMiB,    1,   kGiB, Bytes,     ToItsRange,          "", "what the app keeps of its own pages' texts over all its web views, and as much of other pages' (so twice this in all)"},
    {"web.pageNavigationsPerSecond",    5,           0.1, 1e6,  PerSecond, ToItsRange,          "", "the live engine puts at most this many of a page's navigations a second to the app"},
    {"web.loadOrderSeconds",            5,           0.1, kDay, Seconds,   ToItsRange,          "", "a live web view's load holds back, at most this long, the events of views asked to load after it at once"},
    {"web.pageProcessMemoryBytes",      kGiB,        128 * kMiB, 1024 * kGiB, Bytes, ToItsRange, "", "the live engine ends a page's process past this much memory, and loads the page again"},
    {"images.loadTimeout",              30,          0.1, kDay, Seconds,   ToTheSettleLimit,    "", "time-out of a picture's download"},
    {"images.maxBytes",                 10 * kMiB,   1,   kGiB, Bytes,     ToItsRange,          "", "the largest picture downloaded"},
    {"images.maxPixels",                50e6,        1,   1e9,  Pixels,    ToItsRange,          "", "the largest picture decoded"},
    {"feeds.timeout",                   60,          0.1, kDay, Seconds,   ToItsRange,          "", "time-out of a feed's download"},
    {"feeds.maxBytes",                  8 * kMiB,    1,   kGiB, Bytes,     ToItsRange,          "", "the largest feed downloaded"},
    {"feeds.requestTimeout",            20,          0.1, kDay, Seconds,   ToTheSettleLimit,    "", "time-out of a Graph or YouTube request"},
    {"media.timeoutSeconds",            15,          0.1, kDay, Seconds,   ToItsRange,          "", "time-out of opening and reading a media stream"},
    {"recorder.freeSpaceReserveBytes",  64 * kMiB,   0,   kPiB, Bytes,     ToItsRange,          "", "the free space a take (sound or film) leaves on its disk"},
    {"recorder.maxTakeBytes",           kNone,       1,   kPiB, Bytes,     ToItsRange,          "no cap", "the largest sound take"},
    {"epub.maxUnpackedBytes",           512 * kMiB,  1,   kPiB, Bytes,     ToItsRange,          "", "the most a book's archive unpacks to"},
    {"epub.maxEntryRatio",              100,         1,   1e6,  Times,     ToItsRange,          "", "the most an entry of a book's archive inflates per compressed byte, past its first MiB"},
    {"network.connectivityTimeout",     5,           0.1, kDay, Seconds,   ToTheSettleLimit,    "", "time-out of the check that the internet is reachable"},
    {"builder.soapTimeout",             5,           0.1, kDay, Seconds,   ToTheSettleLimit,    "", "time-out of the builder's service requests and the card payment's key"},
    {"builder.uploadInactivityTimeout", kNone,       0.1, kDay, Seconds,   ToTheSettleLimit,    "each upload's own", "seconds without a byte moving after which a form upload's try times out"},
    {"builder.uploadDeadline",          180,         0.1, kDay, Seconds,   ToItsRange,          "", "a form upload or an appointment request that has not ended this long after it started (a form's pictures' fetches and every try) fails"},
    {"appstore.lookupTimeout",          10,          0.1, kDay, Seconds,   ToTheSettleLimit,    "", "time-out of the App Store look-up"},
    {"appstore.searchTimeout",          10,          0.1, kDay, Seconds,   ToTheSettleLimit,    "", "time-out of the App Store song search"},
    {"lastfm.timeout",                  10,          0.1, kDay, Seconds,   ToItsRange,          "", "time-out of the Last.fm track look-up"},
};
// clang-format on
}  // namespace number_settings

inline constexpr std::span<const NumberSetting> numberSettings() { return number_settings::kRows; }

// The row of `key`; none when no number setting has it.
inline constexpr const NumberSetting* numberSetting(std::string_view key) {
    for (const NumberSetting& row : number_settings::kRows)
        if (row.key == key) return &row;
    return nullptr;
}
// The standard of the row of `key` (a key the table holds).
inline constexpr double standardSetting(std::string_view key) { return numberSetting(key)->standard; }

// The table as `help` and the README show it: one line per setting,
// "  KEY = STANDARD (RANGE): MEANING".
std::string numberSettingsHelp();
// The range of `row` as it is stated ("0.2 to 86400 s", "0.1 s to
// host.settleSeconds").
std::string statedRange(const NumberSetting& row);
// A number as the table writes it: whole numbers in full, others shortest.
std::string formatSettingNumber(double value);

// The moment a page gets to answer the app once a script of the page that ran
// to its limit was stopped: a second, or less where the script limit and the
// moment would pass the settle limit. A short script limit keeps its whole
// second (the limit counts the time a script has the processor, which a busy
// machine gives it slowly).
double pageAnswerMoment(double scriptLimit, double settleLimit);
// The highest script limit whose answer moment still ends within the settle
// limit: the settle limit less a second, or half of it below 2 s.
double highestScriptLimit(double settleLimit);

}  // namespace platform
