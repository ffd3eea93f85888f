/*
 * Keeps the calendar clock of the current environment and formats dates and country names with
 * ICU. The clock is stored as an offset, CalendarClock::base, that is added to the run loop's
 * time. currentDate sets it lazily on the first read, and setCurrentDate replaces it and then
 * posts kSystemClockDidChangeNotification. Every formatting path ends in formatInDeviceZone, which
 * gives the formatter the device zone and turns seconds into ICU's milliseconds. The locale comes
 * from Device's identifier, with en_US used when ICU marks that identifier bogus.
 */
#include "platform/text/Locale.h"

#include <chrono>
#include <memory>
#include <optional>

#include <unicode/calendar.h>
#include <unicode/datefmt.h>
#include <unicode/locid.h>
#include <unicode/smpdtfmt.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/core/Environment.h"
#include "platform/core/NotificationCenter.h"
#include "platform/services/Device.h"
#include "platform/text/Calendar.h"

namespace platform {

namespace {

// 2015-06-01 12:00:00 UTC: where the virtual clock's calendar starts.
constexpr double kVirtualStartDate = 1433160000.0;

// The calendar clock of one environment: the date at run-loop time 0.
struct CalendarClock {
    // Empty until the first currentDate or setCurrentDate call; after that, each read adds the run
    // loop's current time to it.
    std::optional<double> base;
};

// Wall-clock seconds since 1970, with the fraction kept.
double machineDate() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

icu::Locale currentLocale() {
    const std::string& id = Device::current().localeIdentifier();
    icu::Locale locale = icu::Locale::createFromName(id.c_str());
    // An identifier ICU cannot make a locale of gives en_US rather than a bogus locale.
    if (locale.isBogus()) return icu::Locale::getUS();
    return locale;
}

icu::DateFormat::EStyle icuStyle(DateStyle style) {
    switch (style) {
        case DateStyle::None: return icu::DateFormat::kNone;
        case DateStyle::Short: return icu::DateFormat::kShort;
        case DateStyle::Medium: return icu::DateFormat::kMedium;
        case DateStyle::Long: return icu::DateFormat::kLong;
        case DateStyle::Full: return icu::DateFormat::kFull;
    }
    // Reached only for a value outside the enum.
    return icu::DateFormat::kNone;
}

std::string utf8(const icu::UnicodeString& text) {
    std::string out;
    text.toUTF8String(out);
    return out;
}

}  // namespace

// Example: on the virtual clock, a first call at run-loop time 10 sets base to kVirtualStartDate −
// 10 and returns kVirtualStartDate. A later call at time 70 returns kVirtualStartDate + 60.
double currentDate() {
    auto& env = Environment::current();
    auto& clock = env.service<CalendarClock>();
    double runLoopTime = env.runLoop().now();
    if (!clock.base) {
        // The clock kind is consulted only on the first read; later reads keep the offset chosen
        // then.
        double start = env.runLoop().clockKind() == RunLoop::ClockKind::Virtual ? kVirtualStartDate : machineDate();
        clock.base = start - runLoopTime;
    }
    return *clock.base + runLoopTime;
}

void setCurrentDate(double secondsSince1970) {
    auto& env = Environment::current();
    // Example: setting 1000 at run-loop time 5 gives base 995, so the clock reads 1003 at time 8.
    env.service<CalendarClock>().base = secondsSince1970 - env.runLoop().now();
    // Posted after the offset is stored, so observers that call currentDate already see the new
    // date.
    env.notifications().post(kSystemClockDidChangeNotification);
}

std::string currentCountryCode() { return currentLocale().getCountry(); }

std::string displayNameForCountryCode(const std::string& code) {
    // An empty code returns at once, without asking ICU for a display name.
    if (code.empty()) return "";
    // A locale made of the country alone names the country.
    icu::Locale country("", code.c_str());
    icu::UnicodeString name;
    country.getDisplayCountry(currentLocale(), name);
    return utf8(name);
}

// `format` applied to the moment in the device's time zone.
static std::string formatInDeviceZone(icu::DateFormat& format, double secondsSince1970) {
    // The formatter adopts a new device zone on every call, so it always uses the zone in effect
    // at that moment.
    format.adoptTimeZone(createDeviceTimeZone());
    icu::UnicodeString text;
    // UDate is in milliseconds: 1.5 s becomes 1500.
    format.format(static_cast<UDate>(secondsSince1970 * 1000.0), text);
    // ICU puts a narrow no-break space before AM/PM; the platform writes a blank.
    text.findAndReplace(icu::UnicodeString(static_cast<UChar>(0x202F)), icu::UnicodeString(" "));
    return utf8(text);
}

static std::string formatDateIn(const icu::Locale& locale, double secondsSince1970, DateStyle dateStyle,
                                DateStyle timeStyle) {
    // Both styles None gives an empty string without creating a formatter.
    if (dateStyle == DateStyle::None && timeStyle == DateStyle::None) return "";
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateTimeInstance(icuStyle(dateStyle), icuStyle(timeStyle), locale));
    // ICU returns null when it cannot build a formatter for these styles and this locale.
    if (!format) return "";
    return formatInDeviceZone(*format, secondsSince1970);
}

