#pragma once
// Calendar days in the device's time zone (Gregorian): the day a moment falls
// on, and the moment of a day's given time.

#include <string>

#include <unicode/uversion.h>

U_NAMESPACE_BEGIN
class TimeZone;
U_NAMESPACE_END

namespace platform {

// A new ICU time zone for the device's zone (the machine's when the device
// names none); the caller owns it. Every date in the device's zone uses it.
icu::TimeZone* createDeviceTimeZone();

// A calendar day (month 1 to 12).
struct DayComponents {
    int year = 0;
    int month = 0;
    int day = 0;
};
// The day a moment (seconds since 1970) falls on in the device's time zone.
DayComponents dayComponents(double secondsSince1970);
// The moment of year-month-day at hour:minute:second in the device's time
// zone; a day of 0 or below, or past the month's end, carries into the
// neighbouring months.
double dateFromComponents(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
// The moment the day of `secondsSince1970` starts (its midnight) in the
// device's time zone; `daysLater` moves to the start of a later day (an earlier
// one below 0), counted in calendar days, so a day of 23 or 25 hours is one day.
double startOfDay(double secondsSince1970, int daysLater = 0);

// `secondsSince1970` in a fixed pattern of date fields ("E,dd MMM yyyy"), with
// the names of the device's locale, in the device's time zone (written by the
// same step as the locale's other date formats).
std::string formatDateInLocale(double secondsSince1970, const std::string& pattern);

}  // namespace platform
