/*
 * Watches the beacon region named by the page's list and presents a local notice when a ranged
 * beacon matches an entry. beaconcheck stores the list, replaces the location manager and starts
 * the region through initRegion. The platform then reports ranging to didRangeBeacons, which
 * matches entries and passes each match to callWebservice. deviceservice2_ is shared by those two
 * methods: an empty report clears it, and callWebservice sets it. The time of each beacon's last
 * notice is kept in user defaults under its rate key.
 */
#include "notifications/BeaconRanging.h"

#include <cmath>

#include "common/IntegerValue.h"
#include "notifications/BeaconEntries.h"
#include "notifications/LocalNotices.h"
#include "notifications/MainScreenLocation.h"
#include "platform/core/Log.h"
#include "platform/core/UserDefaults.h"
#include "platform/text/Locale.h"
#include "platform/text/TextPieces.h"
#include "platform/ui/Application.h"

namespace tovimar {

namespace {

// The same pattern both writes and reads the stored time, so changing it makes older stored times
// fail to parse.
constexpr const char* kRateTimePattern = "yyyy-MM-dd'T'HH:mm:ssZZZZZ";

// Each value is synchronized at once, so code that reads it after the notice opens sees what was
// just written.
void storeSynced(const std::string& value, const std::string& key) {
    platform::UserDefaults::standard().setString(value, key);
    platform::UserDefaults::standard().synchronize();
}

}  // namespace

void BeaconRanging::beaconcheck(const std::vector<std::string>& fields) {
    // Leaves geofence mode before the region is built, because initRegion returns at once while
    // geofenceFlag() holds.
    location_.leaveGeofenceMode();
    // The list keeps its entries up to the last "$,$": the piece after it is dropped.
    beaconarray_ = fields;
    beaconarray_.pop_back();
    // The UUID is taken only while none is held, so later lists keep the first list's UUID until
    // reset(). An entry "U@@1@@2@@..." gives "U".
    if (beaconUUID_.empty() && !fields.empty()) {
        const std::string& first = fields.front();
        beaconUUID_ = first.substr(0, first.find("@@"));
    }
    startBeaconManager();
    initRegion();
    // The started region is reported to the screen's location delegate, as the
    // platform reports one.
    if (!beaconRegion_ || !manager()) return;
    if (auto delegate = location_.managerDelegate().lock())
        delegate->didStartMonitoringForBeaconRegion(*manager(), *beaconRegion_);
}

void BeaconRanging::reset() {
    beaconUUID_.clear();
    beaconarray_.clear();
}

std::shared_ptr<platform::LocationManager>& BeaconRanging::manager() { return location_.manager(); }

void BeaconRanging::startBeaconManager() {
    if (manager() && beaconRegion_) {
        manager()->stopRangingBeaconsInRegion(*beaconRegion_);
        manager()->stopMonitoringForBeaconRegion(*beaconRegion_);
    }
    // manager() returns a reference into the screen's location, so this assignment replaces the
    // single manager the screen holds.
    manager() = platform::LocationManager::create();
    manager()->setDelegate(location_.managerDelegate());
}

void BeaconRanging::initRegion() {
    // In geofence mode, or without a manager, no region is made, and beaconRegion_ keeps any
    // earlier value.
    if (location_.geofenceFlag() || !manager()) return;
    auto uuid = platform::Uuid::parse(beaconUUID_);
    if (!uuid) {
        platform::debugLog("the beacon list's UUID is not a valid UUID; no beacon region");
        return;
    }
    platform::BeaconRegion region;
    region.identifier = kBeaconRegionIdentifier;
    region.proximityUUID = *uuid;
    // The region is stored before it starts, so startRanging and the next startBeaconManager act
    // on this same region.
    beaconRegion_ = region;
    manager()->startMonitoringForBeaconRegion(region);
    manager()->startRangingBeaconsInRegion(region);
}

void BeaconRanging::startRanging() {
    if (manager() && beaconRegion_) manager()->startRangingBeaconsInRegion(*beaconRegion_);
}

void BeaconRanging::didRangeBeacons(const std::vector<platform::Beacon>& beacons) {
    // An empty report means no beacon is in range. Clearing the busy flag lets the next match
    // notify again, which gives one notice per stay.
    if (beacons.empty()) {
        deviceservice2_ = 0;
        return;
    }
    // Only the report's last beacon is matched. Major 1 and minor 2 become "1" and "2" so they
    // compare with the entry's text fields.
    const auto& last = beacons.back();
    const std::string uuid = last.proximityUUID.uuidString();
    const std::string major = std::to_string(last.major), minor = std::to_string(last.minor);
    // A copy: a notice may run page code that changes the list.
    const auto list = beaconarray_;
    for (const auto& text : list) {
        auto entry = beacons::parseBeaconEntry(text);
        // Entries that do not parse, or that name another beacon, are skipped. Every matching
        // entry reaches callWebservice, but with an interval of 0 the busy flag stops all after
        // the first.
        if (!entry || entry->uuid != uuid || entry->major != major || entry->minor != minor) continue;
        callWebservice(uuid, major, minor, entry->message, entry->status, entry->couponIndex, entry->selectedPage,
                       entry->notifyHours);
    }
}

void BeaconRanging::callWebservice(const std::string& uuid, const std::string& major, const std::string& minor,
                                   const std::string& message, const std::string& status,
                                   const std::string& couponIndex, const std::string& selectedPage,
                                   const std::string& notifytime) {
    // While the busy flag is set, no notice goes out.
    if (deviceservice2_ != 0) return;
    deviceservice2_ = 1;
    const std::string key = beacons::rateKey(uuid, major, minor);
    const long long hours = integerValue(notifytime);
    const double noticeTime = platform::currentDate() + 5;
    // An interval of 0 or less keeps the flag set until an empty report clears it. A positive
    // interval drops the flag at once and lets the stored time decide.
    if (hours > 0) {
        deviceservice2_ = 0;
        // The stored value is the rate key and the time joined by "$$$$", so part 3 (after uuid,
        // major and minor) is the time.
        auto parts = platform::splitFields(platform::UserDefaults::standard().stringForKey(key).value_or(""), "$$$$");
        if (parts.size() > 3) {
            // A time that does not parse counts as no earlier notice.
            if (auto last = platform::dateFromStringWithPattern(parts[3], kRateTimePattern)) {
                // Whole hours are counted from the stored time to now plus 5 seconds. Last notice
                // at 10:00 and noticeTime 12:30 give trunc(2.5) = 2, so an interval of 3 returns
                // and an interval of 2 notifies.
                double since = std::trunc((noticeTime - *last) / 3600.0);
                if (since < static_cast<double>(hours)) return;
            }
        }
    }
    // Only "%20" is decoded here; other escapes stay as written.
    const std::string decoded = platform::replaceAll(message, "%20", " ");
    // These keys hold only the latest notice's values; userInfo below keeps each notice's own.
    storeSynced(status, "status");
    storeSynced(decoded, "message");
    storeSynced(couponIndex, "couponIndex");
    storeSynced(selectedPage, "selectedPage");

    platform::ui::LocalNotification notice;
    notice.fireDate = platform::RunLoop::main().now() + 5;
    notice.alertBody = decoded;
    notice.soundName = platform::ui::kDefaultSoundName;
    notice.applicationIconBadgeNumber = 1;
    // The notice carries its kind and its values, so a later notice of either
    // kind does not change what it shows.
    notice.userInfo = {{notice_keys::kKind, "beacon"},
                       {"status", status},
                       {"message", decoded},
                       {"couponIndex", couponIndex},
                       {"selectedPage", selectedPage}};

    // The time written is noticeTime, not now, so the next interval is measured from the same
    // point used in the test above.
    storeSynced(key + "$$$$" + platform::formatDateWithPattern(noticeTime, kRateTimePattern), key);
    // Records that the latest notice came from a beacon.
    storeSynced("beacon", "localnotifivcationoption");
    platform::ui::Application::shared().presentLocalNotificationNow(notice);
}

}  // namespace tovimar
