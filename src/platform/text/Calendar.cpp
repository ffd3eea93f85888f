/*
 * Converts between moments in seconds since 1970 and calendar days, using an ICU Gregorian
 * calendar in the device's time zone built fresh for each call.
 */
#include "platform/text/Calendar.h"

#include <memory>
#include <string>

#include <unicode/gregocal.h>
#include <unicode/locid.h>
#include <unicode/timezone.h>
#include <unicode/unistr.h>

#include "platform/services/Device.h"

namespace platform {

icu::TimeZone* createDeviceTimeZone() {
    const std::string& zone = Device::current().timeZone();
    if (zone.empty()) return icu::TimeZone::createDefault();
    return icu::TimeZone::createTimeZone(icu::UnicodeString::fromUTF8(zone));
}

namespace {

// A Gregorian calendar in the device's time zone.
std::unique_ptr<icu::GregorianCalendar> deviceCalendar() {
    UErrorCode status = U_ZERO_ERROR;
    auto calendar = std::make_unique<icu::GregorianCalendar>(icu::Locale::getRoot(), status);
    if (U_FAILURE(status)) return nullptr;
    calendar->adoptTimeZone(createDeviceTimeZone());
    // Lenient mode lets dateFromComponents carry out-of-range fields, so day 32 of January becomes
    // February 1 and day 0 becomes the previous month's last day.
    calendar->setLenient(true);
    return calendar;
}

}  // namespace

DayComponents dayComponents(double secondsSince1970) {
    auto calendar = deviceCalendar();
    // Any ICU failure yields all-zero components.
    if (!calendar) return {};
    UErrorCode status = U_ZERO_ERROR;
    // ICU counts milliseconds, hence the factor of 1000.
    calendar->setTime(static_cast<UDate>(secondsSince1970 * 1000.0), status);
    DayComponents day;
    // The extended year counts years before year 1 as 0 and below, instead of using an era.
    day.year = calendar->get(UCAL_EXTENDED_YEAR, status);
    day.month = calendar->get(UCAL_MONTH, status) + 1;
    day.day = calendar->get(UCAL_DATE, status);
    return U_FAILURE(status) ? DayComponents{} : day;
}

double dateFromComponents(int year, int month, int day, int hour, int minute, int second) {
    auto calendar = deviceCalendar();
    if (!calendar) return 0;
    // Clearing drops the fields of the calendar's current time so that only the ones set below
    // count.
    calendar->clear();
    calendar->set(year, month - 1, day, hour, minute, second);
    UErrorCode status = U_ZERO_ERROR;
    UDate when = calendar->getTime(status);
    // A failure returns 0, which cannot be told apart from the 1970 epoch.
    return U_FAILURE(status) ? 0 : when / 1000.0;
}

double startOfDay(double secondsSince1970, int daysLater) {
    const DayComponents day = dayComponents(secondsSince1970);
    // Adding to the day field counts calendar days, not 86400 seconds, so moving across a 23-hour
    // day still lands on the next midnight. A month's end carries through lenient mode.
    return dateFromComponents(day.year, day.month, day.day + daysLater);
}

}  // namespace platform
