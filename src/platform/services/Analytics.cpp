/*
 * Trackers made by Analytics hold their own fields; a tracker's send overlays a hit's fields on
 * them and passes the hit to its owning Analytics, which records a short line and keeps the hit,
 * oldest first.
 */
#include "platform/services/Analytics.h"

#include "platform/core/Environment.h"
#include "platform/core/Recorder.h"

namespace platform {

// A missing field reads as an empty string, so an absent field looks the same as one set to empty.
std::string AnalyticsHit::field(const std::string& name) const {
    auto it = fields.find(name);
    return it == fields.end() ? std::string() : it->second;
}

AnalyticsTracker::AnalyticsTracker(Analytics& owner, std::string trackingId)
    : owner_(&owner), trackingId_(std::move(trackingId)) {}

void AnalyticsTracker::set(const std::string& field, const std::string& value) { fields_[field] = value; }

std::optional<std::string> AnalyticsTracker::get(const std::string& field) const {
    auto it = fields_.find(field);
    if (it == fields_.end()) return std::nullopt;
    return it->second;
}

// Starts from a copy of the tracker's fields and overwrites them with the hit's, so the hit wins:
// tracker screenName "Home" plus hit screenName "Cart" sends "Cart".
void AnalyticsTracker::send(const std::map<std::string, std::string>& hitFields) {
    AnalyticsHit hit{trackingId_, fields_};
    for (const auto& [name, value] : hitFields) hit.fields[name] = value;
    owner_->sent(std::move(hit));
}

Analytics& Analytics::sharedInstance() { return Environment::current().service<Analytics>(); }

std::shared_ptr<AnalyticsTracker> Analytics::trackerWithTrackingId(const std::string& trackingId) {
    // operator[] makes an empty slot on first use, which is filled here; a repeated id gets the
    // same tracker back.
    auto& tracker = trackers_[trackingId];
    if (!tracker) tracker = std::make_shared<AnalyticsTracker>(*this, trackingId);
    if (!defaultTracker_) defaultTracker_ = tracker;
    return tracker;
}

std::vector<std::string> Analytics::screenViews() const {
    std::vector<std::string> names;
    for (const auto& hit : hits_)
        if (hit.field(analytics_field::HitType) == "screenview")
            names.push_back(hit.field(analytics_field::ScreenName));
    return names;
}

// A screen view of "Home" on tracker "T1" is recorded as "screenview Home (T1)"; a hit without a
// type gives "hit (T1)".
void Analytics::sent(AnalyticsHit hit) {
    std::string type = hit.field(analytics_field::HitType);
    std::string text = type.empty() ? std::string("hit") : type;
    if (type == "screenview") text += " " + hit.field(analytics_field::ScreenName);
    record("analytics", text + " (" + hit.trackingId + ")");
    hits_.push_back(std::move(hit));
}

std::map<std::string, std::string> screenViewHit(const std::string& screenName) {
    return {{analytics_field::HitType, "screenview"}, {analytics_field::ScreenName, screenName}};
}

}  // namespace platform
