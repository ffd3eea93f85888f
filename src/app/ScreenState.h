#pragma once
// Two values the main screen keeps for itself and hands out read-only: what its
// parse of the configuration sets, and the audio player its player screen
// hands back when it closes.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class AudioPlayer;
}  // namespace platform

namespace tovimar {

struct ScreenConfiguration {
    std::string appName;
    // The update-screen labels, passed through the inbox to the update screen.
    std::string refresh_appUpdate, refresh_autoUpdate, refresh_appUpdateAvailable, refresh_updateButton,
        refresh_rateAndShare, refresh_appUpdateAvailableDesc, refresh_enableShare, refresh_rateAndShareDesc,
        refresh_rateNow, refresh_shareNow, refresh_date, refresh_applicationUpdated, refresh_lastNotification,
        refresh_noUpdateAbailable;
    std::string layout;
    std::string hasNavigationSupport;
    std::string trakingid;
    std::string m_pAppName;
    std::string resellerInitial;
};

struct AudioHandBack {
    std::shared_ptr<platform::AudioPlayer> avplayer;
    // Set ("Yes") once a player screen has handed its player back.
    bool checkvalue = false;
    std::int64_t TrackCount_avplayer = 0;
    // Set while a player screen is open.
    bool checkFristTimeClick = false;
};

}  // namespace tovimar
