#pragma once
// The user's region settings as the app reads them: the current locale's
// country and its name, dates formatted in the locale's styles and the device's
// time zone, and the device's calendar clock. Names and formats come from ICU.

#include <optional>
#include <string>

namespace platform {

// The device's calendar clock, in seconds since 1970-01-01 00:00:00 UTC. It
// moves with the main run loop's clock. On the virtual clock it starts at a
// fixed moment (2015-06-01 12:00:00 UTC), so dates in tests repeat; on the
// real clock it starts at the machine's time.
double currentDate();
// Sets the calendar clock to `secondsSince1970` now; it moves on from there.
// Then posts kSystemClockDidChangeNotification on the default notification centre.
void setCurrentDate(double secondsSince1970);
// The calendar clock was set (the device's clock changed): whatever waits for
// a calendar date (a notice's fire date, the next midnight) reckons again.
inline constexpr const char* kSystemClockDidChangeNotification = "SystemClockDidChangeNotification";

// The country code of the current locale (Device::localeIdentifier), such as
// "US"; empty when the locale names no country.
std::string currentCountryCode();
// The name of the country `code` in the current locale's language ("México"
// for "MX" in "es_MX"); empty for an empty code.
std::string displayNameForCountryCode(const std::string& code);

enum class DateStyle { None, Short, Medium, Long, Full };

// `secondsSince1970` in the current locale's date and time styles, in the
// device's time zone. The time and its AM/PM marker are separated by a plain
// blank, as the platform writes them.
std::string formatDate(double secondsSince1970, DateStyle dateStyle, DateStyle timeStyle);
// The same in the styles of the locale `localeIdentifier` ("de-DE"), still in
// the device's time zone.
std::string formatDate(double secondsSince1970, DateStyle dateStyle, DateStyle timeStyle,
                       const std::string& localeIdentifier);

// `secondsSince1970` in a fixed pattern of date fields ("HH:mm"), in the
// device's time zone.
std::string formatDateWithPattern(double secondsSince1970, const std::string& pattern);
// `text` read whole with a fixed pattern of date fields ("HH:mm:ss",
// "yyyy-MM-dd'T'HH:mm:ssZZZZZ"), in the device's time zone unless the text
// names its own offset; none when the text does not match the pattern. Fields
// the pattern lacks take those of 1970-01-01 00:00:00.
std::optional<double> dateFromStringWithPattern(const std::string& text, const std::string& pattern);
// The weekday of the moment in the device's time zone: 1 Sunday ... 7 Saturday.
int weekday(double secondsSince1970);

}  // namespace platform
