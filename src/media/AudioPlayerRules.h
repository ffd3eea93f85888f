#pragma once
// The audio player's rules that need no screen: the time texts of its clock,
// the track index moving through the list, a seek step, the title of a track,
// what each source kind shows, the play list's entries, the layouts chosen by
// device, and the artist and song of a radio's timed title. The screen
// (AVPlayerSampleViewController) calls them; tests read them as tables.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/media/MediaTime.h"

namespace tovimar::audio {

// The source kinds a page names.
inline constexpr std::string_view kSoundCloud = "SoundCloud";
inline constexpr std::string_view kDirble = "Dirble";
inline constexpr std::string_view kCustom = "Custom";
inline constexpr std::string_view kRssFeed = "RssFeed";
inline constexpr std::string_view kCustomRadio = "CustomRadio";

// "m:ss" of whole seconds ("%d:%02d").
std::string clockText(std::int64_t seconds);
// The duration as shown: "m:ss" of the whole minutes and the seconds left
// (fraction cut off), or "-:-" when both are zero (no duration, or under a second).
std::string durationText(double seconds);
// A player time in whole seconds: its value divided by its time scale, as
// integers (0 for a time that is not a number).
std::int64_t wholeSeconds(const platform::MediaTime& time);
// The target of one step of a held seek button: the time moved by `delta`
// seconds in its own time scale, computed in floating point and cut to an
// integer. No lower bound is applied (the player lands a time before the start
// at the start).
platform::MediaTime seekStep(const platform::MediaTime& now, double delta);

// The next and the previous index of a list of `count` tracks, wrapping at
// both ends (0 for an empty list).
std::int64_t nextTrackIndex(std::int64_t index, std::size_t count);
std::int64_t previousTrackIndex(std::int64_t index, std::size_t count);

// The title of track `index`: its entry percent-decoded twice as UTF-8. Empty
// when the list has no such entry or the entry is not valid percent-encoding.
std::string trackTitle(const std::vector<std::string>& titles, std::int64_t index);

// What a source kind shows at set-up: its default artwork (the bundle image
// shown when no address is given), whether an address of "null" counts as
// none, which controls show, and the kind's extras.
struct KindDisplay {
    std::string defaultArtwork;           // "sound_custom.jpg"...
    bool firstOfList = false;             // SoundCloud: the first address of the comma list
    bool nullIsNone = false;              // RssFeed: "null" counts as no address
    bool seekControlsShown = true;        // position slider and seek buttons
    bool timeShown = true;                // current-time label
    bool nextPreviousShown = true;        // next and previous buttons
    bool onAirShown = false;              // the onAir label
    bool aspectFit = false;               // Custom: the artwork keeps its aspect
    bool radioTitleAndShareLook = false;  // CustomRadio: the title label and the share button's look
};
// The display of `audioType` for a list of `trackCount` tracks; none for a kind
// the player does not know (it then gets no per-kind display).
std::optional<KindDisplay> displayForKind(std::string_view audioType, std::size_t trackCount);

// The play list's entries: when the date pieces, halved and rounded down, are
// as many as the titles, entry j is "title, piece 2j, piece 2j+1" (titles as
// given, not decoded); otherwise the titles alone.
std::vector<std::string> playListEntries(const std::vector<std::string>& titles,
                                         const std::vector<std::string>& pubDates);

// The player's layout: the tablet's, or a phone's by its screen measure (the
// height in portrait, the width in landscape): 480, 667, 736, or the default.
std::string playerNibName(bool tablet, double screenMeasure);
// The play list's layout by the main screen's height: 480, 568, 667, 736, else the tablet's.
std::string playListNibName(double screenHeight);

// A radio's timed title split at its first " - ": the artist before it (empty
// when nothing precedes it) and the song after it. None without the separator.
struct TimedTitle {
    std::string artist;
    std::string song;
};
std::optional<TimedTitle> splitTimedTitle(std::string_view text);

}  // namespace tovimar::audio
