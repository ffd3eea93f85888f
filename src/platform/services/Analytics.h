#pragma once
// The analytics client stand-in: trackers per tracking id, each with its own
// fields, a log level, a dispatch interval, the uncaught-exception switch and
// the opt-out switch. There is no analytics service here; hits that trackers
// send are kept (and recorded) so tests and the host can see them. Hits are
// kept whatever the opt-out switch says: the switch itself is state to check.

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace platform {

enum class AnalyticsLogLevel { None, Error, Warning, Info, Verbose };

// Field names of trackers and hits.
namespace analytics_field {
inline constexpr const char* HitType = "hitType";  // "screenview", "event"...
inline constexpr const char* ScreenName = "screenName";
inline constexpr const char* AppVersion = "appVersion";
inline constexpr const char* SampleRate = "sampleRate";  // per cent, as text
}  // namespace analytics_field

struct AnalyticsHit {
    std::string trackingId;
    // The tracker's fields at the time of sending, overlaid with the hit's own.
    std::map<std::string, std::string> fields;

    std::string field(const std::string& name) const;
};

class Analytics;

class AnalyticsTracker {
public:
    AnalyticsTracker(Analytics& owner, std::string trackingId);
    const std::string& trackingId() const { return trackingId_; }

    // Fields sent with every hit of this tracker.
    void set(const std::string& field, const std::string& value);
    std::optional<std::string> get(const std::string& field) const;

    // Sends one hit (its fields over the tracker's).
    void send(const std::map<std::string, std::string>& hitFields);

private:
    Analytics* owner_;
    std::string trackingId_;
    std::map<std::string, std::string> fields_;
};

class Analytics {
public:
    static Analytics& sharedInstance();

    AnalyticsLogLevel logLevel = AnalyticsLogLevel::Warning;
    bool trackUncaughtExceptions = false;
    double dispatchInterval = 120;  // seconds
    bool optOut = false;

    // The tracker for `trackingId`, made on first use; the first tracker made
    // becomes the default tracker.
    std::shared_ptr<AnalyticsTracker> trackerWithTrackingId(const std::string& trackingId);
    // The default tracker; none until a tracker has been made.
    std::shared_ptr<AnalyticsTracker> defaultTracker() const { return defaultTracker_; }
    std::size_t trackerCount() const { return trackers_.size(); }

    // Every hit sent, oldest first.
    const std::vector<AnalyticsHit>& hits() const { return hits_; }
    // The screen names of the screen-view hits, oldest first.
    std::vector<std::string> screenViews() const;

private:
    friend class AnalyticsTracker;
    void sent(AnalyticsHit hit);

    std::map<std::string, std::shared_ptr<AnalyticsTracker>> trackers_;
    std::shared_ptr<AnalyticsTracker> defaultTracker_;
    std::vector<AnalyticsHit> hits_;
};

// A screen-view hit's fields for `screenName`.
std::map<std::string, std::string> screenViewHit(const std::string& screenName);

}  // namespace platform
