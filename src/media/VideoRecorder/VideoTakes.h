#pragma once
// Where the video recorder keeps its takes: the videos folder
// (Documents/MyFolder), which the recorded-videos list shows, and the folders
// of takes waiting to be stored there. A take that cannot be stored in the
// videos folder (the folder read-only, impossible to make, or its file system
// full) waits out of the camera's file, where no launch removes it:
// in Library/VideosToStore, out of the folders the user sees, or, when
// Library takes nothing either, in tmp/VideosToStore beside the camera's
// files (where it moves from once Library takes it). It is stored at the next
// launch, or the next time the recorder or its list opens, once the videos
// folder takes it.

#include <filesystem>
#include <optional>
#include <string>

namespace tovimar::video_takes {

std::filesystem::path videoFolder();
std::filesystem::path waitingFolder();
// Where a take waits when Library takes nothing: tmp/VideosToStore.
std::filesystem::path scratchWaitingFolder();

// Whether a video or a waiting take is named `name` (".mov" after it).
bool isTaken(const std::string& name);

// Moves the take in `file` into the first waiting folder that takes it
// (Library's, else tmp's) as `name` + ".mov" (with " 2", " 3"... after the
// name while a waiting take there has it; a take already waiting under that
// name stays as it is). Its new path; none, the take where it was, when it
// can wait in neither.
std::optional<std::filesystem::path> keepWaiting(const std::filesystem::path& file, const std::string& name);

// Stores every waiting take in the videos folder (made as a store makes it)
// under its name, with " 2", " 3"... after it while a video has that name: a
// take stored late replaces no video. A take that cannot be stored yet waits
// on (one in tmp moves to Library's waiting folder when that takes it); a
// waiting folder goes once it is empty.
void storeWaitingTakes();

}  // namespace tovimar::video_takes
