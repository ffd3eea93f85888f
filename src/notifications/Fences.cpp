/*
 * Turns the configuration's parallel element lists into fence records. kFields maps each element
 * name to a Fence member pointer, and its order is the order of FenceColumns' lists. append and
 * appendAnyTimeSchedule fill those lists during the parse. fences() then joins them by position
 * into records.
 */
#include "notifications/Fences.h"

#include <algorithm>
#include <limits>

namespace tovimar {

namespace {

// The configuration element of each fence field, and whether it is one of the
// nine schedule fields that a fence with `scheduleType` "anyTime" fills with "".
struct FenceField {
    std::string_view element;
    // A pointer to member that names the record field this element's entries go into.
    std::string Fence::*field;
    bool schedule;
};

const FenceField kFields[] = {
    {"latitudeFence", &Fence::latitude, false},
    {"longitudeFence", &Fence::longitude, false},
    {"distanceType", &Fence::distanceType, false},
    {"fenceRadius", &Fence::radius, false},
    {"fenceMessage", &Fence::message, false},
    {"pushScheduleDate", &Fence::scheduleDate, true},
    {"pushScheduleDateEnd", &Fence::scheduleDateEnd, true},
    {"pushScheduleMon", &Fence::scheduleMon, true},
    {"pushScheduleTue", &Fence::scheduleTue, true},
    {"pushScheduleWed", &Fence::scheduleWed, true},
    {"pushScheduleThur", &Fence::scheduleThur, true},
    {"pushScheduleFri", &Fence::scheduleFri, true},
    {"pushScheduleSat", &Fence::scheduleSat, true},
    {"pushScheduleSun", &Fence::scheduleSun, true},
    {"fenceMsgInternalUrl", &Fence::internalUrl, false},
    {"fenceMsgUrl", &Fence::webLink, false},
    {"fenceMsgImage", &Fence::image, false},
    {"fenceMsgSound", &Fence::sound, false},
};

// The number of fence elements; lists_ holds one list per element.
constexpr std::size_t kFieldCount = std::size(kFields);

std::size_t fieldIndex(std::string_view element) {
    for (std::size_t i = 0; i < kFieldCount; ++i)
        if (kFields[i].element == element) return i;
    // An unknown element gives kFieldCount, which callers treat as "no such list".
    return kFieldCount;
}

}  // namespace

const std::string& Fence::weekdayWindow(int weekday) const {
    // Weekday 1, and any value outside 2 to 7, gets Sunday's window.
    switch (weekday) {
        case 2: return scheduleMon;
        case 3: return scheduleTue;
        case 4: return scheduleWed;
        case 5: return scheduleThur;
        case 6: return scheduleFri;
        case 7: return scheduleSat;
        default: return scheduleSun;
    }
}

FenceColumns::FenceColumns() : lists_(kFieldCount) {}

std::vector<std::string_view> FenceColumns::elements() {
    std::vector<std::string_view> out;
    for (const auto& f : kFields) out.push_back(f.element);
    return out;
}

void FenceColumns::append(std::string_view element, const std::string& value) {
    std::size_t i = fieldIndex(element);
    if (i < kFieldCount) lists_[i].push_back(value);
}

void FenceColumns::appendAnyTimeSchedule() {
    for (std::size_t i = 0; i < kFieldCount; ++i)
        if (kFields[i].schedule) lists_[i].emplace_back();
}

void FenceColumns::clear() {
    for (auto& list : lists_) list.clear();
}

std::vector<Fence> FenceColumns::fences() const {
    std::size_t n = std::numeric_limits<std::size_t>::max();
    // The count is the length of the shortest list: 3 latitudes but 2 sounds give 2 fences.
    // kFields is not empty, so n never stays at the maximum.
    for (const auto& list : lists_) n = std::min(n, list.size());
    std::vector<Fence> out(n);
    for (std::size_t k = 0; k < kFieldCount; ++k)
        for (std::size_t i = 0; i < n; ++i) out[i].*(kFields[k].field) = lists_[k][i];
    return out;
}

// Only the longitude list is counted, so this can exceed fences().size() when another list is
// shorter.
std::size_t FenceColumns::listedCount() const { return lists_[fieldIndex("longitudeFence")].size(); }

}  // namespace tovimar
