#pragma once
// The alerts a feed screen shows when its feed cannot be had, as the alert in
// front describes itself: its server could not be reached (nothing came
// back), or what it answered could not be read.

#include <string>

namespace tovimar::test {

inline const std::string kFeedUnreachableAlert =
    R"("Connection Failed" | "The feed's server could not be reached. Please check your network connection." | )"
    R"(["Dismiss"])";
inline const std::string kFeedUnreadableAlert =
    R"("Parsing Incomplete" | "There was an error during the parsing of this feed. Not all of the feed items )"
    R"(could parsed." | ["Dismiss"])";

}  // namespace tovimar::test
