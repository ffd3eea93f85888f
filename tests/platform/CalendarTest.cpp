/*
 * Checks platform::startOfDay against a table of instants. For each case it sets the device's time
 * zone, then expects the local midnight of the instant's day, moved by daysLater calendar days, in
 * epoch seconds.
 */
#include <gtest/gtest.h>

#include "platform/services/Device.h"
#include "platform/text/Calendar.h"
#include "support/ScratchEnvironment.h"

namespace {

using tovimar::test::ScratchEnvironment;

TEST(Calendar, StartOfDayIsTheMidnightOfTheDeviceZoneCountedInCalendarDays) {
    ScratchEnvironment scratch;
    struct Case {
        const char* what;
        const char* zone;
        double moment;
        int daysLater;
        double start;
    };
    for (const Case& c : {
             Case{"noon", "UTC", 1740830400, 0, 1740787200},                               // 2025-03-01 12:00 -> 00:00
             Case{"midnight itself", "UTC", 1740787200, 0, 1740787200},                    // 2025-03-01 00:00
             Case{"a second before midnight", "UTC", 1740787199, 0, 1740700800},           // 2025-02-28 23:59:59
             Case{"the device's zone, not UTC", "Asia/Tokyo", 1740830400, 0, 1740754800},  // 21:00 JST
             Case{"next day across a month end", "UTC", 1740787199, 1, 1740787200},        // -> 2025-03-01
             Case{"next day after 29 February", "UTC", 1709114400, 2, 1709251200},         // 2024-02-28 -> 03-01
             Case{"day before across a year end", "UTC", 1735691400, -1, 1735603200},      // -> 2024-12-31
             Case{"a 23-hour day", "America/New_York", 1741536000, 0, 1741496400},         // 2025-03-09 EST
             Case{"the day after a 23-hour day", "America/New_York", 1741536000, 1, 1741579200},  // 03-10 EDT
         }) {
        SCOPED_TRACE(c.what);
        // The zone is set again for each case because startOfDay reads the device's zone; in the
        // Tokyo case the result is 1740754800, which is 32400 s before the UTC midnight
        // 1740787200.
        platform::Device::current().setTimeZone(c.zone);
        // Days are counted by the calendar, not in steps of 86400 seconds: 1741579200 - 1741496400
        // = 82800, so the day after the 23-hour day starts 23 hours later.
        EXPECT_EQ(platform::startOfDay(c.moment, c.daysLater), c.start);
    }
}

}  // namespace