std::string formatDate(double secondsSince1970, DateStyle dateStyle, DateStyle timeStyle) {
    return formatDateIn(currentLocale(), secondsSince1970, dateStyle, timeStyle);
}

std::string formatDate(double secondsSince1970, DateStyle dateStyle, DateStyle timeStyle,
                       const std::string& localeIdentifier) {
    UErrorCode status = U_ZERO_ERROR;
    icu::Locale locale = icu::Locale::forLanguageTag(localeIdentifier, status);
    // A BCP 47 tag such as "de-DE" is tried first, and ICU's own "de_DE" form is the fallback.
    if (U_FAILURE(status) || locale.isBogus()) locale = icu::Locale::createFromName(localeIdentifier.c_str());
    return formatDateIn(locale, secondsSince1970, dateStyle, timeStyle);
}

// `pattern` with the names of `locale`, in the device's time zone.
static std::string formatWithPatternIn(const icu::Locale& locale, double secondsSince1970, const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(pattern), locale, status);
    // A pattern ICU rejects gives an empty string.
    if (U_FAILURE(status)) return "";
    return formatInDeviceZone(format, secondsSince1970);
}

std::string formatDateWithPattern(double secondsSince1970, const std::string& pattern) {
    // The root locale is used, so field names do not follow the user's language.
    return formatWithPatternIn(icu::Locale::getRoot(), secondsSince1970, pattern);
}

std::string formatDateInLocale(double secondsSince1970, const std::string& pattern) {
    return formatWithPatternIn(currentLocale(), secondsSince1970, pattern);
}

std::optional<double> dateFromStringWithPattern(const std::string& text, const std::string& pattern) {
    UErrorCode status = U_ZERO_ERROR;
    icu::SimpleDateFormat format(icu::UnicodeString::fromUTF8(pattern), icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) return std::nullopt;
    format.adoptTimeZone(createDeviceTimeZone());
    // Strict parsing: with "HH:mm", out-of-range fields such as "25:00" fail instead of rolling
    // over.
    format.setLenient(false);
    icu::UnicodeString input = icu::UnicodeString::fromUTF8(text);
    icu::ParsePosition position(0);
    UDate date = format.parse(input, position);
    // The whole text must match, as the platform's date formatter asks.
    if (position.getErrorIndex() >= 0 || position.getIndex() != input.length()) return std::nullopt;
    // ICU's milliseconds are turned back into seconds.
    return date / 1000.0;
}

int weekday(double secondsSince1970) {
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(createDeviceTimeZone(), icu::Locale::getRoot(), status));
    // Any ICU failure gives 1, which is Sunday.
    if (U_FAILURE(status) || !calendar) return 1;
    calendar->setTime(static_cast<UDate>(secondsSince1970 * 1000.0), status);
    // UCAL_DAY_OF_WEEK counts from Sunday as 1, whatever the locale's first day of the week is.
    int day = calendar->get(UCAL_DAY_OF_WEEK, status);
    return U_FAILURE(status) ? 1 : day;
}

}  // namespace platform
