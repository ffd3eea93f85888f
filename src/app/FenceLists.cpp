/*
 * Keeps the main screen's fence lists in one static table, with each row pairing a list name and
 * configuration element with a member pointer into MainViewController. Clearing, listing by name
 * and counting complete fences all walk these same eighteen rows. A new list therefore needs only
 * a new row to take part in all three.
 */
#include "app/FenceLists.h"

#include <algorithm>

#include "app/MainViewController.h"

namespace tovimar {

namespace {

using M = MainViewController;

// The nine rows marked true are the push-schedule lists: the start date, the end date and one list
// per weekday.
const FenceList kFenceLists[] = {
    {"lat0", "latitudeFence", &M::lat0, false},
    {"long0", "longitudeFence", &M::long0, false},
    {"distType", "distanceType", &M::distType, false},
    {"radius0", "fenceRadius", &M::radius0, false},
    {"fenceMessage", "fenceMessage", &M::fenceMessage, false},
    {"pushScheduleDate", "pushScheduleDate", &M::pushScheduleDate, true},
    {"pushScheduleDateEnd", "pushScheduleDateEnd", &M::pushScheduleDateEnd, true},
    {"pushScheduleMon", "pushScheduleMon", &M::pushScheduleMon, true},
    {"pushScheduleTue", "pushScheduleTue", &M::pushScheduleTue, true},
    {"pushScheduleWed", "pushScheduleWed", &M::pushScheduleWed, true},
    {"pushScheduleThur", "pushScheduleThur", &M::pushScheduleThur, true},
    {"pushScheduleFri", "pushScheduleFri", &M::pushScheduleFri, true},
    {"pushScheduleSat", "pushScheduleSat", &M::pushScheduleSat, true},
    {"pushScheduleSun", "pushScheduleSun", &M::pushScheduleSun, true},
    {"internalUrl", "fenceMsgInternalUrl", &M::internalUrl, false},
    {"webLinkurl", "fenceMsgUrl", &M::webLinkurl, false},
    {"image", "fenceMsgImage", &M::image, false},
    {"sound", "fenceMsgSound", &M::sound, false},
};

}  // namespace

std::span<const FenceList> fenceListTable() { return kFenceLists; }

void clearFenceLists(MainViewController& screen) {
    for (const auto& f : kFenceLists) (screen.*(f.list)).clear();
}

std::map<std::string, const std::vector<std::string>*> fenceLists(const MainViewController& screen) {
    std::map<std::string, const std::vector<std::string>*> out;
    // The map holds pointers into `screen`, so it is valid only while that screen lives and its
    // lists are not replaced.
    for (const auto& f : kFenceLists) out[f.name] = &(screen.*(f.list));
    return out;
}

std::size_t completeFenceCount(const MainViewController& screen) {
    // The count starts from long0's size and takes the minimum over every list. For example, three
    // latitudes and only two sounds give 2. Any empty list gives 0.
    std::size_t n = screen.long0.size();
    for (const auto& f : kFenceLists) n = std::min(n, (screen.*(f.list)).size());
    return n;
}

}  // namespace tovimar
