#pragma once
// The main screen's fence lists as one table: each list's name, the
// configuration element that appends to it, and whether it is one of the nine
// schedule lists that a fence with `scheduleType` "anyTime" fills with "".

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tovimar {

class MainViewController;

struct FenceList {
    const char* name;
    std::string_view element;
    std::vector<std::string> MainViewController::*list;
    bool schedule;
};

std::span<const FenceList> fenceListTable();

// Empties every fence list of `screen`.
void clearFenceLists(MainViewController& screen);
// Every fence list by name.
std::map<std::string, const std::vector<std::string>*> fenceLists(const MainViewController& screen);
// The number of fences that every list has an entry for.
std::size_t completeFenceCount(const MainViewController& screen);

}  // namespace tovimar
