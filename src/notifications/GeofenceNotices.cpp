/*
 * Turns location events into geofence notices, at most one per fence per day. Location fixes and
 * region entries both map a region identifier to a fence index and call entryTest. entryTest
 * clears the daily record on a new day, skips fences already notified today, and otherwise calls
 * getDate. getDate checks the fence's schedule and chooses content, and notification schedules the
 * notice and records the fence. The shared state is in user defaults: checkCurDate and indexValues
 * track today's notified fences, and dateCompare and uniqueLoc track the last one.
 */
#include "notifications/GeofenceNotices.h"

#include "common/IntegerValue.h"
#include "notifications/Fences.h"
#include "notifications/GeofenceRules.h"
#include "notifications/LocalNotices.h"
#include "notifications/MainScreenLocation.h"
#include "platform/core/UserDefaults.h"
#include "platform/services/Location.h"
#include "platform/text/Locale.h"
#include "platform/text/Localization.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Alert.h"
#include "platform/ui/Application.h"

namespace tovimar {

namespace {

using platform::localized;

// A missing key reads as "".
std::string stored(const char* key) { return platform::UserDefaults::standard().stringForKey(key).value_or(""); }

// The day is compared as text against the stored day, so only the format must stay the same on
// both sides.
std::string today() { return platform::formatDateWithPattern(platform::currentDate(), "dd-MM-yyyy"); }

// Whether the comma-separated list `indexes` names fence `n`. Empty parts name
// no fence (an emptied list is not fence 0).
bool listed(const std::string& indexes, long long n) {
    // "0,3,,7" names fences 0, 3 and 7, so n = 3 is listed.
    for (const auto& part : platform::splitFields(indexes, ","))
        if (!part.empty() && integerValue(part) == n) return true;
    return false;
}

}  // namespace

void GeofenceNotices::didChangeAuthorizationStatus(platform::LocationManager& manager,
                                                   platform::AuthorizationStatus status) {
    // Updates start once either level of permission is given; other statuses leave the manager as
    // it is.
    if (status == platform::AuthorizationStatus::AuthorizedAlways ||
        status == platform::AuthorizationStatus::AuthorizedWhenInUse)
        manager.startUpdatingLocation();
}

void GeofenceNotices::didUpdateToLocation(platform::LocationManager& manager, const platform::Location& newLocation) {
    const auto regions = manager.monitoredRegions();
    // The daily reset belongs before each region's test; one reset per fix
    // does the same, as the day cannot change between two regions of one fix.
    if (!regions.empty()) clearDataForDateChange();
    for (const auto& region : regions) {
        double distance = platform::distanceInMeters(newLocation.coordinate, region.center);
        // The fix must fall within the region's radius, as geofence::insideRadius judges it.
        if (!geofence::insideRadius(distance, region.radius)) continue;
        // The identifier must match its own number written back: "3" passes, while "03" fails
        // because to_string gives "3".
        long long n = integerValue(region.identifier);
        // Only the regions this screen made: their identifier is a fence's position.
        if (std::to_string(n) != region.identifier || !isFence(n)) continue;
        entryTest(n);
    }
}

void GeofenceNotices::didEnterRegion(const platform::CircularRegion& region) {
    long long n = integerValue(region.identifier);
    // A region entry uses the same identifier test but has no distance check.
    if (std::to_string(n) != region.identifier || !isFence(n)) return;
    entryTest(n);
}

void GeofenceNotices::didFailWithError(const platform::LocationError& error) {
    // Only denied and network errors raise an alert; other error codes pass without one.
    if (error.code == platform::location_error::Denied) {
        // The screen's answer to this alert does nothing, so it needs no delegate here.
        platform::ui::AlertView::make(localized("Enable Location Service"),
                                      localized("You have to enable the Location Service to use this App To enable "
                                                "please go to Settings Privacy Location Services"),
                                      {}, localized("Ok"))
            ->show();
    } else if (error.code == platform::location_error::Network) {
        platform::ui::AlertView::make(localized("Network Error"), localized("Please check your network connection"),
                                      {}, localized("Ok"))
            ->show();
    }
}

bool GeofenceNotices::isFence(long long n) const {
    // Negative indexes and indexes past the current fence count are rejected.
    return n >= 0 && static_cast<std::size_t>(n) < location_.fences().size();
}

void GeofenceNotices::entryTest(long long n) {
    // The reset runs before the list is read, so yesterday's fences do not block today's notices.
    clearDataForDateChange();
    if (listed(stored("indexValues"), n)) return;
    getDate(std::to_string(n));
}

void GeofenceNotices::clearDataForDateChange() {
    std::string day = today();
    // On the same day nothing is written. On a new day the date is stored and the list is emptied,
    // so every fence may notify once more.
    if (stored("checkCurDate") == day) return;
    platform::UserDefaults::standard().setString(day, "checkCurDate");
    platform::UserDefaults::standard().setString("", "indexValues");
    platform::UserDefaults::standard().synchronize();
}

void GeofenceNotices::getDate(const std::string& index) {
    long long n = integerValue(index);
    // An index beyond the current fences, for example after the configuration shrinks, gives no
    // notice.
    if (!isFence(n)) return;
    // A copy: the fences may change while the notice is scheduled.
    const Fence fence = location_.fences()[static_cast<std::size_t>(n)];
    double now = platform::currentDate();
    geofence::Schedule schedule;
    schedule.window = fence.weekdayWindow(platform::weekday(now));
    schedule.dateStart = fence.scheduleDate;
    schedule.dateEnd = fence.scheduleDateEnd;
    // The weekday of now selects the window, and a time that does not parse counts as 0.
    schedule.now = geofence::secondsOfDay(platform::formatDateWithPattern(now, "HH:mm:ss")).value_or(0);
    if (!geofence::scheduleAllows(schedule)) return;
    // An internal page wins over a web link, and a value of 2 characters or fewer counts as
    // absent. The picture goes out only together with one of the two links.
    if (fence.internalUrl.size() >= 3)
        notification(fence.message, fence.sound, fence.image, std::nullopt, fence.internalUrl, index);
    else if (fence.webLink.size() >= 3)
        notification(fence.message, fence.sound, fence.image, fence.webLink, std::nullopt, index);
    else
        notification(fence.message, fence.sound, std::nullopt, std::nullopt, std::nullopt, index);
}

void GeofenceNotices::notification(const std::string& message, const std::optional<std::string>& tone,
                                   const std::optional<std::string>& imageUrl,
                                   const std::optional<std::string>& webUrl, const std::optional<std::string>& local,
                                   const std::string& loc) {
    std::string day = today();
    // A second guard: the same fence on the same day is blocked even if indexValues no longer
    // lists it. These keys hold only the last notified fence.
    if (stored("dateCompare") == day && stored("uniqueLoc") == loc) return;

    platform::UserDefaults::standard().setString("geofence", "localnotifivcationoption");
    platform::UserDefaults::standard().synchronize();
    platform::ui::LocalNotification notice;
    notice.fireDate = platform::RunLoop::main().now() + 1;
    notice.alertBody = message;
    // The tone is used only if its name contains "wav"; otherwise the default sound plays.
    notice.soundName =
        tone && tone->find("wav") != std::string::npos ? *tone : std::string(platform::ui::kDefaultSoundName);
    notice.applicationIconBadgeNumber = 1;
    // The notice names its own kind, so it is shown as a geofence notice even
    // when a beacon notice is scheduled after it.
    notice.userInfo[notice_keys::kKind] = "geofence";
    auto content = [&](const char* key, const std::optional<std::string>& value) {
        // Values of 2 characters or fewer are left out of userInfo.
        if (value && value->size() > 2) notice.userInfo[key] = *value;
    };
    content(notice_keys::kImage, imageUrl);
    content(notice_keys::kUrl, webUrl);
    content(notice_keys::kLocalUrl, local);
    platform::ui::Application::shared().scheduleLocalNotification(notice);

    long long n = integerValue(loc);
    // The record is written after scheduling, so a notice that returned early above leaves the
    // last fence unchanged.
    platform::UserDefaults::standard().setString(day, "dateCompare");
    platform::UserDefaults::standard().setString(loc, "uniqueLoc");
    if (isFence(n)) {
        const Fence& fence = location_.fences()[static_cast<std::size_t>(n)];
        // The notified fence's coordinates are kept as the last notified location.
        platform::UserDefaults::standard().setString(fence.latitude, "latitude");
        platform::UserDefaults::standard().setString(fence.longitude, "longitude");
    }
    platform::UserDefaults::standard().synchronize();

    std::string indexes = stored("indexValues");
    // "(null)" counts as an empty list. A fence is appended only when it is not already listed, so
    // "2" followed by fence 5 becomes "2,5".
    if (indexes.empty() || indexes == "(null)")
        platform::UserDefaults::standard().setString(std::to_string(n), "indexValues");
    else if (!listed(indexes, n))
        platform::UserDefaults::standard().setString(indexes + "," + std::to_string(n), "indexValues");
}

}  // namespace tovimar
