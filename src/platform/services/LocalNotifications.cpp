#include "platform/services/LocalNotifications.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"
#include "platform/core/Sandbox.h"
#include "platform/core/StoreFile.h"
#include "platform/text/Json.h"
#include "platform/text/Locale.h"

namespace platform {

namespace {

// Seconds of a calendar repeat unit, 0 for units that do not repeat here.
double repeatSeconds(int unit) {
    switch (unit) {
        case 1 << 4: return 86400;  // day
        case 1 << 5: return 3600;   // hour
        case 1 << 6: return 60;     // minute
        case 1 << 7: return 1;      // second
        case 1 << 8:
        case 1 << 13: return 7 * 86400;  // week
        default: return 0;
    }
}

// When a notice comes due, seen at `now`: at its fire date, or now when that
// date has passed or is no number.
double dueAt(double fireDate, double now) { return fireDate > now ? fireDate : now; }

// Seconds to add to a run-loop time to make it a calendar date.
double calendarOffset() { return currentDate() - RunLoop::main().now(); }

}  // namespace

nlohmann::json localNotificationJson(const LocalNotification& n) {
    return {{"fireDate", n.fireDate},
            {"alertBody", n.alertBody},
            {"alertAction", n.alertAction},
            {"soundName", n.soundName},
            {"applicationIconBadgeNumber", n.applicationIconBadgeNumber},
            {"userInfo", n.userInfo},
            {"repeatInterval", n.repeatInterval},
            {"timeZone", n.timeZone},
            {"hasAction", n.hasAction},
            {"category", n.category}};
}

std::optional<LocalNotification> localNotificationFromJson(const nlohmann::json& json) {
    if (!json.is_object()) return std::nullopt;
    LocalNotification n;
    if (!storedField(json, "fireDate", n.fireDate) || !storedField(json, "alertBody", n.alertBody) ||
        !storedField(json, "alertAction", n.alertAction) || !storedField(json, "soundName", n.soundName) ||
        !storedField(json, "applicationIconBadgeNumber", n.applicationIconBadgeNumber) ||
        !storedField(json, "userInfo", n.userInfo) || !storedField(json, "repeatInterval", n.repeatInterval) ||
        !storedField(json, "timeZone", n.timeZone) || !storedField(json, "hasAction", n.hasAction) ||
        !storedField(json, "category", n.category))
        return std::nullopt;
    return n;
}

LocalNotificationService::LocalNotificationService() {
    auto& env = Environment::current();
    // Beside the monitored regions: what the system keeps for the app.
    store_ = std::make_unique<StoreFile>(
        env.sandbox().library() / "LocalNotifications.json", [this] { return render(); }, &env.runLoop());
    if (auto bytes = store_->read()) load(*bytes);
    clockObserver_ = env.notifications().addObserver(kSystemClockDidChangeNotification,
                                                     [this](const Notification&) { calendarMoved(); });
    // What came due while the app was not running is shown now; the rest waits.
    deliverDue();
}

LocalNotificationService::~LocalNotificationService() = default;

LocalNotificationService& LocalNotificationService::current() {
    return Environment::current().service<LocalNotificationService>();
}

double LocalNotificationService::heldOffset() {
    if (!calendarOffset_) calendarOffset_ = calendarOffset();
    return *calendarOffset_;
}

void LocalNotificationService::changed() {
    heldOffset();
    store_->changed();
}

void LocalNotificationService::calendarMoved() {
    // No offset held: nothing was scheduled or read yet, so no fire date moves.
    if (!calendarOffset_) return;
    const double offset = calendarOffset();
    const double moved = offset - *calendarOffset_;
    if (moved == 0) return;
    calendarOffset_ = offset;
    // The calendar dates stay, and so does the store: only the run-loop times move.
    for (auto* list : {&scheduled_, &shown_})
        for (auto& n : *list) n.fireDate -= moved;
    armEarliest();
}

std::string LocalNotificationService::render() const {
    // Fire dates go to the calendar clock, which goes on while the app is not
    // running (with the offset the fire dates are held at: the write may come
    // as the environment ends).
    const double offset = calendarOffset_.value_or(0);
    auto list = [offset](const std::vector<LocalNotification>& notices) {
        nlohmann::json out = nlohmann::json::array();
        for (auto n : notices) {
            n.fireDate += offset;
            out.push_back(localNotificationJson(n));
        }
        return out;
    };
    return nlohmann::json{{"scheduled", list(scheduled_)}, {"shown", list(shown_)}}.dump();
}

void LocalNotificationService::load(const std::string& bytes) {
    auto doc = parseJsonOrNull(bytes);
    if (!doc.is_object()) return;
    const double offset = heldOffset();
    auto read = [offset](const nlohmann::json& entries, std::vector<LocalNotification>& into) {
        for (const auto& entry : entries)
            if (auto n = localNotificationFromJson(entry)) {
                n->fireDate -= offset;
                into.push_back(std::move(*n));
            }
    };
    read(storedList(doc, "scheduled"), scheduled_);
    read(storedList(doc, "shown"), shown_);
}

void LocalNotificationService::arm(double at) {
    RunLoop& loop = RunLoop::main();
    armedAt_ = at;
    // The system keeps the fire date, so the notice comes while the app is suspended too.
    next_ = loop.systemAfter(std::max(0.0, at - loop.now()), [this] { deliverDue(); });
}

void LocalNotificationService::armEarliest() {
    const double now = RunLoop::main().now();
    double earliest = kNever;
    for (const auto& n : scheduled_) earliest = std::min(earliest, dueAt(n.fireDate, now));
    if (earliest < kNever) {
        arm(earliest);
    } else {
        next_.cancel();
        armedAt_ = kNever;
    }
}

void LocalNotificationService::schedule(const LocalNotification& n) {
    scheduled_.push_back(n);
    changed();
    // The timer stays for an earlier notice, whose delivery arms it again.
    const double at = dueAt(n.fireDate, RunLoop::main().now());
    if (at < armedAt_) arm(at);
}

void LocalNotificationService::cancelAll() {
    next_.cancel();
    armedAt_ = kNever;
    if (scheduled_.empty()) return;
    scheduled_.clear();
    changed();
}

void LocalNotificationService::setScheduled(std::vector<LocalNotification> list) {
    scheduled_ = std::move(list);
    changed();
    armEarliest();
}

void LocalNotificationService::deliverDue() {
    const double now = RunLoop::main().now();
    // One pass: the due notices taken in order, the others (and the repeating
    // ones, at their next date) moved up in theirs. A fire date that is no
    // number is never later than now: the notice comes at once.
    std::vector<LocalNotification> due;
    std::size_t kept = 0;
    for (std::size_t i = 0; i < scheduled_.size(); ++i) {
        LocalNotification& n = scheduled_[i];
        if (!(n.fireDate > now)) {
            due.push_back(n);
            const double step = repeatSeconds(n.repeatInterval);
            // It leaves the list, as does a repeating one whose date has no next beat.
            if (step <= 0 || !std::isfinite(n.fireDate)) continue;
            while (n.fireDate <= now) n.fireDate += step;
        }
        if (kept != i) scheduled_[kept] = std::move(n);
        ++kept;
    }
    scheduled_.erase(scheduled_.begin() + static_cast<std::ptrdiff_t>(kept), scheduled_.end());
    armEarliest();
    if (due.empty()) return;
    changed();
    for (const auto& n : due) deliverOrShow(n);
}

void LocalNotificationService::deliverOrShow(const LocalNotification& n) {
    if (!receiver_ || !receiver_(n)) show(n);
}

void LocalNotificationService::show(const LocalNotification& n) {
    record("notification-shown", n.alertBody);
    shown_.push_back(n);
    changed();
}

std::optional<LocalNotification> LocalNotificationService::takeShown(std::size_t index) {
    if (index >= shown_.size()) return std::nullopt;
    LocalNotification n = std::move(shown_[index]);
    shown_.erase(shown_.begin() + static_cast<std::ptrdiff_t>(index));
    changed();
    return n;
}

}  // namespace platform
