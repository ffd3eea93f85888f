/*
 * Turns raw player values into what the audio screen shows and does: times into text, seek steps
 * into new times, indexes wrapped round the list, encoded titles into text, and kind or screen
 * size into layout choices. Nothing here keeps state.
 */
#include "media/AudioPlayerRules.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

#include "platform/net/Url.h"

namespace tovimar::audio {

std::string clockText(std::int64_t seconds) {
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(seconds / 60),
                  static_cast<long long>(seconds % 60));
    return text;
}

std::string durationText(double seconds) {
    // NaN, infinities, zero and negative durations all show "-:-".
    if (!std::isfinite(seconds) || seconds <= 0) return "-:-";
    // Beyond any real duration; keeps the conversions below defined.
    seconds = std::min(seconds, 1e15);
    auto minutes = static_cast<std::int64_t>(std::floor(seconds / 60));
    // The remainder is truncated, so 125.9 s gives "2:05". Anything under one second gives 0 and
    // 0, and so "-:-".
    auto rest = static_cast<std::int64_t>(seconds - 60.0 * static_cast<double>(minutes));
    if (minutes == 0 && rest == 0) return "-:-";
    char text[48];
    std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(rest));
    return text;
}

std::int64_t wholeSeconds(const platform::MediaTime& time) {
    // A non-numeric time counts as 0. Otherwise it is value over timescale, truncated: 90000 at
    // 600 gives 150.
    if (!time.isNumeric()) return 0;
    return time.value / time.timescale;
}

platform::MediaTime seekStep(const platform::MediaTime& now, double delta) {
    if (!now.isNumeric()) return platform::MediaTime::make(static_cast<std::int64_t>(delta), 1);
    double k = now.timescale;
    // The target stays in the current timescale: at 600, 18000 (30 s) plus a 10 s step gives
    // 24000.
    double target = (static_cast<double>(now.value) / k + delta) * k;
    constexpr double limit = static_cast<double>(std::numeric_limits<std::int64_t>::max() / 2);
    // A target that is not finite or lies beyond half the int64 range leaves the time as it is.
    if (!std::isfinite(target) || std::fabs(target) > limit) return now;
    return platform::MediaTime::make(static_cast<std::int64_t>(target), now.timescale);
}

std::int64_t nextTrackIndex(std::int64_t index, std::size_t count) {
    if (count == 0) return 0;
    auto last = static_cast<std::int64_t>(count) - 1;
    // The last track, a negative index or an index off the end all wrap to 0: with 3 tracks, 2 and
    // -1 both give 0.
    return index < 0 || index >= last ? 0 : index + 1;
}

std::int64_t previousTrackIndex(std::int64_t index, std::size_t count) {
    if (count == 0) return 0;
    auto last = static_cast<std::int64_t>(count) - 1;
    // The first track, a negative index or an index off the end all go to the last: with 3 tracks,
    // 0 and 5 both give 2.
    return index <= 0 || index > last ? last : index - 1;
}

std::string trackTitle(const std::vector<std::string>& titles, std::int64_t index) {
    if (index < 0 || static_cast<std::size_t>(index) >= titles.size()) return "";
    // Decoded twice, so "%2520" ends as a blank. An index off the list, or a failure at either
    // step, gives "".
    auto once = platform::percentDecodeUtf8(titles[static_cast<std::size_t>(index)]);
    if (!once) return "";
    return platform::percentDecodeUtf8(*once).value_or("");
}

// Unknown kinds give no settings. Fields not set here keep the struct's defaults.
std::optional<KindDisplay> displayForKind(std::string_view audioType, std::size_t trackCount) {
    KindDisplay d;
    if (audioType == kSoundCloud) {
        d.defaultArtwork = "sound_custom.jpg";
        d.firstOfList = true;
    } else if (audioType == kDirble) {
        d.defaultArtwork = "sound_radio_dirble.png";
        d.nextPreviousShown = trackCount >= 2;
    } else if (audioType == kCustom) {
        d.defaultArtwork = "sound_custom.jpg";
        d.aspectFit = true;
    } else if (audioType == kRssFeed) {
        d.defaultArtwork = "sound_album_rss.jpg";
        d.nullIsNone = true;
    } else if (audioType == kCustomRadio) {
        d.defaultArtwork = "sound_Cradio_pls.png";
        d.seekControlsShown = false;
        d.nextPreviousShown = false;
        d.onAirShown = true;
        d.radioTitleAndShareLook = true;
    } else {
        return std::nullopt;
    }
    return d;
}

std::vector<std::string> playListEntries(const std::vector<std::string>& titles,
                                         const std::vector<std::string>& pubDates) {
    // Dates come two per title. The count is halved with integer division, so 2 titles take 4 or 5
    // dates and use the first 4. Any other count shows the bare titles.
    if (pubDates.size() / 2 != titles.size()) return titles;
    std::vector<std::string> entries;
    entries.reserve(titles.size());
    for (std::size_t j = 0; j < titles.size(); ++j)
        entries.push_back(titles[j] + ", " + pubDates[2 * j] + ", " + pubDates[2 * j + 1]);
    return entries;
}

std::string playerNibName(bool tablet, double screenMeasure) {
    if (tablet) return "AVPlayerSampleViewController_iPad";
    if (screenMeasure == 480) return "AVPlayerSampleViewController_iP4";
    if (screenMeasure == 667) return "AVPlayerSampleViewController_ip6";
    if (screenMeasure == 736) return "AVPlayerSampleViewController_ip6p";
    return "AVPlayerSampleViewController";
}

// Unlike playerNibName, an unmatched height here gives the tablet layout.
std::string playListNibName(double screenHeight) {
    if (screenHeight == 480) return "PlayListViewController_iP4";
    if (screenHeight == 568) return "PlayListViewController";
    if (screenHeight == 667) return "PlayListViewController_ip6";
    if (screenHeight == 736) return "PlayListViewController_ip6p";
    return "PlayListViewController_iPad";
}

std::optional<TimedTitle> splitTimedTitle(std::string_view text) {
    // Splits at the first " - ": "A - B - C" gives "A" and "B - C". Text without the separator
    // gives nothing.
    auto at = text.find(" - ");
    if (at == std::string_view::npos) return std::nullopt;
    return TimedTitle{std::string(text.substr(0, at)), std::string(text.substr(at + 3))};
}

}  // namespace tovimar::audio
