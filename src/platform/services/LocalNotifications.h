#pragma once
// The system's side of local notifications. The system keeps the notices an
// app schedules, whether the app runs or not: here they live in the home
// (Library/LocalNotifications.json), their fire dates on the device's calendar
// clock, so a notice scheduled before the app ends still comes. A notice that
// comes due goes to the running app when it is in front; otherwise the system
// shows it and keeps it in its list of shown notices (also kept in the home)
// until the user opens it. A notice that came due while the app was not
// running is shown as the system starts, before the app launches. A notice
// comes due when the calendar clock passes its date: setting the clock (the
// device's clock moving on) brings the notices it passes, whether they were
// scheduled in this run or kept from an earlier one.
//
// The application object (ui/Application) is the app's way to this service and
// the one that hears due notices while the app is in front.

#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "platform/core/NotificationCenter.h"
#include "platform/core/RunLoop.h"

namespace platform {

class StoreFile;

// A local notification: fire date on the run-loop clock (seconds), texts, user info.
// The system keeps the calendar date that fire date stands for: when the
// calendar clock is set, the fire dates of the notices it keeps move on the
// run-loop clock so that their calendar dates stay.
struct LocalNotification {
    double fireDate = 0;
    std::string alertBody;
    std::string alertAction;
    std::string soundName;
    std::int64_t applicationIconBadgeNumber = 0;
    nlohmann::json userInfo = nlohmann::json::object();
    int repeatInterval = 0;  // 0 none; otherwise the calendar unit (e.g. week)
    std::string timeZone;
    bool hasAction = true;
    std::string category;
};

// A notice as a JSON object, its fire date as given (launch options and the
// store use this form), and back; no value for a text that is not such an
// object or has a field of the wrong type.
nlohmann::json localNotificationJson(const LocalNotification& n);
std::optional<LocalNotification> localNotificationFromJson(const nlohmann::json& json);

class LocalNotificationService {
public:
    // Reads the home's notices: those that came due while the app was not
    // running are shown now; the others wait for their fire dates.
    LocalNotificationService();
    ~LocalNotificationService();
    LocalNotificationService(const LocalNotificationService&) = delete;
    LocalNotificationService& operator=(const LocalNotificationService&) = delete;

    // The current environment's service (made on first use).
    static LocalNotificationService& current();

    // Who hears a notice as it comes due: answers whether the app took it (it
    // is running and in front); when it did not, the system shows it. Unset:
    // every notice is shown.
    void setReceiver(std::function<bool(const LocalNotification&)> receiver) { receiver_ = std::move(receiver); }

    void schedule(const LocalNotification& n);
    void cancelAll();
    const std::vector<LocalNotification>& scheduled() const { return scheduled_; }
    void setScheduled(std::vector<LocalNotification> list);
    // Hands the notices whose fire date has passed to the receiver, or shows
    // them; a repeating notice is kept for its next date.
    void deliverDue();
    // Hands `n` to the receiver now, or shows it.
    void deliverOrShow(const LocalNotification& n);

    // The notices the system showed, oldest first.
    const std::vector<LocalNotification>& shown() const { return shown_; }
    // The user opens shown notice `index`: it leaves the list. None when there is no such notice.
    std::optional<LocalNotification> takeShown(std::size_t index);

private:
    // One timer is armed, for the scheduled notice that comes due first.
    static constexpr double kNever = std::numeric_limits<double>::infinity();
    void arm(double at);
    // Arms the timer for the earliest notice now, in place of the one before
    // (none when nothing is scheduled).
    void armEarliest();
    // The calendar clock was set: every kept notice keeps its calendar date,
    // so its run-loop fire date moves; those the clock passed come due now.
    void calendarMoved();
    void show(const LocalNotification& n);
    // The lists changed: the store is written at the end of the turn.
    void changed();
    std::string render() const;
    void load(const std::string& bytes);

    std::function<bool(const LocalNotification&)> receiver_;
    std::vector<LocalNotification> scheduled_;
    std::vector<LocalNotification> shown_;
    // The timer and the run-loop time it is armed for (kNever: none).
    ScopedTimer next_;
    double armedAt_ = kNever;
    std::unique_ptr<StoreFile> store_;
    // The calendar date minus the run-loop time that the fire dates held stand
    // for: taken when the first list changes or is read (the calendar clock
    // starts when it is first read), then moved with every setting of the clock.
    double heldOffset();
    std::optional<double> calendarOffset_;
    ObserverToken clockObserver_;
};

}  // namespace platform
